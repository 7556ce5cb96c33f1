// World files with a title board, built byte by byte from the board layout:
// after the header (see world_files.hpp), the board's 16-bit size, its name
// (a length byte and 50 characters, Super ZZT 60), its tiles row by row as
// runs of a count, an element and a colour (at most 255 to a run), its
// settings (ZZT 86 bytes, the second the dark flag; Super ZZT 28), the
// count of status elements less one, and each status element (ZZT 33
// bytes, Super ZZT 25: x, y, step x and y, cycle, three parameters,
// follower, leader, the tile under it, a pointer, the position in its
// program and the program's length) with its program after it.
// Beside them, the board read back from a file's bytes, as the tests of
// the readers want it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/world_files.hpp"
#include "world/board.hpp"
#include "world/header.hpp"

namespace quorvel::testing {

struct BoardTile {
    std::uint8_t element = 0;
    std::uint8_t colour = 0;
};

struct BoardStat {
    int x = 1;
    int y = 1;
    int step_x = 0;
    int step_y = 0;
    int cycle = 0;
    std::uint8_t p1 = 0;
    std::uint8_t p2 = 0;
    BoardTile under{};
    std::string program{};
};

class TitleBoardFile {
  public:
    explicit TitleBoardFile(Game game = Game::zzt)
        : game_(game),
          width_(game == Game::zzt ? 60 : 96),
          height_(game == Game::zzt ? 25 : 80),
          tiles_(static_cast<std::size_t>(width_ * height_)) {}

    // 1-based, as the game counts.
    TitleBoardFile& tile(int x, int y, std::uint8_t element, std::uint8_t colour) {
        tiles_[static_cast<std::size_t>((y - 1) * width_ + (x - 1))] = {element, colour};
        return *this;
    }
    // The player's first; the tile under each is set by tile().
    TitleBoardFile& stat(const BoardStat& stat) {
        stats_.push_back(stat);
        return *this;
    }
    TitleBoardFile& dark() {
        dark_ = true;
        return *this;
    }

    // The board's bytes, its size field first.
    std::string board_bytes() const {
        std::string board;
        const std::size_t name_bytes = game_ == Game::zzt ? 51 : 61;
        board.append(name_bytes, '\0');
        std::size_t at = 0;
        while (at < tiles_.size()) {
            std::size_t run = 1;
            while (at + run < tiles_.size() && run < 255 &&
                   tiles_[at + run].element == tiles_[at].element &&
                   tiles_[at + run].colour == tiles_[at].colour) {
                ++run;
            }
            board += static_cast<char>(run);
            board += static_cast<char>(tiles_[at].element);
            board += static_cast<char>(tiles_[at].colour);
            at += run;
        }
        std::string settings(game_ == Game::zzt ? 86 : 28, '\0');
        if (game_ == Game::zzt && dark_) {
            settings[1] = '\x01';
        }
        board += settings;
        const std::vector<BoardStat> stats =
            stats_.empty() ? std::vector<BoardStat>{BoardStat{}} : stats_;
        append16(board, static_cast<int>(stats.size()) - 1);
        for (const BoardStat& stat : stats) {
            std::string bytes(game_ == Game::zzt ? 33 : 25, '\0');
            bytes[0] = static_cast<char>(stat.x);
            bytes[1] = static_cast<char>(stat.y);
            put16(bytes, 2, stat.step_x);
            put16(bytes, 4, stat.step_y);
            put16(bytes, 6, stat.cycle);
            bytes[8] = static_cast<char>(stat.p1);
            bytes[9] = static_cast<char>(stat.p2);
            put16(bytes, 11, -1);
            put16(bytes, 13, -1);
            bytes[15] = static_cast<char>(stat.under.element);
            bytes[16] = static_cast<char>(stat.under.colour);
            put16(bytes, 23, static_cast<int>(stat.program.size()));
            board += bytes;
            board += stat.program;
        }
        std::string sized;
        append16(sized, static_cast<int>(board.size()));
        return sized + board;
    }

    // A whole world file: a header of `world` (its game is this board's)
    // and this board.
    std::string file(WorldFile world = {}) const {
        world.game = game_;
        return world_bytes(world) + board_bytes();
    }

    static void put16(std::string& bytes, std::size_t at, int value) {
        bytes[at] = static_cast<char>(value & 0xFF);
        bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    }

  private:
    static void append16(std::string& bytes, int value) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>((value >> 8) & 0xFF);
    }

    Game game_;
    int width_;
    int height_;
    std::vector<BoardTile> tiles_;
    std::vector<BoardStat> stats_;
    bool dark_ = false;
};

// A file's bytes as the world readers take them.
inline std::span<const std::uint8_t> as_bytes(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// The title board of a world file's bytes; a failure of the test (and an
// empty board) when its header is not a world's.
inline world::TitleBoard title_board_of(const std::string& file) {
    const world::HeaderReading header = world::read_header(as_bytes(file));
    if (!header.world) {
        ADD_FAILURE() << header.reason;
        return {};
    }
    return world::read_title_board(*header.world, as_bytes(file));
}

}  // namespace quorvel::testing
