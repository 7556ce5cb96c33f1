// The original menu: one pass of its loop, which redraws the whole screen
// from the state, reads a key and runs its command, with its one table of
// command lines and keys, and the banner before it. A menu of more keys
// (the player's) hands each pass a lookup of its own, tried first; the
// find has a loop of its own.
#pragma once

#include <string_view>

#include "console/console.hpp"
#include "state/program_state.hpp"

namespace quorvel::menu {

// The colour of the menu's text, cyan, on black: nearly every cell of its
// screens has it.
inline constexpr int kTextColour = 3;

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

// The banner the program starts with, before the first key.
void draw_banner(console::Console& console);

}  // namespace quorvel::menu
