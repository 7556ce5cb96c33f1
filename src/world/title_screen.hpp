// The title board as the game draws it when the world opens, as cells of
// the screen model: each tile's character and colour by the game's element
// table and drawing rules, the player's place as the title screen shows it
// (the monitor the game puts there), a dark ZZT board as it first shows.
//
// A still picture of the first frame: the characters the game animates
// (conveyors, spinning guns, stars, transporters, dragon pups) are those of
// tick 0, and a Stone of Power, whose letter the game picks at random,
// shows as Z. A tile whose element needs a status element it lacks is drawn
// as if that status element's fields were all zero.
//
// A ZZT board fills the 60 columns and 25 rows. Super ZZT plays in
// 40-column mode and shows a view of 24 by 20 of its 96 by 80 tiles, around
// the player as the game places it: each tile is two screen cells wide (its
// character, then the character again for the block and line-drawing
// characters so that walls stay joined, otherwise a blank in its colour),
// the view centred in the 60 by 25 area.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "console/screen/screen.hpp"
#include "world/board.hpp"

namespace quorvel::world {

inline constexpr int kPictureWidth = 60;
inline constexpr int kPictureHeight = 25;

using Picture = std::array<console::Cell, static_cast<std::size_t>(kPictureWidth) * kPictureHeight>;

inline const console::Cell& picture_at(const Picture& picture, int row, int column) {
    return picture[static_cast<std::size_t>(row) * kPictureWidth +
                   static_cast<std::size_t>(column)];
}

Picture draw_title_screen(const TitleBoard& board);

// The same drawn into `cells`, a grid whose rows are `stride` cells apart
// (the screen's own, say, which saves a picture and its copy): the first
// `rows` rows of the picture, each kPictureWidth cells from the row's start.
void draw_title_screen(const TitleBoard& board, std::span<console::Cell> cells, std::size_t stride,
                       int rows);

}  // namespace quorvel::world
