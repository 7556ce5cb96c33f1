// The help screen of the player's menu: every key of both tables on one
// screen that fits the text area without scrolling.
#include "player/help_screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen/screen.hpp"
#include "support/player_help.hpp"

namespace quorvel::player {
namespace {

// The whole screen, worked out from the two tables: the original menu's
// eleven command lines read down three columns of four, four and three
// (starting in columns 0, 27 and 54), an empty line, then the player's
// keys with their help in a column of its own and the note on what else the
// player's menu changes.
TEST(HelpScreen, ListsEveryKeyOfBothTablesInTwentyThreeRows) {
    std::vector<std::string> expected = {
        "Every key of the menu; any key returns to it.",
        "1. Rename Category         5. New Link                Space to use link",
        "2. Rename Link             6. Delete Link             M to return to Main Menu",
        "3. Back                    7. New Category            + and - to move",
        "4. Exit                    8. Change Address",
        "",
    };
    expected.insert(expected.end(), testing::kPlayerHelpLines.begin(),
                    testing::kPlayerHelpLines.end());
    expected.insert(expected.end(),
                    {
                        "Back (3) returns to the link it left, and the row under the list",
                        "shows the selected link's address; Esc in a prompt's empty field",
                        "leaves the command with nothing written",
                    });
    const std::vector<std::string> lines = help_screen_lines();
    EXPECT_EQ(lines, expected);
    // Printed a line each, the screen must not scroll its first line away:
    // the cursor waits on the row after the last, inside the text area.
    EXPECT_LT(lines.size(), static_cast<std::size_t>(console::kTextRows));
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), static_cast<std::size_t>(console::kColumns)) << line;
    }
}

}  // namespace
}  // namespace quorvel::player
