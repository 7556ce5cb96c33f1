// Entry point: hands a tool's name in the first argument to the tools,
// answers --version and --help (the usage text below), reads the options of
// a catalogue run (--resume, --player, --key-wait), picks the devices the
// program was started with (a terminal, redirected streams, or one of each),
// runs start-up and the menu in the current directory, and performs the one
// ending every path leads to.
#include <unistd.h>

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/start.hpp"
#include "console/console.hpp"
#include "console/devices/stream_devices.hpp"
#include "console/devices/terminal.hpp"
#include "console/ending/ending.hpp"
#include "console/ending/errors.hpp"
#include "console/ending/signals.hpp"
#include "console/posix_io.hpp"
#include "menu/main_menu.hpp"
#include "player/player_menu.hpp"
#include "state/recent.hpp"
#include "state/resume.hpp"
#include "tools/tools.hpp"

namespace {

constexpr std::string_view kVersion = "quorvel " QUORVEL_VERSION "\n";

// The usage up to the player's keys, which come from the player's key
// table, and after them.
constexpr std::string_view kUsageHead =
    "Usage: quorvel [--resume] [--player] [--key-wait MS]\n"
    "       quorvel import|list|check|play [OPTION]... (see quorvel COMMAND --help)\n"
    "Keeps a catalogue of ZZT worlds in the current directory (categ.dat, grec.dat)\n"
    "and starts them through the launch batch rzp.bat. The quorvel command (the\n"
    "start script, /usr/games/quorvel beside /usr/lib/games/quorvel/quorvel) runs\n"
    "the game and returns to the catalogue after each one; so does quorvel.bat.\n"
    "\n"
    "  --resume  start where the last run in this directory was left by Exit or by\n"
    "            launching a world (the category, the one before it for Back,\n"
    "            and the selection), as kept in $XDG_STATE_HOME/quorvel/ or else\n"
    "            ~/.local/state/quorvel/; the quorvel command passes it unless\n"
    "            QUORVEL_RESUME=0\n"
    "  --player  the player's menu, which the quorvel command passes unless\n"
    "            QUORVEL_PLAYER=0; it adds to the menu's keys:\n";
constexpr std::string_view kPlayerKeysIndent = "              ";
constexpr std::string_view kOptionTextIndent = "            ";
constexpr std::string_view kUsageTail =
    "  --key-wait MS  how long the menu and the find wait after Esc, and any wait\n"
    "            between the bytes of one key's sequence (25 to 60000; 1000 unless\n"
    "            given), so that a key cut apart by a slow link is still one key\n";

std::string usage() {
    std::string text(kUsageHead);
    for (const std::string& line : quorvel::player::help_lines()) {
        text += kPlayerKeysIndent;
        text += line;
        text += '\n';
    }
    for (const std::string_view line : quorvel::player::kHelpNote) {
        text += kOptionTextIndent;
        text += line;
        text += '\n';
    }
    text += kUsageTail;
    return text;
}

// Whether the run was given `option` (--resume, --player). Like every
// argument the catalogue run does not know, anything else is ignored.
bool has_option(int argc, char** argv, std::string_view option) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == option) {
            return true;
        }
    }
    return false;
}

// The milliseconds of --key-wait MS; nothing without it, or for a value
// that is not a whole number from 25 to 60000 (ignored like an argument the
// run does not know).
std::optional<int> key_wait(int argc, char** argv) {
    constexpr int kLeast = 25;
    constexpr int kMost = 60000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "--key-wait") {
            const std::string_view text = argv[i + 1];
            int value = 0;
            const char* const last = text.data() + text.size();
            const auto [end, error] = std::from_chars(text.data(), last, value);
            if (error == std::errc() && end == last && value >= kLeast && value <= kMost) {
                return value;
            }
        }
    }
    return std::nullopt;
}

// What the catalogue run was asked for: the menu's options and the stores
// --resume and --player keep, and the key wait.
struct StartOptions {
    quorvel::app::RunOptions run;
    std::optional<quorvel::state::PlaceStore> places;
    std::optional<quorvel::state::RecentStore> recent;
    std::optional<int> key_wait;
};

StartOptions read_options(int argc, char** argv) {
    using namespace quorvel;
    StartOptions start;
    // Only with --resume or --player does the program read its environment
    // at all.
    if (has_option(argc, argv, "--resume")) {
        start.places = state::PlaceStore::for_directory(".", std::getenv("XDG_STATE_HOME"),
                                                        std::getenv("HOME"));
    }
    if (has_option(argc, argv, "--player")) {
        start.run.menu = state::MenuKind::player;
        start.recent = state::RecentStore::for_directory(".", std::getenv("XDG_STATE_HOME"),
                                                         std::getenv("HOME"));
    }
    start.key_wait = key_wait(argc, argv);
    return start;
}

// The devices the program was started with: the keys from standard input
// (a terminal's, or redirected), and the screen on curses or, for a
// redirected output or a terminal curses cannot use, written out as bytes.
struct Devices {
    std::optional<quorvel::console::Terminal> terminal;
    std::optional<quorvel::console::StreamKeys> stream_keys;
    std::optional<quorvel::console::RawTerminalKeys> raw_keys;
    std::optional<quorvel::console::FdOutput> output;
    quorvel::console::KeySource* keys = nullptr;
};

void choose_devices(Devices& devices) {
    using namespace quorvel;
    const bool keys_from_terminal = ::isatty(STDIN_FILENO) == 1;
    const bool screen_on_terminal = ::isatty(STDOUT_FILENO) == 1;
    if (screen_on_terminal) {
        // Only curses needs the locale, to know whether the terminal takes
        // UTF-8; a redirected output is written byte by byte, so it is not
        // loaded there. Nothing else the program does depends on a locale.
        std::setlocale(LC_CTYPE, "");
        try {
            devices.terminal.emplace(
                keys_from_terminal ? console::Terminal::KeyboardUse::read_keys
                                   : console::Terminal::KeyboardUse::show_only,
                console::Attribute(console::AttributeParts{.foreground = menu::kTextColour}));
        } catch (const console::Terminal::Unusable&) {
            // A terminal curses does not know gets the plain output instead.
        }
    }
    if (!devices.terminal) {
        devices.output.emplace(STDOUT_FILENO, screen_on_terminal
                                                  ? console::FdOutput::Bytes::terminal_safe
                                                  : console::FdOutput::Bytes::as_printed);
    }
    if (!keys_from_terminal) {
        devices.keys = &devices.stream_keys.emplace(STDIN_FILENO);
    } else if (devices.terminal) {
        devices.keys = &*devices.terminal;
    } else {
        devices.keys = &devices.raw_keys.emplace(STDIN_FILENO);
    }
}

// Runs start-up and the menu until they end, as every run does: by an
// Ending, or by running out of memory.
quorvel::console::Ending run_menu(quorvel::console::Console& con, StartOptions& start) {
    using namespace quorvel;
    console::Ending ending;
    try {
        start.run.places = start.places ? &*start.places : nullptr;
        start.run.recent = start.recent ? &*start.recent : nullptr;
        app::run(con, ".", start.run);
    } catch (const console::Ending& caught) {
        ending = caught;
    } catch (const std::bad_alloc&) {
        ending.kind = console::EndingKind::failure;
        ending.text = console::errors::kOutOfMemory;
    }
    return ending;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quorvel;
    // Before any file is opened, so that none of them is ever a standard
    // stream. Without /dev/null there is nothing safe to put there.
    if (!console::open_standard_descriptors()) {
        return tools::kFailed;
    }
    if (argc > 1 && tools::is_tool_name(argv[1])) {
        return tools::run_tool(argc, argv, kVersion);
    }
    // --version and --help are answered only when alone. Otherwise --resume
    // changes where the menu starts, --player adds the player's menu and
    // --key-wait sets the key wait; anything else is ignored and the
    // catalogue starts as usual (a start batch that passes something along
    // must still get the launch batch emptied).
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << kVersion;
        return tools::with_output_flushed({}, 0);
    }
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::cout << usage();
        return tools::with_output_flushed({}, 0);
    }

    StartOptions start = read_options(argc, argv);
    console::install_signal_handlers();
    Devices devices;
    choose_devices(devices);
    console::Console con({*devices.keys, devices.terminal ? &*devices.terminal : nullptr,
                          devices.output ? &*devices.output : nullptr});
    if (start.key_wait) {
        con.set_key_wait(*start.key_wait);
    }
    if (start.run.menu == state::MenuKind::player) {
        con.set_ctrl_z(console::Console::CtrlZ::suspends);
    }
    const console::Ending ending = run_menu(con, start);
    con.finish(ending);
    if (devices.terminal) {
        devices.terminal->stop();
    }
    if (devices.raw_keys) {
        devices.raw_keys->stop();
    }
    if (ending.kind == console::EndingKind::signal) {
        console::reraise(ending.signal_number);
    }
    return 0;
}
