// Start-up and the main menu: the menu's loop, which redraws the whole screen
// from the state, reads a key and runs its command (the player's find, while
// its field is open, runs a loop of its own).
#pragma once

#include <filesystem>
#include <string_view>

#include "app/program_state.hpp"
#include "app/resume.hpp"
#include "console/console.hpp"

namespace quorvel::app {

// The colour of the menu's text, cyan, on black: nearly every cell of its
// screens has it.
inline constexpr int kTextColour = 3;

// Draws one pass of the menu: title, category, the link window, commands.
void draw_menu(Session& session);

// The parts of a pass, for the find, which draws its matches in the window:
// the title and the category on show with the empty row after them; one
// row of the window; the selected link's address on the row under the
// window (the player's menu); the command list with its empty row.
void draw_heading(Session& session);
void draw_window_line(console::Console& console, std::string_view name, bool selected);
void draw_address_line(Session& session, const catalogue::AddressField& address);
void draw_commands(console::Console& console);

// Runs one pass: draw, read a key, dispatch it.
void menu_pass(Session& session);

// What the options of a run change.
struct RunOptions {
    // With --resume, the menu starts where the last run here left off, and
    // Exit and a launch keep the place here for the next run.
    const PlaceStore* places = nullptr;
    // --player: the player's menu, with its recently-played list kept in
    // `recent` (none when no state directory is known).
    MenuKind menu = MenuKind::original;
    const RecentStore* recent = nullptr;
};

// Start-up in `directory`, then the menu for ever. Leaves only by an Ending.
[[noreturn]] void run(console::Console& console, const std::filesystem::path& directory,
                      const RunOptions& options = {});

}  // namespace quorvel::app
