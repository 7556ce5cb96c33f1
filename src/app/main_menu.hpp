// Start-up and the main menu: the program's one loop, which redraws the
// whole screen from the state, reads a key and runs its command.
#pragma once

#include <filesystem>

#include "app/program_state.hpp"
#include "app/resume.hpp"
#include "console/console.hpp"

namespace quorvel::app {

// Draws one pass of the menu: title, category, the link window, commands.
void draw_menu(Session& session);

// Runs one pass: draw, read a key, dispatch it.
void menu_pass(Session& session);

// Start-up in `directory`, then the menu for ever. Leaves only by an Ending.
// With `places` (--resume), the menu starts where the last run here left
// off, and Exit and a launch keep the place for the next run.
[[noreturn]] void run(console::Console& console, const std::filesystem::path& directory,
                      const PlaceStore* places = nullptr);

}  // namespace quorvel::app
