// Reading a world file's title board (board 0) from its bytes, for ZZT and
// for Super ZZT, after the header (world/header.hpp): the board's
// run-length-encoded tiles and its status elements. Pure logic over bytes;
// whoever reads the file reads only as far as title_board_extent says, so a
// huge file costs what a small one does.
//
// A damaged world gives what could be read and a list of what is wrong: a
// board cut short leaves the tiles past the cut empty, and status elements
// that cannot be read are left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "world/header.hpp"

namespace quorvel::world {

// The sizes of each game's world: its header, its board, the view of the
// board the game shows at once, and its element table.
struct GameLayout {
    std::size_t header_bytes;
    int board_width;
    int board_height;
    int view_width;
    int view_height;
    std::size_t board_name_bytes;
    std::size_t board_info_bytes;  // the fields between the tiles and the status count
    std::size_t stat_bytes;
    int max_stats;    // status elements the game keeps, the player's included
    int max_element;  // the highest element the game knows
};

inline constexpr GameLayout kZztLayout{512, 60, 25, 60, 25, 51, 86, 33, 151, 53};
inline constexpr GameLayout kSuperZztLayout{1024, 96, 80, 24, 20, 61, 28, 25, 129, 79};

const GameLayout& layout_of(Kind kind);

// The largest board the game writes: its size is a signed 16-bit count.
inline constexpr std::size_t kBoardBytesMax = 32767;
// What a reader first takes of a file: enough for either game's header and
// the size of the board that follows it.
inline constexpr std::size_t kHeadBytes = kSuperZztLayout.header_bytes + 2;

// How many bytes from the start of the file the title board ends at, from
// its first bytes `head`: the header, the board's size field and the size
// it gives, never more than kBoardBytesMax past the header. When `head`
// ends before the size field, the bytes up to the end of that field, which
// a reader takes next; just the head when it holds no world's header.
std::size_t title_board_extent(std::span<const std::uint8_t> head);

struct Tile {
    std::uint8_t element = 0;
    std::uint8_t colour = 0;
    friend bool operator==(const Tile&, const Tile&) = default;
};

// A status element, as far as drawing needs it.
struct Stat {
    int x = 0;  // 1-based board column; 0 and width + 1 are the edge
    int y = 0;
    int step_x = 0;
    int step_y = 0;
    int cycle = 0;
    std::uint8_t p1 = 0;
    std::uint8_t p2 = 0;
    std::uint8_t p3 = 0;
    Tile under;
};

struct TitleBoard {
    Kind kind = Kind::zzt;
    int width = 0;
    int height = 0;
    std::string name;         // the board's own name, bytes as stored
    std::vector<Tile> tiles;  // row by row, width * height
    bool dark = false;        // ZZT only
    int torch_ticks = 0;      // ZZT's header: a torch lit when the world opens lights the dark
    std::vector<Stat> stats;  // the player's (the title screen's monitor) first
    // What is wrong with the board, in the order it was found; empty for a
    // sound one.
    std::vector<std::string> problems;

    const Tile& at(int x, int y) const {
        return tiles[static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x - 1)];
    }
};

// The title board of the world whose first bytes are `bytes` (the file up
// to title_board_extent, or less when the file is shorter), whose header
// read as `header`.
TitleBoard read_title_board(const Header& header, std::span<const std::uint8_t> bytes);

}  // namespace quorvel::world
