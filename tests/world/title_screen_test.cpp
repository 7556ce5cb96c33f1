// The title board drawn as the game draws it: hand-built boards, one per
// element class and colour rule, with the cells worked out from the
// format's documentation (the element table's characters, the tile's
// colour, the drawing rules of lines, text, objects and the rest).
#include "world/title_screen.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/world_boards.hpp"
#include "world/board.hpp"

namespace quorvel::world {
namespace {

using testing::as_bytes;
using testing::BoardStat;
using testing::title_board_of;
using testing::TitleBoardFile;

Picture draw(const TitleBoardFile& board, const testing::WorldFile& world = {}) {
    return draw_title_screen(title_board_of(board.file(world)));
}

// A cell at the board's 1-based (x, y), as a ZZT board is drawn.
console::Cell at(const Picture& picture, int x, int y) {
    return picture_at(picture, y - 1, x - 1);
}

console::Cell cell(std::uint8_t byte, std::uint8_t attribute) {
    return {byte, console::Attribute(attribute)};
}

// The player stands out of the way at (60, 25) in every board here, so
// that its monitor does not stand on the tiles tested.
BoardStat player() {
    return {.x = 60, .y = 25, .cycle = 1};
}

struct Case {
    const char* what;
    std::uint8_t element;
    std::uint8_t colour;
    console::Cell drawn;
};

// Elements drawn as their table's character in the tile's own colour, and
// the empty and text elements with their own colour rules.
const Case kPlainCases[] = {
    {"empty, whatever its colour", 0, 0x4E, {' ', 0x0F}},
    {"solid wall", 21, 0x0E, {219, 0x0E}},
    {"normal wall", 22, 0x0A, {178, 0x0A}},
    {"breakable wall", 23, 0x0B, {177, 0x0B}},
    {"fake wall, as a normal one", 27, 0x0C, {178, 0x0C}},
    {"invisible wall, as a blank", 28, 0x0A, {' ', 0x0A}},
    {"water", 19, 0xF9, {176, 0xF9}},
    {"forest", 20, 0x20, {176, 0x20}},
    {"boulder", 24, 0x07, {254, 0x07}},
    {"north-south slider", 25, 0x07, {18, 0x07}},
    {"east-west slider", 26, 0x07, {29, 0x07}},
    {"ricochet", 32, 0x0A, {'*', 0x0A}},
    {"horizontal blink ray", 33, 0x0E, {205, 0x0E}},
    {"vertical blink ray", 43, 0x0E, {186, 0x0E}},
    {"ammo", 5, 0x03, {132, 0x03}},
    {"torch", 6, 0x06, {157, 0x06}},
    {"gem", 7, 0x0D, {4, 0x0D}},
    {"key", 8, 0x09, {12, 0x09}},
    {"door, white on the key's colour", 9, 0x1F, {10, 0x1F}},
    {"scroll", 10, 0x0F, {232, 0x0F}},
    {"passage", 11, 0x5F, {240, 0x5F}},
    {"energizer", 14, 0x05, {127, 0x05}},
    {"bullet", 18, 0x0F, {248, 0x0F}},
    {"blink wall", 29, 0x0E, {206, 0x0E}},
    {"bear", 34, 0x06, {153, 0x06}},
    {"ruffian", 35, 0x0D, {5, 0x0D}},
    {"slime", 37, 0x0B, {'*', 0x0B}},
    {"shark", 38, 0x07, {'^', 0x07}},
    {"lion", 41, 0x0C, {234, 0x0C}},
    {"tiger", 42, 0x0B, {227, 0x0B}},
    {"centipede head", 44, 0x09, {233, 0x09}},
    {"centipede segment", 45, 0x09, {'O', 0x09}},
    {"a blinking colour keeps its blink bit", 21, 0x8C, {219, 0x8C}},
    // Text: the colour byte is the character; blue text is white on blue
    // and so on up to brown, and the last, white text, is white on black.
    {"blue text", 47, 'A', {'A', 0x1F}},
    {"green text", 48, 'b', {'b', 0x2F}},
    {"cyan text", 49, '!', {'!', 0x3F}},
    {"red text", 50, 0xDB, {0xDB, 0x4F}},
    {"purple text", 51, '1', {'1', 0x5F}},
    {"brown text", 52, 'z', {'z', 0x6F}},
    {"white text", 53, 'Z', {'Z', 0x0F}},
};

TEST(TitleScreen, EachElementHasItsCharacterAndColour) {
    for (const Case& c : kPlainCases) {
        TitleBoardFile board;
        board.tile(10, 5, c.element, c.colour).tile(60, 25, 4, 0x1F).stat(player());
        if (c.element == 18) {
            board.stat({.x = 10, .y = 5, .cycle = 1});
        }
        EXPECT_EQ(at(draw(board), 10, 5), c.drawn) << c.what;
    }
}

TEST(TitleScreen, TheMonitorTakesThePlayersPlace) {
    TitleBoardFile board;
    board.tile(30, 12, 4, 0x1F).stat({.x = 30, .y = 12, .cycle = 1});
    EXPECT_EQ(at(draw(board), 30, 12), cell(' ', 0x07));
}

// Each line is drawn by the neighbours it joins, north 1, south 2, west 4,
// east 8, indexing the table of joining characters; the board's edge joins
// as a line does.
TEST(TitleScreen, LinesJoinTheirNeighboursAndTheEdge) {
    TitleBoardFile board;
    board.tile(60, 25, 4, 0x1F).stat(player());
    // A cross at (10, 10).
    for (const auto& [x, y] : {std::pair{10, 10}, {10, 9}, {10, 11}, {9, 10}, {11, 10}}) {
        board.tile(x, y, 31, 0x0F);
    }
    board.tile(30, 5, 31, 0x0E);  // alone
    board.tile(1, 1, 31, 0x0F);   // in the corner: the edge north and west
    // Three in a row under the top edge, the last against the east edge.
    board.tile(58, 1, 31, 0x0F).tile(59, 1, 31, 0x0F).tile(60, 1, 31, 0x0F);
    const Picture picture = draw(board);
    EXPECT_EQ(at(picture, 10, 10), cell(206, 0x0F));  // all four
    EXPECT_EQ(at(picture, 10, 9), cell(210, 0x0F));   // south
    EXPECT_EQ(at(picture, 10, 11), cell(208, 0x0F));  // north
    EXPECT_EQ(at(picture, 9, 10), cell(198, 0x0F));   // east
    EXPECT_EQ(at(picture, 11, 10), cell(181, 0x0F));  // west
    EXPECT_EQ(at(picture, 30, 5), cell(249, 0x0E));   // none
    EXPECT_EQ(at(picture, 1, 1), cell(188, 0x0F));    // north and west
    EXPECT_EQ(at(picture, 58, 1), cell(200, 0x0F));   // north and east
    EXPECT_EQ(at(picture, 59, 1), cell(202, 0x0F));   // north, west and east
    EXPECT_EQ(at(picture, 60, 1), cell(202, 0x0F));   // the same, east the edge
}

// Elements drawn by their status element: an object is its first
// parameter's character; a duplicator, a bomb, a pusher and a transporter
// by their parameters and steps; the animated ones at tick 0.
TEST(TitleScreen, ElementsDrawnByTheirStatusElement) {
    struct StatCase {
        const char* what;
        std::uint8_t element;
        BoardStat stat;
        console::Cell drawn;
    };
    const StatCase cases[] = {
        {"object", 36, {.p1 = 'X'}, {'X', 0x0C}},
        {"duplicator at rest", 12, {.p1 = 0}, {250, 0x0C}},
        {"duplicator at its third phase", 12, {.p1 = 3}, {248, 0x0C}},
        {"duplicator at its fifth phase", 12, {.p1 = 5}, {'O', 0x0C}},
        {"bomb not lit", 13, {.p1 = 0}, {11, 0x0C}},
        {"bomb counting down from 7", 13, {.p1 = 7}, {'7', 0x0C}},
        {"pusher east", 40, {.step_x = 1}, {16, 0x0C}},
        {"pusher west", 40, {.step_x = -1}, {17, 0x0C}},
        {"pusher north", 40, {.step_y = -1}, {30, 0x0C}},
        {"pusher south", 40, {.step_y = 1}, {31, 0x0C}},
        {"transporter north", 30, {.step_y = -1}, {'^', 0x0C}},
        {"transporter south", 30, {.step_y = 1}, {'v', 0x0C}},
        {"transporter west", 30, {.step_x = -1}, {'(', 0x0C}},
        {"transporter east", 30, {.step_x = 1}, {')', 0x0C}},
        {"clockwise conveyor", 16, {}, {179, 0x0C}},
        {"counter-clockwise conveyor", 17, {}, {'\\', 0x0C}},
        {"spinning gun", 39, {}, {24, 0x0C}},
        // A star's drawing first steps its colour on by one.
        {"star", 15, {}, {179, 0x0D}},
    };
    for (const StatCase& c : cases) {
        TitleBoardFile board;
        BoardStat stat = c.stat;
        stat.x = 20;
        stat.y = 7;
        stat.cycle = 1;
        board.tile(60, 25, 4, 0x1F).tile(20, 7, c.element, 0x0C).stat(player()).stat(stat);
        EXPECT_EQ(at(draw(board), 20, 7), c.drawn) << c.what;
    }
}

TEST(TitleScreen, AStarPastWhiteStartsOverAtBlue) {
    TitleBoardFile board;
    board.tile(60, 25, 4, 0x1F).tile(3, 3, 15, 0x0F).stat(player()).stat({.x = 3, .y = 3});
    EXPECT_EQ(at(draw(board), 3, 3), cell(179, 0x09));
}

TEST(TitleScreen, AnObjectWithoutItsStatusElementDrawsAsZeros) {
    TitleBoardFile board;
    board.tile(60, 25, 4, 0x1F).tile(5, 5, 36, 0x0E).tile(6, 5, 13, 0x0E).stat(player());
    const Picture picture = draw(board);
    EXPECT_EQ(at(picture, 5, 5), cell(0, 0x0E));
    EXPECT_EQ(at(picture, 6, 5), cell(11, 0x0E));
}

// A dark board shows what is not visible in the dark as dark grey shading;
// the player, torches and passages show (the player's place holds the
// monitor, which does not).
TEST(TitleScreen, ADarkBoardShowsOnlyWhatIsVisibleInTheDark) {
    TitleBoardFile board;
    board.dark()
        .tile(60, 25, 4, 0x1F)
        .stat(player())
        .tile(5, 5, 22, 0x0E)
        .tile(6, 5, 6, 0x06)
        .tile(7, 5, 11, 0x1F)
        .tile(8, 5, 47, 'T')
        .tile(9, 5, 4, 0x1F);
    const Picture picture = draw(board);
    EXPECT_EQ(at(picture, 5, 5), cell(176, 0x07));
    EXPECT_EQ(at(picture, 6, 5), cell(157, 0x06));
    EXPECT_EQ(at(picture, 7, 5), cell(240, 0x1F));
    EXPECT_EQ(at(picture, 8, 5), cell(176, 0x07));
    EXPECT_EQ(at(picture, 9, 5), cell(2, 0x1F));
    EXPECT_EQ(at(picture, 60, 25), cell(176, 0x07));
    EXPECT_EQ(at(picture, 1, 1), cell(176, 0x07));  // empty is dark too
}

// With a torch burning (the header's torch ticks), the tiles near the
// player are lit: dx^2 + 2 dy^2 below 50.
TEST(TitleScreen, ALitTorchLightsTheDarkAroundThePlayer) {
    TitleBoardFile board;
    board.dark()
        .tile(30, 12, 4, 0x1F)
        .stat({.x = 30, .y = 12, .cycle = 1})
        .tile(37, 12, 21, 0x0E)   // 49: lit
        .tile(38, 12, 21, 0x0E)   // 64: dark
        .tile(30, 16, 21, 0x0E)   // 32: lit
        .tile(30, 17, 21, 0x0E);  // 50: dark
    const Picture picture = draw(board, {.torch_ticks = 100});
    EXPECT_EQ(at(picture, 37, 12), cell(219, 0x0E));
    EXPECT_EQ(at(picture, 38, 12), cell(176, 0x07));
    EXPECT_EQ(at(picture, 30, 16), cell(219, 0x0E));
    EXPECT_EQ(at(picture, 30, 17), cell(176, 0x07));
}

// Super ZZT: a view of 24 by 20 tiles around the player (its left column
// 12 before the player, its top row 10 above, kept inside the 96 by 80
// board), each tile two cells wide, the view in columns 6 to 53 and rows 2
// to 21.
TEST(TitleScreen, SuperZztShowsItsViewAroundThePlayerTwoCellsATile) {
    TitleBoardFile board(testing::Game::super_zzt);
    board.tile(48, 40, 4, 0x1F)
        .stat({.x = 48, .y = 40, .cycle = 1})
        .tile(36, 30, 21, 0x0E)  // the view's first tile
        .tile(37, 30, 19, 0x4E)  // lava
        .tile(59, 49, 47, 0x06)  // floor, the view's last tile
        .tile(35, 30, 21, 0x0E)  // just left of the view
        .tile(40, 35, 73, 'H');  // blue text
    const Picture picture = draw(board);
    const auto view = [&](int x, int y, int half) {
        return picture_at(picture, 2 + (y - 30), 6 + (x - 36) * 2 + half);
    };
    // The monitor, Super ZZT's a white smiling face on blue.
    EXPECT_EQ(view(48, 40, 0), cell(2, 0x1F));
    EXPECT_EQ(view(48, 40, 1), cell(' ', 0x1F));
    EXPECT_EQ(view(36, 30, 0), cell(219, 0x0E));
    EXPECT_EQ(view(36, 30, 1), cell(219, 0x0E));
    EXPECT_EQ(view(37, 30, 0), cell('o', 0x4E));
    EXPECT_EQ(view(37, 30, 1), cell(' ', 0x4E));
    EXPECT_EQ(view(59, 49, 0), cell(176, 0x06));
    EXPECT_EQ(view(59, 49, 1), cell(176, 0x06));
    EXPECT_EQ(view(40, 35, 0), cell('H', 0x1F));
    EXPECT_EQ(picture_at(picture, 2, 5), cell(' ', 0x00));   // left of the view
    EXPECT_EQ(picture_at(picture, 1, 6), cell(' ', 0x00));   // above it
    EXPECT_EQ(picture_at(picture, 22, 6), cell(' ', 0x00));  // below it
}

TEST(TitleScreen, SuperZztsViewStaysInsideTheBoard) {
    TitleBoardFile board(testing::Game::super_zzt);
    board.tile(2, 3, 4, 0x1F).stat({.x = 2, .y = 3, .cycle = 1}).tile(1, 1, 21, 0x0A);
    board.tile(96, 80, 21, 0x0C);
    EXPECT_EQ(picture_at(draw(board), 2, 6), cell(219, 0x0A));

    TitleBoardFile corner(testing::Game::super_zzt);
    corner.tile(95, 79, 4, 0x1F).stat({.x = 95, .y = 79, .cycle = 1}).tile(96, 80, 21, 0x0C);
    // The last tile of the board is the view's last: column 6 + 23 * 2.
    EXPECT_EQ(picture_at(draw(corner), 21, 52), cell(219, 0x0C));
}

// Super ZZT's lines look under a neighbour that has a status element, and
// its webs join as lines do, with their own characters.
TEST(TitleScreen, SuperZztJoinsLinesUnderCreaturesAndWebs) {
    TitleBoardFile board(testing::Game::super_zzt);
    board.tile(48, 40, 4, 0x1F).stat({.x = 48, .y = 40, .cycle = 1});
    board.tile(40, 35, 31, 0x0F).tile(41, 35, 41, 0x0C);  // a lion east, on a line
    board.stat({.x = 41, .y = 35, .cycle = 2, .under = {31, 0x0F}});
    board.tile(44, 35, 63, 0x07).tile(44, 36, 63, 0x07);  // two webs, one above the other
    const Picture picture = draw(board);
    const auto view = [&](int x, int y) {
        return picture_at(picture, 2 + (y - 30), 6 + (x - 36) * 2);
    };
    EXPECT_EQ(view(40, 35), cell(198, 0x0F));  // east
    EXPECT_EQ(view(44, 35), cell(179, 0x07));  // web joined south
    EXPECT_EQ(view(44, 36), cell(179, 0x07));  // web joined north
}

}  // namespace
}  // namespace quorvel::world
