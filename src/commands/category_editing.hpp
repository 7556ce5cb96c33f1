// Changing the category file: rename the current category, create a new one.
// Neither changes the current category, the selection or the view.
#pragma once

#include "state/program_state.hpp"

namespace quorvel::commands {

void rename_category(state::Session& session);
void new_category(state::Session& session);

}  // namespace quorvel::commands
