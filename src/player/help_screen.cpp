// The help screen: the original menu's command lines in two columns, so that
// the whole screen fits the text area, then the player's keys as their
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
constexpr std::string_view kCommandsHeading = "The menu's commands:";
constexpr std::string_view kPlayersHeading = "The player's keys:";
// Where the second column of the command lines starts.
constexpr std::size_t kSecondColumn = 40;

}  // namespace

std::vector<std::string> help_screen_lines() {
    std::vector<std::string> lines = {std::string(kHeading), "", std::string(kCommandsHeading)};
    // Read down the first column, then the second, as the menu lists them.
    const std::vector<std::string_view> commands = menu::command_lines();
    const std::size_t rows = (commands.size() + 1) / 2;
    for (std::size_t row = 0; row < rows; ++row) {
        std::string line(commands[row]);
        if (row + rows < commands.size()) {
            line.resize(std::max(line.size() + 1, kSecondColumn), ' ');
            line += commands[row + rows];
        }
        lines.push_back(line);
    }
    lines.emplace_back();
    lines.emplace_back(kPlayersHeading);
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
