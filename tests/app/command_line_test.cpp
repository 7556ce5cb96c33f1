// The program's own table: every option it reads is in its usage lines and
// in its help's option list, and the player's keys in that list come from
// the player's key table.
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <string>

#include "options/options.hpp"
#include "player/player_menu.hpp"

namespace quorvel::app {
namespace {

TEST(ProgramCommand, ShowsEveryOptionInTheUsageAndTheList) {
    const options::Command& command = program_command();
    const std::string usage = options::usage_text(command);
    const std::string help = options::help_text(command);
    ASSERT_FALSE(command.options.empty());
    for (const options::Option& option : command.options) {
        SCOPED_TRACE(std::string(option.name));
        const std::string shown = std::string(option.name) + (option.argument.empty() ? "" : " ") +
                                  std::string(option.argument);
        EXPECT_NE(usage.find(shown), std::string::npos) << usage;
        EXPECT_NE(help.find("\n  " + shown + "  "), std::string::npos) << help;
    }
    for (const std::string& line : player::help_lines()) {
        EXPECT_NE(help.find("\n              " + line + "\n"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace quorvel::app
