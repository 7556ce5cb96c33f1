// The player's find (`/`): a field on the prompt row under the menu; with
// each key typed the window shows the links of every category that match
// the text (find_index.hpp), with their number; Enter uses the selected
// match as Space uses a link, Esc leaves everything as it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "player/find_index.hpp"
#include "state/program_state.hpp"

namespace quorvel::player {

// The longest text the find takes: the longest address, so that the field
// and its count fit on the prompt row.
inline constexpr std::size_t kFindLength = 40;

// The prompt row's text: the field's prompt, the text padded to the
// field's width, and the number of matches.
std::string find_row(std::string_view text, std::size_t match_count);

// The field's prompt, at the start of the prompt row; the field's text
// starts right after it.
inline constexpr std::string_view kFindPrompt = "Find :";
inline constexpr int kFindFieldColumn = static_cast<int>(kFindPrompt.size());

// Runs the find until Enter or Esc.
void find(state::Session& session);
// The same, started with the text of the paste the menu just read, so that
// a pasted name finds its link instead of running its characters as
// commands.
void find_pasted(state::Session& session);

// Draws the menu with `matches` in its window, the selected one's category
// path and address or file under it, and the find's row with `text`,
// leaving the cursor after the row's count. Exposed for the benchmark of a
// find key.
void draw_find(state::Session& session, const FindIndex& index,
               const std::vector<std::size_t>& matches, std::size_t selected,
               std::string_view text);

}  // namespace quorvel::player
