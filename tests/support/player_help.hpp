// The help lines of the player's keys, worked out by hand from its key
// table: the player's menu test checks them alone, the help screen's test
// as the part of its screen under the original menu's commands.
#pragma once

#include <string>
#include <vector>

namespace quorvel::testing {

inline const std::vector<std::string> kPlayerHelpLines = {
    "Down, Up        move as + and -",
    "PgDn, PgUp      move by the window's five links",
    "Home, End       go to the first, the last link",
    "M               the main category, as m",
    "/               find a link by the words of its name, category path or file:",
    "                Up, Down, PgUp, PgDn move among the matches,",
    "                Enter uses one as Space would, Esc or Ctrl-C",
    "                leaves with nothing changed",
    "r               the last 20 worlds launched here, newest first",
    "v               the selected world's title board as the game",
    "                draws it, with its file's details; Space plays it",
    "?, F1           a screen of every key; any key returns to the menu",
    "Ctrl-Z          stop the program, also in the find and at a",
    "                prompt (fg brings it back as it was)",
};

}  // namespace quorvel::testing
