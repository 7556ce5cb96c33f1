// The player's menu (--player), beside the original one: one table of its
// keys, which both runs them and writes their help, and the commands
// behind them -- more moving keys, Back to the link left, the find, the
// recently-played list and the preview of a world (player/preview.hpp).
// The original menu's loop looks a key up here
// first (run_key); what is not the player's goes on to the original menu.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys/keys.hpp"
#include "console/numbers/reals.hpp"
#include "state/program_state.hpp"

namespace quorvel::player {

// One key of the player's menu. A row whose `shown` is empty has no help
// line of its own: its key is named on the row before it (Up beside Down),
// or it is one of the original menu's keys run the player's way.
struct PlayerKey {
    console::Key key;
    std::string_view shown;        // the key's name in the help
    std::string help;              // what it does; a line end starts a line under it
    void (*run)(state::Session&);  // nullptr: a key the console takes first
    // For the few keys the menu itself names (menu_note): what the key is
    // for, after the key.
    std::string_view on_menu = {};
};

std::span<const PlayerKey> keys();

// The help of the table, a line each: the key names in a column of their
// own, then the help text, its further lines under its first.
std::vector<std::string> help_lines();

// The line the player's menu shows under its title, naming the keys of the
// rows that have an `on_menu`: "/ to find, r for ...".
std::string menu_note();

// What else the player's menu changes, for the help under its keys' lines.
inline constexpr std::array<std::string_view, 3> kHelpNote = {
    "Back (3) returns to the link it left, and the row under the list",
    "shows the selected link's address; Esc in a prompt's empty field",
    "leaves the command with nothing written"};

// Runs the player's command for `key` and says whether there was one.
// While the recently-played list is on show, the original menu's commands
// that change the catalogue do nothing: they are taken here too.
bool run_key(state::Session& session, const console::Key& key);

// The player's moving keys: by the window's height, to the first and to
// the last link.
void page_down(state::Session& session);
void page_up(state::Session& session);
void move_first(state::Session& session);
void move_last(state::Session& session);

// Back shows the previous category with the selection it had when it was
// left, and from the recently-played list the category under it; the main
// category also leaves the list.
void go_back(state::Session& session);
void go_main(state::Session& session);
// Space: as the original menu's, and a launched world is put first in the
// recently-played list; in that list, its link is launched when its record
// still holds it.
void use_link(state::Session& session);

// The recently-played list, in place of the current category: its links
// that still hold what was launched and that the menu still lists, newest
// first.
void show_recently_played(state::Session& session);

// Puts category `category` on show as show_at() does, with the link of
// record `record` named `name` selected, and says whether the view lists
// it (another program may have changed the link file); when it does not,
// the selection is the first link.
bool show_link(state::Session& session, const state::Place& from, std::int16_t category,
               std::int16_t record, const catalogue::NameField& name);

// Puts category `category` on show with the link at `position` selected, as
// if the player had gone there from where `from` was on show: Back then
// returns to `from`. The view is rebuilt.
void show_at(state::Session& session, const state::Place& from, console::Single category,
             console::Single position);

}  // namespace quorvel::player
