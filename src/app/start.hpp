// Start-up and the menu's loop for one catalogue run: the launch batch
// emptied, the banner, the catalogue opened, the place of --resume taken
// back, then one menu pass after another, with the player's keys when the
// run has --player.
#pragma once

#include <filesystem>

#include "console/console.hpp"
#include "state/program_state.hpp"
#include "state/recent.hpp"
#include "state/resume.hpp"

namespace quorvel::app {

// What the options of a run change.
struct RunOptions {
    // With --resume, the menu starts where the last run here left off, and
    // Exit and a launch keep the place here for the next run.
    const state::PlaceStore* places = nullptr;
    // --player: the player's menu, with its recently-played list kept in
    // `recent` (none when no state directory is known).
    state::MenuKind menu = state::MenuKind::original;
    const state::RecentStore* recent = nullptr;
};

// Start-up in `directory`, then the menu for ever. Leaves only by an Ending.
[[noreturn]] void run(console::Console& console, const std::filesystem::path& directory,
                      const RunOptions& options = {});

}  // namespace quorvel::app
