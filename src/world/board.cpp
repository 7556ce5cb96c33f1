// Reading the header and the title board of a world file.
#include "world/board.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/little_endian.hpp"

namespace quorvel::world {

namespace {

constexpr std::size_t kSizeFieldBytes = 2;
constexpr std::size_t kRunBytes = 3;       // a count, an element and a colour
constexpr int kRunOfZero = 256;            // a count of 0 stands for 256 tiles
constexpr std::size_t kTorchTicksAt = 21;  // ZZT's header
constexpr std::size_t kDarkInInfo = 1;     // ZZT's board settings

// Offsets inside a status element (both games share its first 25 bytes).
constexpr std::size_t kStatStepX = 2;
constexpr std::size_t kStatStepY = 4;
constexpr std::size_t kStatCycle = 6;
constexpr std::size_t kStatP1 = 8;
constexpr std::size_t kStatUnder = 15;
constexpr std::size_t kStatDataLength = 23;

int int16_at(std::span<const std::uint8_t> bytes, std::size_t at) {
    return console::int16_from_le(bytes[at], bytes[at + 1]);
}

// A length byte and up to `max` characters; a length past `max` is `max`.
std::string short_string(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t max) {
    const std::size_t length = std::min<std::size_t>(bytes[at], max);
    const auto* text = bytes.data() + at + 1;
    return {text, text + length};
}

// Reads on through the board's bytes, noting where they end too soon.
class BoardBytes {
  public:
    explicit BoardBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool has(std::size_t count) const { return bytes_.size() - at_ >= count; }
    std::span<const std::uint8_t> take(std::size_t count) {
        const auto part = bytes_.subspan(at_, count);
        at_ += count;
        return part;
    }
    std::size_t left() const { return bytes_.size() - at_; }
    // The bytes not yet taken, left to take.
    std::span<const std::uint8_t> rest() const { return bytes_.subspan(at_); }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// The tiles, run by run, straight into the board's cells. Returns whether
// the runs covered the board; `unknown` becomes the first element past the
// game's table that a run places (so that no second pass over the tiles
// looks for one).
bool read_tiles(BoardBytes& board, const GameLayout& layout, TitleBoard& title, int& unknown) {
    const std::size_t total = title.tiles.size();
    Tile* const cells = title.tiles.data();
    // Held in a local: each store of a tile's bytes may alias anything, and
    // would make the compiler fetch it again for every run.
    const int max_element = layout.max_element;
    const std::span<const std::uint8_t> runs = board.rest();
    std::size_t used = 0;
    std::size_t filled = 0;
    while (filled < total) {
        if (runs.size() - used < kRunBytes) {
            title.problems.push_back("its tiles end after " + std::to_string(filled) + " of " +
                                     std::to_string(total));
            return false;
        }
        const std::uint8_t* const run = runs.data() + used;
        used += kRunBytes;
        const std::size_t count = run[0] == 0 ? kRunOfZero : run[0];
        const std::size_t placed = std::min(count, total - filled);
        const Tile tile{run[1], run[2]};
        if (placed == 1) {
            cells[filled] = tile;  // the busiest boards are runs of one
        } else {
            std::fill_n(cells + filled, placed, tile);
        }
        filled += placed;
        if (tile.element > max_element && unknown < 0) {
            unknown = tile.element;
        }
        if (placed < count) {
            // The game stops at the last tile and drops the rest of the run.
            title.problems.push_back("its last run of tiles goes " +
                                     std::to_string(count - placed) + " past the board");
        }
    }
    board.take(used);
    return true;
}

void read_stats(BoardBytes& board, const GameLayout& layout, TitleBoard& title) {
    if (!board.has(kSizeFieldBytes)) {
        title.problems.emplace_back("it ends before its status elements");
        return;
    }
    const int declared = int16_at(board.take(kSizeFieldBytes), 0) + 1;
    int count = declared;
    if (declared < 1 || declared > layout.max_stats) {
        title.problems.push_back("it claims " + std::to_string(declared) +
                                 " status elements; the game keeps at most " +
                                 std::to_string(layout.max_stats));
        count = std::clamp(declared, 0, layout.max_stats);
    }
    title.stats.reserve(static_cast<std::size_t>(count));
    // Held in locals, as in read_tiles.
    const std::size_t stat_bytes = layout.stat_bytes;
    const int width = title.width;
    const int height = title.height;
    for (int i = 0; i < count; ++i) {
        if (!board.has(stat_bytes)) {
            title.problems.push_back("its status elements end after " + std::to_string(i) + " of " +
                                     std::to_string(declared));
            return;
        }
        const auto bytes = board.take(stat_bytes);
        Stat stat;
        stat.x = bytes[0];
        stat.y = bytes[1];
        stat.step_x = int16_at(bytes, kStatStepX);
        stat.step_y = int16_at(bytes, kStatStepY);
        stat.cycle = int16_at(bytes, kStatCycle);
        stat.p1 = bytes[kStatP1];
        stat.p2 = bytes[kStatP1 + 1];
        stat.p3 = bytes[kStatP1 + 2];
        stat.under = {bytes[kStatUnder], bytes[kStatUnder + 1]};
        const int code = int16_at(bytes, kStatDataLength);
        if (code > 0) {
            if (!board.has(static_cast<std::size_t>(code))) {
                title.problems.push_back("status element " + std::to_string(i) + "'s program of " +
                                         std::to_string(code) + " bytes runs past the board");
                count = i;  // what follows cannot be found
            } else {
                board.take(static_cast<std::size_t>(code));
            }
        }
        if (stat.x < 1 || stat.x > width || stat.y < 1 || stat.y > height) {
            // The edge (0 or one past the last) is where the game keeps
            // status elements that are not on the board; only the player
            // must be on it.
            const bool on_edge = stat.x <= width + 1 && stat.y <= height + 1;
            if (i == 0 || !on_edge) {
                title.problems.push_back("status element " + std::to_string(i) + " is at " +
                                         std::to_string(stat.x) + "," + std::to_string(stat.y) +
                                         ", off the board");
            }
            if (i == 0) {
                stat.x = 0;  // no player's place to show
            }
        }
        title.stats.push_back(stat);
    }
}

}  // namespace

const GameLayout& layout_of(Kind kind) {
    return kind == Kind::zzt ? kZztLayout : kSuperZztLayout;
}

std::size_t title_board_extent(std::span<const std::uint8_t> head) {
    const HeaderReading header = read_header(head);
    if (!header.world) {
        return head.size();
    }
    const std::size_t at = layout_of(header.world->kind).header_bytes;
    if (head.size() < at + kSizeFieldBytes) {
        return at + kSizeFieldBytes;
    }
    const int size = int16_at(head, at);
    return at + kSizeFieldBytes + static_cast<std::size_t>(std::max(size, 0));
}

TitleBoard read_title_board(const Header& header, std::span<const std::uint8_t> bytes) {
    const GameLayout& layout = layout_of(header.kind);
    TitleBoard title;
    title.kind = header.kind;
    title.width = layout.board_width;
    title.height = layout.board_height;
    if (header.kind == Kind::zzt && bytes.size() >= kTorchTicksAt + kSizeFieldBytes) {
        title.torch_ticks = int16_at(bytes, kTorchTicksAt);
    }
    title.tiles.assign(
        static_cast<std::size_t>(title.width) * static_cast<std::size_t>(title.height), Tile{});
    if (header.boards < 1) {
        title.problems.push_back("its header counts " + std::to_string(header.boards) + " boards");
    }
    const std::size_t at = layout.header_bytes;
    if (bytes.size() < at + kSizeFieldBytes) {
        title.problems.emplace_back("it ends before its title board");
        return title;
    }
    const int declared = int16_at(bytes, at);
    const std::size_t held = bytes.size() - at - kSizeFieldBytes;
    std::size_t size = static_cast<std::size_t>(std::max(declared, 0));
    if (declared < 0) {
        title.problems.push_back("its title board claims a size of " + std::to_string(declared) +
                                 " bytes");
    } else if (size > held) {
        title.problems.push_back("its title board claims " + std::to_string(size) +
                                 " bytes; the file holds " + std::to_string(held));
        size = held;
    }
    BoardBytes board(bytes.subspan(at + kSizeFieldBytes, size));
    if (!board.has(layout.board_name_bytes)) {
        title.problems.emplace_back("its title board ends inside its name");
        return title;
    }
    title.name = short_string(board.take(layout.board_name_bytes), 0, layout.board_name_bytes - 1);
    int unknown = -1;
    if (!read_tiles(board, layout, title, unknown)) {
        return title;
    }
    if (!board.has(layout.board_info_bytes)) {
        title.problems.emplace_back("it ends inside the title board's settings");
        return title;
    }
    const auto settings = board.take(layout.board_info_bytes);
    title.dark = header.kind == Kind::zzt && settings[kDarkInInfo] != 0;
    read_stats(board, layout, title);
    if (unknown >= 0) {
        title.problems.push_back("it holds element " + std::to_string(unknown) +
                                 ", which the game does not know");
    }
    return title;
}

}  // namespace quorvel::world
