// The help screen: the original menu's command lines in three columns, so
// that the whole screen fits the text area, then the player's keys as their
// table writes them.
#include "player/help_screen.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "menu/main_menu.hpp"
#include "player/player_menu.hpp"

namespace quorvel::player {

namespace {

constexpr std::string_view kHeading = "Every key of the menu; any key returns to it.";
// The command lines' columns and the width of each but the last.
constexpr std::size_t kColumns = 3;
constexpr std::size_t kColumnWidth = 27;

}  // namespace

std::vector<std::string> help_screen_lines() {
    std::vector<std::string> lines = {std::string(kHeading)};
    // Read down each column in turn, as the menu lists them.
    const std::vector<std::string_view> commands = menu::command_lines();
    const std::size_t rows = (commands.size() + kColumns - 1) / kColumns;
    for (std::size_t row = 0; row < rows; ++row) {
        std::string line;
        for (std::size_t at = row; at < commands.size(); at += rows) {
            if (at > row) {
                line.resize(std::max(line.size() + 1, (at / rows) * kColumnWidth), ' ');
            }
            line += commands[at];
        }
        lines.push_back(line);
    }
    // An empty line between the original menu's commands and the player's
    // keys, the only one the screen has room for.
    lines.emplace_back();
    for (std::string& line : help_lines()) {
        lines.push_back(std::move(line));
    }
    for (const std::string_view line : kHelpNote) {
        lines.emplace_back(line);
    }
    return lines;
}

void show_help(state::Session& session) {
    console::Console& console = session.console;
    console.clear_screen();
    for (const std::string& line : help_screen_lines()) {
        console.print_line(line);
    }
    console.read_key();
}

}  // namespace quorvel::player
