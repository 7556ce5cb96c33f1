// Moving through the catalogue: the selection, Back, the main category, and
// using the selected link (showing another category or launching a game).
#pragma once

#include <cstdint>

#include "console/numbers/reals.hpp"
#include "state/program_state.hpp"

namespace quorvel::commands {

void move_down(state::Session& session);
void move_up(state::Session& session);
void go_main(state::Session& session);
// Back shows the previous category with link 1 selected.
void go_back(state::Session& session);

// Space: a category link shows its category; a world link is launched.
void use_link(state::Session& session);
// The same, calling `before_launch` with the world link's record (read
// afresh into the link buffer) just before it is launched.
using BeforeLaunch = void (*)(state::Session& session, std::int16_t record);
void use_link(state::Session& session, BeforeLaunch before_launch);

// Launches the world link in the link buffer, keeping the place first.
[[noreturn]] void launch_link(state::Session& session);

// Puts `category` on show with link 1 selected; Back then returns to the
// category that was on show. The view is rebuilt.
void show_category(state::Session& session, console::Single category);

}  // namespace quorvel::commands
