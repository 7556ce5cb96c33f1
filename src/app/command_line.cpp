// The program's table of options, and the run they ask for.
#include "app/command_line.hpp"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/player_menu.hpp"
#include "tools/tools.hpp"

namespace quorvel::app {

namespace {

constexpr std::string_view kResume = "--resume";
constexpr std::string_view kPlayer = "--player";
constexpr std::string_view kKeyWait = "--key-wait";
// These bounds go into the --key-wait entry of the table, but its help text spells out 25, 60000
// and the default of 1000 as plain words, so a change here needs the same change there.
constexpr int kLeastKeyWait = 25;
constexpr int kMostKeyWait = 60000;
constexpr std::size_t kHelpColumn = 12;

constexpr std::string_view kDescription =
    "Keeps a catalogue of ZZT worlds in the current directory (categ.dat, grec.dat)\n"
    "and starts them through the launch batch rzp.bat. The quorvel command (the\n"
    "start script, /usr/games/quorvel beside /usr/lib/games/quorvel/quorvel) runs\n"
    "the game and returns to the catalogue after each one; so does quorvel.bat.\n";

constexpr std::string_view kPlayerHead =
    "the player's menu, which the quorvel command passes unless\n"
    "QUORVEL_PLAYER=0; it adds to the menu's keys:\n";
// The player's key lines sit two columns in from the option's own text.
constexpr std::string_view kPlayerKeysIndent = "  ";

// --player's help: its own lines, then the player's keys from the player's
// key table, then what else its menu changes.
const std::string& player_help() {
    // The lambda runs once, at the first call, and the static keeps the joined text alive, so the
    // returned reference holds for the rest of the run.
    static const std::string text = [] {
        std::string help(kPlayerHead);
        for (const std::string& line : player::help_lines()) {
            help.append(kPlayerKeysIndent).append(line).push_back('\n');
        }
        for (const std::string_view line : player::kHelpNote) {
            help.append(line).push_back('\n');
        }
        return help;
    }();
    return text;
}

// The tools' names, for the usage line that points to them.
const std::string& tool_names() {
    static const std::string text = [] {
        std::string names;
        for (const std::string_view name : tools::tool_names()) {
            // The bar goes before a name only when another is already there, so names a and b give
            // "a|b" with none at either end.
            names.append(names.empty() ? "" : "|").append(name);
        }
        return names.append(" [OPTION]... (see quorvel COMMAND --help)");
    }();
    return text;
}

}  // namespace

// Table, usage and command are static and built in that order at the first call, so whatever the
// command refers to in the other two lives as long as it does. Later calls return the same object.
const options::Command& program_command() {
    static const std::array<options::Option, 6> table = {{
        {kResume, "",
         "start where the last run in this directory was left by Exit or by\n"
         "launching a world (the category, the one before it for Back,\n"
         "and the selection), as kept in $XDG_STATE_HOME/quorvel/ or else\n"
         "~/.local/state/quorvel/; the quorvel command passes it unless\n"
         "QUORVEL_RESUME=0"},
        {kPlayer, "", player_help()},
        {kKeyWait, "MS",
         "how long the menu and the find wait after Esc, and any wait\n"
         "between the bytes of one key's sequence (25 to 60000; 1000 unless\n"
         "given), so that a key cut apart by a slow link is still one key",
         kLeastKeyWait, kMostKeyWait},
        {kCycleOption, "",
         "as the quorvel command runs it: --help and --version (and nothing\n"
         "else) end with status 3, not 0, so that the command's cycle of\n"
         "game and catalogue ends there (and exits with 0)"},
        {kHelpOption, "", "print this help and exit"},
        {kVersionOption, "", "print the program's version and exit"},
    }};
    // One row for each form of the command line: a catalogue run, a tool, help, version. The rows
    // are written apart from the table, so a new run option needs an entry there and a word in the
    // first row.
    static const std::array<std::vector<options::UsageWord>, 4> usage = {{
        {{kResume}, {kPlayer}, {kKeyWait}, {kCycleOption}},
        {{"", tool_names()}},
        {{kHelpOption, "", true}},
        {{kVersionOption, "", true}},
    }};
    static const options::Command command{"quorvel", table, usage, kDescription, kHelpColumn, ""};
    return command;
}

// Starts from the defaults and lets each option change only its own fields, so --resume and
// --player combine freely and the order of the tests does not matter. The caller answers --help
// and --version and refuses operands first.
RunOptions run_options(const options::Given& given) {
    RunOptions run;
    if (given.has(kResume)) {
        // getenv gives null for an unset variable, and that null is passed on as it is.
        run.places = state::PlaceStore::for_directory(".", std::getenv("XDG_STATE_HOME"),
                                                      std::getenv("HOME"));
    }
    if (given.has(kPlayer)) {
        run.menu = state::MenuKind::player;
        run.recent = state::RecentStore::for_directory(".", std::getenv("XDG_STATE_HOME"),
                                                       std::getenv("HOME"));
    }
    // With --key-wait 500, main hands 500 to the console; while the field is empty, main leaves
    // the console's own wait alone.
    run.key_wait = given.number(kKeyWait);
    return run;
}

}  // namespace quorvel::app
