// The original menu: one pass of its loop, which redraws the whole screen
// from the state, reads a key and runs its command, with its one table of
// command lines and keys, and the banner before it. A menu of more keys
// (the player's) hands each pass a lookup of its own, tried first, and what
// it draws on rows of the screen: a line for the empty row under the title,
// a title in place of the category's, and the row under the window. The
// find has a loop of its own.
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

// What a menu of more keys (the player's) adds to each pass: a title to
// show instead of the category's (an empty one leaves the category's); what
// goes on the row under the window, otherwise empty, while a link is
// selected; its own keys, looked up before the original menu's (run_key
// runs the command of `key` and says whether there was one); and a note for
// the row under the title, which is otherwise empty. A hook left nullptr
// adds nothing.
struct MenuAdditions {
    std::string_view (*title)(const state::Session& session) = nullptr;
    void (*under_window)(state::Session& session, const catalogue::ViewEntry& selected) = nullptr;
    bool (*run_key)(state::Session& session, const console::Key& key) = nullptr;
    std::string note = {};
};

// Draws one pass of the menu: title, category, the link window, commands.
void draw_menu(state::Session& session, const MenuAdditions& additions = {});

// The parts of a pass, for the find, which draws its matches in the window:
// the title, the additions' note and the category on show (or the
// additions' title) with the empty row after them; one row of the window;
// the command list with its empty row.
void draw_heading(state::Session& session, const MenuAdditions& additions = {});
void draw_window_line(console::Console& console, std::string_view name, bool selected);
void draw_commands(console::Console& console);

// The lines of the command list, in the order the menu prints them.
std::vector<std::string_view> command_lines();

// Whether `key` runs one of the menu's commands that change the catalogue.
bool changes_catalogue(const console::Key& key);

// Runs one pass: draw, read a key, dispatch it (to the additions' keys
// first).
void menu_pass(state::Session& session, const MenuAdditions& additions = {});

// The banner the program starts with, before the first key.
void draw_banner(console::Console& console);

}  // namespace quorvel::menu
