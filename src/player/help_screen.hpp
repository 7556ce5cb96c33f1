// The player's help screen (? and F1 at the menu): every key of the menu,
// the original menu's commands from its own table and the player's keys
// from theirs, on one screen that any key leaves.
#pragma once

#include <string>
#include <vector>

#include "state/program_state.hpp"

namespace quorvel::player {

// The screen's lines, top to bottom: fewer than the text area's 24 rows,
// so that the screen never scrolls and the cursor waits on the row after.
std::vector<std::string> help_screen_lines();

// Shows the help screen and waits for a key, which is used for nothing
// else: the menu is then drawn again as it was.
void show_help(state::Session& session);

}  // namespace quorvel::player
