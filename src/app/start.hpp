// Start-up and the menu's loop for one catalogue run: the launch batch
// emptied, the banner, the catalogue opened, the place of --resume taken
// back, then one menu pass after another, with the player's keys when the
// run has --player.
#pragma once

#include <filesystem>

#include "app/command_line.hpp"
#include "console/console.hpp"

namespace quorvel::app {

// Start-up in `directory`, then the menu for ever. Leaves only by an Ending.
[[noreturn]] void run(console::Console& console, const std::filesystem::path& directory,
                      const RunOptions& options);

}  // namespace quorvel::app
