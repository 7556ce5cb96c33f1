// Moving through the catalogue: the selection, Back, the main category, and
// using the selected link (showing another category or launching a game).
#pragma once

#include "app/program_state.hpp"
#include "console/numbers/reals.hpp"

namespace quorvel::commands {

void move_down(app::Session& session);
void move_up(app::Session& session);
// With the player's menu: Back shows the previous category with the
// selection it had when it was left (the original menu's starts at link 1),
// and Back and the main category leave the recently-played list.
void go_main(app::Session& session);
void go_back(app::Session& session);
// Space: a category link shows its category; a world link is launched (and,
// with the player's menu, put first in the recently-played list).
void use_link(app::Session& session);

// The player's further moving keys: by the window's height, to the first
// and to the last link.
void page_down(app::Session& session);
void page_up(app::Session& session);
void move_first(app::Session& session);
void move_last(app::Session& session);

// The player's recently-played list, in place of the current category:
// its links that still hold what was launched, newest first.
void show_recently_played(app::Session& session);

// Puts category `category` on show with the link at `position` selected, as
// if the player had gone there from where `from` was on show: Back then
// returns to `from`. The view is rebuilt.
void show_at(app::Session& session, const app::Place& from, console::Single category,
             console::Single position);

}  // namespace quorvel::commands
