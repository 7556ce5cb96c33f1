// Reading a world's header and its title board, sound and damaged.
#include "world/board.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "support/world_boards.hpp"
#include "world/title_screen.hpp"

namespace quorvel::world {
namespace {

using testing::as_bytes;
using testing::BoardStat;
using testing::title_board_of;
using testing::TitleBoardFile;

std::string problems_of(const TitleBoard& board) {
    std::string all;
    for (const std::string& problem : board.problems) {
        all += problem + "\n";
    }
    return all;
}

// The extent a reader stops at: the header, the size field and the size
// it gives, whatever follows in the file.
TEST(WorldBoard, TheTitleBoardsExtentIsAllAReaderReads) {
    TitleBoardFile board;
    const std::string board_bytes = board.board_bytes();
    const std::string file = board.file() + std::string(5000, 'z');  // later boards
    const std::size_t extent = title_board_extent(as_bytes(file).first(kHeadBytes));
    EXPECT_EQ(extent, 512 + board_bytes.size());

    std::string huge = testing::world_bytes({}) + std::string(kHeadBytes, '\0');
    TitleBoardFile::put16(huge, 512, 32767);
    EXPECT_EQ(title_board_extent(as_bytes(huge).first(kHeadBytes)), 512 + 2 + 32767U);
    TitleBoardFile::put16(huge, 512, -5);
    EXPECT_EQ(title_board_extent(as_bytes(huge).first(kHeadBytes)), 512 + 2U);

    const std::string super = TitleBoardFile(testing::Game::super_zzt).file();
    EXPECT_EQ(title_board_extent(as_bytes(super).first(kHeadBytes)), super.size());
    // A head too short for the size field asks for the bytes up to its end:
    // a Super ZZT header read as far as a ZZT one goes on to 1,026 bytes.
    EXPECT_EQ(title_board_extent(as_bytes(super).first(514)), 1026U);
    EXPECT_EQ(title_board_extent(as_bytes(testing::world_bytes({}))), 514U);
    // No header: only the head itself.
    const std::string junk(kHeadBytes, 'q');
    EXPECT_EQ(title_board_extent(as_bytes(junk)), kHeadBytes);
}

TEST(WorldBoard, ASoundBoardReadsWhole) {
    TitleBoardFile board;
    board.tile(30, 12, 4, 0x1F).stat({.x = 30, .y = 12, .cycle = 1});
    board.tile(5, 5, 36, 0x0E).stat({.x = 5, .y = 5, .p1 = 'K', .program = "@bob\r#end\r"});
    board.tile(6, 5, 13, 0x0E).stat({.x = 6, .y = 5, .p1 = 5});
    const TitleBoard title = title_board_of(board.file());
    EXPECT_TRUE(title.problems.empty()) << problems_of(title);
    ASSERT_EQ(title.stats.size(), 3U);
    EXPECT_EQ(title.stats[2].p1, 5);  // read past the object's program
    EXPECT_EQ(title.at(5, 5), (Tile{36, 0x0E}));
}

// Damaged boards: what is valid is kept and what is wrong is said.
TEST(WorldBoard, ADamagedBoardKeepsWhatIsValidAndSaysWhatIsWrong) {
    TitleBoardFile board;
    board.tile(1, 1, 21, 0x0E).tile(30, 12, 4, 0x1F).stat({.x = 30, .y = 12, .cycle = 1});
    const std::string sound = board.file();
    const std::size_t at = 512;

    // Only the header.
    TitleBoard header_only = title_board_of(sound.substr(0, at));
    EXPECT_EQ(problems_of(header_only), "it ends before its title board\n");

    // The size claims more than the file holds.
    std::string claims_more = sound;
    TitleBoardFile::put16(claims_more, at, 20000);
    TitleBoard more = title_board_of(claims_more);
    EXPECT_EQ(more.problems.front(), "its title board claims 20000 bytes; the file holds " +
                                         std::to_string(sound.size() - at - 2));
    EXPECT_EQ(more.at(1, 1), (Tile{21, 0x0E}));

    // Cut in the tiles: the runs read are kept, the rest left empty. The
    // first run is the wall at (1, 1), the second 255 empty tiles; cut
    // after it, 256 tiles are read.
    std::string cut = sound.substr(0, at + 2 + 51 + 2 * 3);
    TitleBoardFile::put16(cut, at, static_cast<int>(cut.size() - at - 2));
    TitleBoard short_tiles = title_board_of(cut);
    EXPECT_EQ(problems_of(short_tiles), "its tiles end after 256 of 1500\n");
    EXPECT_EQ(short_tiles.at(1, 1), (Tile{21, 0x0E}));
    EXPECT_EQ(short_tiles.at(30, 12), (Tile{}));
}

TEST(WorldBoard, BadStatusElementsAreSaid) {
    TitleBoardFile off_board;
    off_board.stat({.x = 70, .y = 12});
    EXPECT_EQ(problems_of(title_board_of(off_board.file())),
              "status element 0 is at 70,12, off the board\n");

    TitleBoardFile too_many;
    too_many.stat({.x = 3, .y = 3});
    std::string bytes = too_many.file();
    // The count of status elements less one sits just before the first.
    const std::size_t count_at = bytes.size() - 33 - 2;
    TitleBoardFile::put16(bytes, count_at, 499);
    EXPECT_EQ(problems_of(title_board_of(bytes)),
              "it claims 500 status elements; the game keeps at most 151\n"
              "its status elements end after 1 of 500\n");

    TitleBoardFile long_program;
    long_program.stat({.x = 3, .y = 3, .program = "#end\r"});
    std::string program = long_program.file();
    TitleBoardFile::put16(program, program.size() - 5 - 33 + 23, 900);
    EXPECT_EQ(problems_of(title_board_of(program)),
              "status element 0's program of 900 bytes runs past the board\n");
}

TEST(WorldBoard, AnElementTheGameDoesNotKnowIsSaidAndDrawnAsAQuestionMark) {
    TitleBoardFile board;
    board.tile(4, 4, 54, 0x0E).stat({.x = 60, .y = 25});
    const TitleBoard title = title_board_of(board.file());
    EXPECT_EQ(problems_of(title), "it holds element 54, which the game does not know\n");
    EXPECT_EQ(picture_at(draw_title_screen(title), 3, 3), (console::Cell{'?', 0x0F}));

    // Super ZZT knows up to 79.
    TitleBoardFile super(testing::Game::super_zzt);
    super.tile(4, 4, 79, 'a').tile(5, 4, 80, 0x0E).stat({.x = 4, .y = 4});
    EXPECT_EQ(problems_of(title_board_of(super.file())),
              "it holds element 80, which the game does not know\n");
}

TEST(WorldBoard, ARunPastTheBoardIsSaid) {
    TitleBoardFile board;
    std::string bytes = board.file();
    // The last run (of 1500 mod 255 = 225 empty tiles) made 240 long.
    const std::size_t last_run = 512 + 2 + 51 + 5 * 3;
    ASSERT_EQ(static_cast<unsigned char>(bytes[last_run]), 225);
    bytes[last_run] = static_cast<char>(240);
    EXPECT_EQ(problems_of(title_board_of(bytes)), "its last run of tiles goes 15 past the board\n");
}

}  // namespace
}  // namespace quorvel::world
