// The program's own command line, a catalogue run's: its table of options
// (from which --help is written), and what a run given them is to do.
#pragma once

#include <optional>

#include "options/options.hpp"
#include "state/program_state.hpp"
#include "state/recent.hpp"
#include "state/resume.hpp"

namespace quorvel::app {

inline constexpr std::string_view kHelpOption = "--help";
inline constexpr std::string_view kVersionOption = "--version";
inline constexpr std::string_view kCycleOption = "--cycle";

// The exit status of --help and --version under --cycle.
inline constexpr int kAnsweredInCycle = 3;

// The program's command: --resume, --player, --key-wait, --help, --version;
// no operands (a first argument that names a tool goes to the tools).
const options::Command& program_command();

// What the options of a catalogue run change.
struct RunOptions {
    // With --resume, the menu starts where the last run here left off, and
    // Exit and a launch keep the place here for the next run.
    std::optional<state::PlaceStore> places;
    // --player: the player's menu, with its recently-played list kept in
    // `recent` (none when no state directory is known).
    state::MenuKind menu = state::MenuKind::original;
    std::optional<state::RecentStore> recent;
    // --key-wait: the wait after Esc and within a key's sequence.
    std::optional<int> key_wait;
};

// The run `given` asks for, in the catalogue directory "."; only with
// --resume or --player is the environment read (for the state folder).
RunOptions run_options(const options::Given& given);

}  // namespace quorvel::app
