// Start-up and the original menu: its loop, which redraws the whole screen
// from the state, reads a key and runs its command, with its one table of
// command lines and keys. A menu of more keys (the player's) hands the loop
// a lookup of its own, tried first; the find has a loop of its own.
#pragma once

#include <filesystem>
#include <string_view>

#include "console/console.hpp"
#include "state/program_state.hpp"
#include "state/resume.hpp"

namespace quorvel::menu {

// Draws one pass of the menu: title, category, the link window, commands.
void draw_menu(state::Session& session);

// The parts of a pass, for the find, which draws its matches in the window:
// the title and the category on show with the empty row after them; one
// row of the window; the selected link's address on the row under the
// window (the player's menu); the command list with its empty row.
void draw_heading(state::Session& session);
void draw_window_line(console::Console& console, std::string_view name, bool selected);
void draw_address_line(state::Session& session, const catalogue::AddressField& address);
void draw_commands(console::Console& console);

// Whether `key` runs one of the menu's commands that change the catalogue.
bool changes_catalogue(const console::Key& key);

// A menu's own keys, looked up before the original menu's: runs the
// command of `key` and says whether there was one.
using OwnKeys = bool (*)(state::Session& session, const console::Key& key);

// Runs one pass: draw, read a key, dispatch it (to `own_keys` first).
void menu_pass(state::Session& session, OwnKeys own_keys = nullptr);

// What the options of a run change.
struct RunOptions {
    // With --resume, the menu starts where the last run here left off, and
    // Exit and a launch keep the place here for the next run.
    const state::PlaceStore* places = nullptr;
    // --player: the player's menu, with its recently-played list kept in
    // `recent` (none when no state directory is known), and its keys.
    state::MenuKind menu = state::MenuKind::original;
    const state::RecentStore* recent = nullptr;
    OwnKeys own_keys = nullptr;
};

// Start-up in `directory`, then the menu for ever. Leaves only by an Ending.
[[noreturn]] void run(console::Console& console, const std::filesystem::path& directory,
                      const RunOptions& options = {});

}  // namespace quorvel::menu
