// The original menu: one pass of its loop, which redraws the whole screen
// from the state, reads a key and runs its command, with its one table of
// command lines and keys, and the banner before it. A menu of more keys
// (the player's) hands each pass a lookup of its own, tried first, and a
// line for the empty row under the title; the find has a loop of its own.
// A command left by Esc in an empty field ends its pass with nothing done.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "state/program_state.hpp"

namespace quorvel::menu {

// The colour of the menu's text, cyan, on black: nearly every cell of its
// screens has it.
inline constexpr int kTextColour = 3;

// Draws one pass of the menu: title, category, the link window, commands.
// `note` goes on the row under the title, which is otherwise empty.
void draw_menu(state::Session& session, std::string_view note = {});

// The parts of a pass, for the find, which draws its matches in the window:
// the title, `note` (mostly nothing) and the category on show with the
// empty row after them; one row of the window; the selected link's address
// on the row under the window (the player's menu: a world by its real file
// when it is reached through an alias, cut in the middle to fit; in the
// find, after the path of the link's category); the command list with its
// empty row.
void draw_heading(state::Session& session, std::string_view note = {});
void draw_window_line(console::Console& console, std::string_view name, bool selected);
void draw_address_line(state::Session& session, const catalogue::AddressField& address,
                       std::string_view category_path = {});
void draw_commands(console::Console& console);

// The lines of the command list, in the order the menu prints them.
std::vector<std::string_view> command_lines();

// Whether `key` runs one of the menu's commands that change the catalogue.
bool changes_catalogue(const console::Key& key);

// What a menu of more keys (the player's) adds to each pass: its own keys,
// looked up before the original menu's (run_key runs the command of `key`
// and says whether there was one), and a note for the row under the title
// that names some of them.
struct MenuAdditions {
    bool (*run_key)(state::Session& session, const console::Key& key) = nullptr;
    std::string note;
};

// Runs one pass: draw, read a key, dispatch it (to the additions' keys
// first).
void menu_pass(state::Session& session, const MenuAdditions& additions = {});

// The banner the program starts with, before the first key.
void draw_banner(console::Console& console);

}  // namespace quorvel::menu
