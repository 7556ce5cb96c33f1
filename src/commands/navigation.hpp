// Moving through the catalogue: the selection, Back, the main category, and
// using the selected link (showing another category or launching a game).
#pragma once

#include <optional>
#include <string_view>

#include "app/program_state.hpp"
#include "console/ending/ending.hpp"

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
void show_at(app::Session& session, const app::Place& from, float category, float position);

// A category link's address begins with "%c"; its target follows.
bool is_category_link(std::string_view address);

// What using a category link does, worked out without changing anything, so
// that the menu follows a link by the same rules the catalogue check reports
// it by.
struct CategoryTarget {
    // Reading the target ended the program ("Overflow", "Type mismatch"):
    // the ending as read_number raised it, for the menu to throw as it is.
    std::optional<console::Ending> failure;
    // The target as a single-precision real, as the state holds it.
    float target = 0;
    // Whether the link shows its target: from 0 up to the category count.
    // Otherwise using it does nothing.
    bool shown = false;
    // A shown target above 0 that rounds to record 0 (at most 0.5): drawing
    // the category's name then ends the program with "Bad record number".
    bool name_unreadable = false;
};

// The target of a category link's address (one that is_category_link
// accepts) in a catalogue of `category_count` categories.
CategoryTarget category_target(std::string_view address, long double category_count);

}  // namespace quorvel::commands
