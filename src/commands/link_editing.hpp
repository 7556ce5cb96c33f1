// Changing the link file: rename the selected link, add a link to the
// current category, delete the selected link, change its address.
#pragma once

#include <string_view>

#include "app/program_state.hpp"

namespace quorvel::commands {

void rename_link(app::Session& session);
void new_link(app::Session& session);
void delete_link(app::Session& session);
void change_address(app::Session& session);

}  // namespace quorvel::commands
