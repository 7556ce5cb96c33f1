// Changing the category file: rename the current category, create a new one.
// Neither changes the current category, the selection or the view.
#pragma once

#include "app/program_state.hpp"

namespace quorvel::commands {

void rename_category(app::Session& session);
void new_category(app::Session& session);

}  // namespace quorvel::commands
