// Changing the category file: rename the current category, create a new one.
// Neither changes the current category, the selection or the view.
#pragma once

#include <string_view>

#include "app/program_state.hpp"

namespace quorvel::commands {

inline constexpr std::string_view kNewNamePrompt = "New Name :";
inline constexpr std::string_view kNewCategoryPrompt = "New Category Name :";
inline constexpr std::string_view kCreatedAs = "Created as category number";

void rename_category(app::Session& session);
void new_category(app::Session& session);

}  // namespace quorvel::commands
