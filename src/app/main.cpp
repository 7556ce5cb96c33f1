// Entry point: hands a tool's name in the first argument to the tools,
// reads the command line of a catalogue run by the program's table (and
// answers --help and --version, or refuses the line), picks the devices the
// program was started with (a terminal, redirected streams, or one of each),
// runs start-up and the menu in the current directory, and performs the one
// ending every path leads to, with its exit status.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <iostream>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/command_line.hpp"
#include "app/start.hpp"
#include "console/console.hpp"
#include "console/devices/stream_devices.hpp"
#include "console/devices/terminal.hpp"
#include "console/ending/ending.hpp"
#include "console/ending/errors.hpp"
#include "console/ending/signals.hpp"
#include "console/posix_io.hpp"
#include "menu/main_menu.hpp"
#include "options/options.hpp"
#include "tools/tools.hpp"

namespace {

constexpr std::string_view kVersion = "quorvel " QUORVEL_VERSION "\n";
constexpr int kRefused = 2;  // a command line refused

// Writes --help's or --version's text: `status`, or the tools' status of a
// failed write and a line on standard error when it cannot be written (a
// closed or full output).
int print_text(std::string_view text, int status) {
    std::cout << text;
    return quorvel::tools::with_output_flushed({}, status);
}

// Reads the catalogue run's command line into `run`; the exit status when
// the run is not to start (--help, --version, a refused line).
std::optional<int> read_command_line(int argc, char** argv, quorvel::app::RunOptions& run) {
    using namespace quorvel;
    const options::Command& command = app::program_command();
    const std::span<char*> all(argv, static_cast<std::size_t>(argc));
    const std::vector<std::string_view> words(all.begin() + 1, all.end());
    const std::variant<options::Given, options::Refusal> parsed = options::parse(command, words);
    const auto refuse = [&command](const std::string& what) {
        std::fprintf(stderr, "%s\n", options::refusal_line(command, {what}).c_str());
        return kRefused;
    };
    if (const auto* refusal = std::get_if<options::Refusal>(&parsed)) {
        return refuse(refusal->what);
    }
    const options::Given& given = *std::get_if<options::Given>(&parsed);
    // The start script's cycle stops at an answer as at a refusal; a status
    // of its own tells the answer from an Exit, which also ends with 0.
    const int answered = given.has(app::kCycleOption) ? app::kAnsweredInCycle : 0;
    if (given.has(app::kHelpOption)) {
        return print_text(options::help_text(command), answered);
    }
    if (given.has(app::kVersionOption)) {
        return print_text(kVersion, answered);
    }
    // The run takes no operands; a first one is a misspelt tool, most likely.
    if (!given.operands().empty()) {
        return refuse("unknown command " + given.operands().front());
    }
    run = app::run_options(given);
    return std::nullopt;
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
quorvel::console::Ending run_menu(quorvel::console::Console& con,
                                  const quorvel::app::RunOptions& run) {
    using namespace quorvel;
    console::Ending ending;
    try {
        app::run(con, ".", run);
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
    // Nothing is created or changed before the whole command line is read.
    app::RunOptions run;
    if (const std::optional<int> status = read_command_line(argc, argv, run)) {
        return *status;
    }
    console::install_signal_handlers();
    Devices devices;
    choose_devices(devices);
    console::Console con({*devices.keys, devices.terminal ? &*devices.terminal : nullptr,
                          devices.output ? &*devices.output : nullptr});
    if (run.key_wait) {
        con.set_key_wait(*run.key_wait);
    }
    if (run.menu == state::MenuKind::player) {
        con.set_ctrl_z(console::Console::CtrlZ::suspends);
        con.set_near_letters(console::NearLetters::typed);
    }
    const console::Ending ending = run_menu(con, run);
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
    // With the terminal given back, the file a failure came from.
    if (const std::string line = console::fault_line(ending); !line.empty()) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    return console::exit_status(ending);
}
