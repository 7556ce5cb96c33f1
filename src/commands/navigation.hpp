// Moving through the catalogue: the selection, Back, the main category, and
// using the selected link (showing another category or launching a game).
#pragma once

#include "app/program_state.hpp"

namespace quorvel::commands {

void move_down(app::Session& session);
void move_up(app::Session& session);
void go_main(app::Session& session);
void go_back(app::Session& session);
void use_link(app::Session& session);

}  // namespace quorvel::commands
