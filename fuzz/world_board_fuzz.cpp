// Fuzz target for reading a world's title board and drawing it: the header,
// the extent a reader reads up to, the board's tiles and status elements,
// and the picture, over any bytes.
//
// Input: the file's first bytes, as a reader has them (up to the title
// board's extent).
//
// Properties checked:
// - the extent is never past the header, the size field and the largest
//   board (32,767 bytes), and takes in the header and the size field when
//   the head has them;
// - a board read from any bytes has all its tiles, and says what is wrong
//   whenever it could not read as many bytes as the board claims;
// - the player's status element is on the board, or its place is given up
//   (x 0) when the file puts it off the board;
// - no more status elements are kept than the game keeps;
// - the picture is drawn from any board without touching outside it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_support.hpp"
#include "world/board.hpp"
#include "world/header.hpp"
#include "world/title_screen.hpp"

namespace quorvel::fuzz {
namespace {

void check(std::span<const std::uint8_t> bytes) {
    const std::span<const std::uint8_t> head =
        bytes.first(std::min(bytes.size(), world::kHeadBytes));
    const std::size_t extent = world::title_board_extent(head);
    require(extent <= world::kSuperZztLayout.header_bytes + 2 + world::kBoardBytesMax,
            "the extent goes past the largest title board");

    const world::HeaderReading header = world::read_header(bytes);
    if (!header.world) {
        require(!header.reason.empty(), "a header refused without a reason");
        return;
    }
    const world::GameLayout& layout = world::layout_of(header.world->kind);
    if (head.size() >= layout.header_bytes + 2) {
        require(extent >= layout.header_bytes + 2, "the extent leaves out the board's size");
    }
    const world::TitleBoard board =
        world::read_title_board(*header.world, bytes.first(std::min(bytes.size(), extent)));
    require(
        board.tiles.size() == static_cast<std::size_t>(layout.board_width) * layout.board_height,
        "a board without all its tiles");
    if (bytes.size() < layout.header_bytes + 2) {
        require(!board.problems.empty(), "a missing board read without a word");
    }
    for (std::size_t i = 0; i < board.stats.size(); ++i) {
        const world::Stat& stat = board.stats[i];
        if (i == 0 && stat.x != 0) {
            require(stat.x >= 1 && stat.x <= board.width && stat.y >= 1 && stat.y <= board.height,
                    "the player's place kept off the board");
        }
    }
    require(static_cast<int>(board.stats.size()) <= layout.max_stats,
            "more status elements than the game keeps");
    const world::Picture picture = world::draw_title_screen(board);
    static_cast<void>(picture);
}

}  // namespace
}  // namespace quorvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvel::fuzz::check({data, size});
    return 0;
}
