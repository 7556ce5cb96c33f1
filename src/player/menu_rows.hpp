// What the player's menu draws on the original menu's screen, handed to it
// through menu::MenuAdditions: the recently-played list's title in place of
// the category's, and the row under the window, which shows the selected
// link's address (a world by its real file when it is reached through an
// alias, cut in the middle to fit; in the find, after the path of the
// match's category).
#pragma once

#include <string_view>

#include "catalogue/catalogue.hpp"
#include "menu/main_menu.hpp"
#include "state/program_state.hpp"

namespace quorvel::player {

// The title the menu shows instead of the category's: "Recently played"
// while that list is on show, otherwise nothing (the category's own).
std::string_view heading_title(const state::Session& session);

// Draws the row under the window for the link `address`, after
// `category_path` when it is not empty.
void draw_address_line(state::Session& session, const catalogue::AddressField& address,
                       std::string_view category_path = {});

// The player's additions to each pass of the original menu: its keys, the
// line under the title naming some of them, the title and the row under the
// window.
menu::MenuAdditions menu_additions();

}  // namespace quorvel::player
