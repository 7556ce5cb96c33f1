// Reading a world file's title board (board 0) from its bytes, for ZZT and
// for Super ZZT: the header fields a preview shows, the board's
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

namespace quorvel::world {

enum class Game {
    zzt,
    super_zzt,
};

// The sizes of each game's world: its header, its board, the view of the
// board the game shows at once, and its element table.
struct GameLayout {
    std::int16_t magic;
    std::size_t header_bytes;
    int board_width;
    int board_height;
    int view_width;
    int view_height;
    std::size_t name_at;   // the world name's length byte
    std::size_t flags_at;  // the first flag's length byte
    int flag_count;        // flags of a length byte and 20 characters
    std::size_t saved_at;  // non-zero in a saved game
    std::size_t board_name_bytes;
    std::size_t board_info_bytes;  // the fields between the tiles and the status count
    std::size_t stat_bytes;
    int max_stats;    // status elements the game keeps, the player's included
    int max_element;  // the highest element the game knows
};

inline constexpr GameLayout kZztLayout{-1, 512, 60, 25, 60, 25,  29, 50,
                                       10, 264, 51, 86, 33, 151, 53};
inline constexpr GameLayout kSuperZztLayout{-2, 1024, 96, 80, 24, 20,  27, 48,
                                            16, 388,  61, 28, 25, 129, 79};

const GameLayout& layout_of(Game game);

inline constexpr std::size_t kFlagBytes = 21;
inline constexpr std::size_t kWorldNameMax = 20;
// The largest board the game writes: its size is a signed 16-bit count.
inline constexpr std::size_t kBoardBytesMax = 32767;
// What a reader first takes of a file: enough for either game's header and
// the size of the board that follows it.
inline constexpr std::size_t kHeadBytes = kSuperZztLayout.header_bytes + 2;

// The header's fields a preview shows.
struct WorldInfo {
    Game game = Game::zzt;
    int board_count = 0;  // the boards, the title board included
    std::string name;     // bytes as stored
    bool locked = false;  // a flag named SECRET keeps the editor out
    bool saved = false;   // a saved game rather than a world
    int torch_ticks = 0;  // ZZT: a lit torch lights the dark title board
};

// The header of `bytes`, or nothing (with `problem` saying why) when they
// do not start with one.
struct HeaderReading {
    bool ok = false;
    WorldInfo info;
    std::string problem;
};
HeaderReading read_header(std::span<const std::uint8_t> bytes);

// How many bytes from the start of the file the title board ends at, from
// the first kHeadBytes of it (or all of a shorter file): the header, the
// board's size field and the size it gives, never more than kBoardBytesMax
// past the header. Just the head when there is no header.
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
    Game game = Game::zzt;
    int width = 0;
    int height = 0;
    std::string name;         // the board's own name, bytes as stored
    std::vector<Tile> tiles;  // row by row, width * height
    bool dark = false;        // ZZT only
    int torch_ticks = 0;      // from the header: a lit torch lights a dark board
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
// said `info`.
TitleBoard read_title_board(const WorldInfo& info, std::span<const std::uint8_t> bytes);

}  // namespace quorvel::world
