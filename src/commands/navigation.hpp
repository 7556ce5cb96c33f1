// Moving through the catalogue: the selection, Back, the main category, and
// using the selected link (showing another category or launching a game).
#pragma once

#include <string_view>

#include "app/program_state.hpp"

namespace quorvel::commands {

void move_down(app::Session& session);
void move_up(app::Session& session);
void go_main(app::Session& session);
void go_back(app::Session& session);
void use_link(app::Session& session);

// A category link's address begins with "%c"; its target follows.
bool is_category_link(std::string_view address);

}  // namespace quorvel::commands
