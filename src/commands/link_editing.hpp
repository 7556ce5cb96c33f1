// Changing the link file: rename the selected link, add a link to the
// current category, delete the selected link, change its address.
#pragma once

#include <string_view>

#include "state/program_state.hpp"

namespace quorvel::commands {

void rename_link(state::Session& session);
void new_link(state::Session& session);
void delete_link(state::Session& session);
void change_address(state::Session& session);

}  // namespace quorvel::commands
