// Changing the link file: rename the selected link, add a link to the
// current category, delete the selected link, change its address.
#pragma once

#include <string_view>

#include "app/program_state.hpp"

namespace quorvel::commands {

inline constexpr std::string_view kNewLinkNamePrompt = "New Link Name :";
inline constexpr std::string_view kLinkNamePrompt = "Link Name :";
inline constexpr std::string_view kAddressPrompt = "Address (use %c then number for a category) :";
inline constexpr std::string_view kNewAddressPrompt =
    "New Link Address (use %c then number for a category) :";

void rename_link(app::Session& session);
void new_link(app::Session& session);
void delete_link(app::Session& session);
void change_address(app::Session& session);

}  // namespace quorvel::commands
