// The preview of a world: reading the file (regular files only, its saved
// games beside it), the panel beside the board, and the `v` key in a
// session: Space plays the world, any other key returns with nothing
// changed.
#include "player/preview.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "console/ending/ending.hpp"
#include "player/player_menu.hpp"
#include "state/recent.hpp"
#include "support/command_fixture.hpp"
#include "support/ending.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"
#include "support/world_boards.hpp"

namespace quorvel::player {
namespace {

using testing::TitleBoardFile;
using testing::trimmed;

// The preview's file times are shown in local time: these tests fix it.
class LocalTime {
  public:
    // An unset TZ leaves saved_ empty, so the destructor can tell it from a TZ set to an empty
    // text. tzset makes the C library take up the changed variable.
    LocalTime() {
        const char* tz = std::getenv("TZ");
        if (tz != nullptr) {
            // Copied into a string before setenv below, which may invalidate the pointer getenv
            // returned.
            saved_ = tz;
        }
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
    // Puts the variable back as it was found, removing it if it was unset, and runs tzset again so
    // that later tests get their own local time.
    ~LocalTime() {
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    // A copy would restore TZ a second time, perhaps while another object still needs UTC.
    LocalTime(const LocalTime&) = delete;
    LocalTime& operator=(const LocalTime&) = delete;

  private:
    std::optional<std::string> saved_;
};

// The panel's text, row by row, without trailing blanks.
std::vector<std::string> panel(const console::Screen& screen, int rows = console::kRows) {
    std::vector<std::string> lines;
    for (int row = 0; row < rows; ++row) {
        // The board fills columns 0 to 59 and the panel's text starts at column 61. substr throws
        // if a row's text is shorter than that.
        lines.push_back(trimmed(screen.row_text(row).substr(61)));
    }
    return lines;
}

// Board squares count from 1 and screen cells from 0: the square at x 30, y 12 is the cell at row
// 11, column 29, which the first test checks.
TitleBoardFile town_board() {
    TitleBoardFile board;
    board.tile(30, 12, 4, 0x1F).stat({.x = 30, .y = 12, .cycle = 1});
    for (int x = 1; x <= 60; ++x) {
        board.tile(x, 25, 21, 0x0E);  // a wall along the last line
    }
    return board;
}

TEST(Preview, ThePanelSaysWhatTheWorldIs) {
    const LocalTime utc;
    testing::TempDir dir;
    // The 33 later boards and the title board make the 34 the panel shows.
    std::string world =
        town_board().file({.name = "The Town", .later_boards = 33, .flags = {"SECRET"}});
    // Sets the file's size exactly, so that the panel's "12,345 bytes" can be checked.
    world.resize(12345, '\0');  // later boards, never read
    dir.write("TOWN.ZZT", world);
    // Saved games are matched by the world name in their header, ignoring case: "the town" counts
    // here, and so does ATOWN.SAV below, whose file name does not start with TOWN.
    dir.write("TOWN1.SAV", testing::world_bytes({.name = "the town", .saved = true}));
    dir.write("ATOWN.SAV", testing::world_bytes({.name = "The Town", .saved = true}));
    // This and the next two are left out of the count of 3: one holds another world's name, one is
    // not marked as saved, and one is of the other game.
    dir.write("OTHER.SAV", testing::world_bytes({.name = "Other", .saved = true}));
    dir.write("NOTSAVED.SAV", testing::world_bytes({.name = "The Town"}));
    dir.write("SUPER.SAV",
              testing::world_bytes(
                  {.game = testing::Game::super_zzt, .name = "The Town", .saved = true}));
    // The extension is matched ignoring case too, and the panel shows the file name as it stands
    // on disk.
    dir.write("TOWN2.sav", testing::world_bytes({.name = "The Town", .saved = true}));
    // 2026-12-31 23:59:00 UTC.
    const timespec times[2] = {{1798761540, 0}, {1798761540, 0}};
    // Has to follow the write, which would set the file's time to the present.
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "TOWN.ZZT").c_str(), times, 0), 0);

    const WorldPreview preview = read_preview(dir.path(), "TOWN.ZZT");
    console::Screen screen;
    draw_preview(screen, preview);
    const std::vector<std::string> expected = {
        "The Town",         "TOWN.ZZT",        "", "ZZT world",      "34 boards",  "12,345 bytes",
        "2026-12-31 23:59", "Locked (SECRET)", "", "Saved games: 3", " ATOWN.SAV", " TOWN1.SAV",
        " TOWN2.sav",
    };
    std::vector<std::string> shown = panel(screen);
    // The saved games come sorted by name, not in the order written: TOWN1.SAV was made before
    // ATOWN.SAV. The rows between the list and the two key lines are not compared.
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 13), expected);
    EXPECT_EQ(shown[23], "Space: play");
    EXPECT_EQ(shown[24], "Other keys: back");
    // The board on the left, its last line on line 25.
    EXPECT_EQ(screen.at(11, 29), (console::Cell{' ', 0x07}));
    EXPECT_EQ(screen.at(24, 0), (console::Cell{219, 0x0E}));
    EXPECT_EQ(screen.at(24, 59), (console::Cell{219, 0x0E}));
}

TEST(Preview, OnTwentyFourLinesTheBoardsLastLineIsLeftOut) {
    testing::TempDir dir;
    dir.write("TOWN.ZZT", town_board().file({.name = "Town"}));
    console::Screen screen;
    draw_preview(screen, read_preview(dir.path(), "TOWN.ZZT"), 24);
    EXPECT_EQ(trimmed(screen.row_text(24)), "");
    // The board is cut, not moved up: had it moved, the wall would be on this row.
    EXPECT_EQ(screen.at(23, 0), (console::Cell{' ', 0x0F}));  // the board's line 24
    const std::vector<std::string> shown = panel(screen, 24);
    // The two key lines keep to the last rows there are, so they move up from 23 and 24 to 22 and
    // 23.
    EXPECT_EQ(shown[22], "Space: play");
    EXPECT_EQ(shown[23], "Other keys: back");
}

TEST(Preview, ADamagedWorldIsDrawnAsFarAsItGoesAndThePanelSaysWhatIsWrong) {
    testing::TempDir dir;
    std::string world = town_board().file({.name = "Town"});
    // Overwrites the title board's size, the 16-bit number that follows the 512-byte header.
    TitleBoardFile::put16(world, 512, 30000);
    dir.write("TOWN.ZZT", world);
    console::Screen screen;
    draw_preview(screen, read_preview(dir.path(), "TOWN.ZZT"));
    const std::vector<std::string> shown = panel(screen);
    EXPECT_EQ(shown[11], "Damaged:");
    EXPECT_EQ(shown[12], " its title board");
    EXPECT_EQ(shown[13], " claims 30000");
    EXPECT_EQ(shown[14], " bytes; the file");
    // What is left after the 512 bytes of header and the 2 bytes of the size itself.
    EXPECT_EQ(shown[15], " holds " + std::to_string(world.size() - 514));
    // The wall on the last line is still drawn, although the size before the board is wrong.
    EXPECT_EQ(screen.at(24, 0), (console::Cell{219, 0x0E}));
}

TEST(Preview, TheOtherGamesWorldUnderThisGamesNameIsSaid) {
    testing::TempDir dir;
    // The game is told from the file's contents, so each of these two worlds disagrees with its
    // extension.
    dir.write("ZOO.ZZT", TitleBoardFile(testing::Game::super_zzt).file({.name = "Zoo"}));
    dir.write("TOWN.SZT", town_board().file({.name = "Town"}));
    EXPECT_EQ(read_preview(dir.path(), "ZOO.ZZT").board.problems.front(),
              "a Super ZZT world without the .SZT extension: ZZT will not open it");
    EXPECT_EQ(read_preview(dir.path(), "TOWN.SZT").board.problems.front(),
              "a ZZT world named as a Super ZZT one: Super ZZT will not open it");
}

TEST(Preview, WhatIsNoWorldShowsOneLine) {
    testing::TempDir dir;
    // The header's first two bytes are both 'x', 0x78, and read as one 16-bit number they give
    // 0x7878, which is 30840.
    dir.write("JUNK.ZZT", std::string(2000, 'x'));
    ASSERT_EQ(::mkfifo((dir / "PIPE.ZZT").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir / "DIR.ZZT").c_str(), 0700), 0);
    // A FIFO would block a reader until a writer came, and a directory is
    // no world: neither is a world file the game opens, and neither is
    // opened, so this returns.
    const std::string in_dir = " in " + dir.path().string();
    EXPECT_EQ(read_preview(dir.path(), "PIPE.ZZT").failure,
              "PIPE.ZZT: no such world" + in_dir + " (looked for PIPE.ZZT ignoring case)");
    // A name without an extension gets .ZZT before the search, as the message shows.
    EXPECT_EQ(read_preview(dir.path(), "DIR").failure,
              "DIR: no such world" + in_dir + " (looked for DIR.ZZT ignoring case)");
    const WorldPreview junk = read_preview(dir.path(), "JUNK.ZZT");
    EXPECT_EQ(junk.failure,
              "JUNK.ZZT: not a world file (its header starts with 30840, not -1 or -2)");
    console::Screen screen;
    // A preview with a failure draws its message and "; any key" on row 0 in place of the board
    // and panel.
    draw_preview(screen, junk);
    EXPECT_EQ(trimmed(screen.row_text(0)),
              "JUNK.ZZT: not a world file (its header starts with 30840, not -1 or -2); any "
              "key");
    EXPECT_EQ(trimmed(screen.row_text(1)), "");
}

TEST(Preview, AnImportsAliasShowsTheWorldsOwnFileAndItsFoldersSavedGames) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir / "games/Town Game");
    std::filesystem::create_directory(dir / "QVLINKS");
    dir.write("games/Town Game/Town of Old.zzt", town_board().file({.name = "Town"}));
    dir.write("games/Town Game/TOWN1.SAV", testing::world_bytes({.name = "Town", .saved = true}));
    // A relative link target is resolved from the link's own folder, so "../games" starts at
    // QVLINKS and leads to the games folder beside it.
    std::filesystem::create_symlink("../games/Town Game/Town of Old.zzt",
                                    dir / "QVLINKS/TOWN0001.ZZT");
    const WorldPreview preview = read_preview(dir.path(), "QVLINKS/TOWN0001");
    EXPECT_EQ(preview.file_name, "Town of Old.zzt");
    // The saved game lies beside the link's target, while QVLINKS holds nothing but the link.
    EXPECT_EQ(preview.saved_games, std::vector<std::string>{"TOWN1.SAV"});
}

TEST(Preview, ASavedGameNamedAfterTheWorldButAFifoIsPassedOver) {
    testing::TempDir dir;
    dir.write("TOWN.ZZT", town_board().file({.name = "Town"}));
    // With no writer, a blocking open of this FIFO would hang the test.
    ASSERT_EQ(::mkfifo((dir / "TOWN1.SAV").c_str(), 0600), 0);
    EXPECT_TRUE(read_preview(dir.path(), "TOWN.ZZT").saved_games.empty());
}

// The `v` key in a session, with the game directory in QUORVEL_ZZT_DIR.
class PreviewKey : public ::testing::Test {
  protected:
    // Link 1 leads to the world TOWN and link 2 to a category. The body runs once bench is built,
    // so its directory can be named in the variable and written to.
    PreviewKey()
        : bench(testing::category_record("One"),
                testing::link_record("Town", 0, "TOWN") + testing::link_record("One", 0, "%c1")) {
        ::setenv("QUORVEL_ZZT_DIR", bench.dir.path().c_str(), 1);
        bench.dir.write("TOWN.ZZT", town_board().file({.name = "Town"}));
    }
    // Runs before bench is destroyed, so the variable is gone before the directory it names.
    ~PreviewKey() override { ::unsetenv("QUORVEL_ZZT_DIR"); }

    testing::CommandFixture bench;
};

TEST_F(PreviewKey, AnyOtherKeyReturnsWithNothingChanged) {
    // Category 0 with link 1 selected, the link to TOWN; both numbers are checked again after the
    // key.
    bench.show(0, 1);
    bench.keys.add("x");
    preview_link(bench.session());
    EXPECT_EQ(bench.display.last.at(24, 0), (console::Cell{219, 0x0E}));
    EXPECT_EQ(trimmed(bench.display.last.row_text(0).substr(61)), "Town");
    EXPECT_EQ(bench.state().selection, 1);
    EXPECT_EQ(bench.state().current_category, 0);
    // Playing a world writes rzp.bat, so its absence shows that nothing was launched.
    EXPECT_FALSE(bench.dir.exists("rzp.bat"));
}

TEST_F(PreviewKey, SpacePlaysTheWorld) {
    bench.show(0, 1);
    bench.keys.add(" ");
    // Playing ends the session instead of returning to the menu, and ending_kind reports how it
    // ended.
    EXPECT_EQ(testing::ending_kind([&] { preview_link(bench.session()); }),
              console::EndingKind::normal);
    // The address is padded with blanks to 40 characters, 4 for TOWN and 36 more; the second line
    // starts quorvel again after the game.
    EXPECT_EQ(bench.dir.read("rzp.bat"),
              "zzt.exe TOWN" + std::string(36, ' ') + "\r\nquorvel.bat\r\n");
}

TEST_F(PreviewKey, ACategoryLinkIsNotPreviewed) {
    bench.show(0, 2);
    preview_link(bench.session());  // reads no key: the script is empty
    // No screen was shown either, so the call returned before drawing anything.
    EXPECT_EQ(bench.display.shows, 0);
}

TEST_F(PreviewKey, AMissingWorldSaysSoInOneLineAndSpaceDoesNotPlay) {
    bench.dir.write("grec.dat", testing::link_record("Gone", 0, "GONE"));
    bench.show(0, 1);
    // Space is given on purpose: after a failure it counts as any other key.
    bench.keys.add(" ");
    preview_link(bench.session());
    const std::string line = bench.display.last.row_text(0);
    // rfind from position 0 tests that the line starts with this text; what follows is left open.
    EXPECT_EQ(line.rfind("GONE: no such world in " + bench.dir.path().string(), 0), 0U) << line;
    EXPECT_FALSE(bench.dir.exists("rzp.bat"));
}

// In the recently-played list `v` previews the selected link's world, and
// Space then launches it as Space in the list does, putting it first.
TEST_F(PreviewKey, InTheRecentlyPlayedListSpacePlaysAndPutsTheWorldFirst) {
    testing::TempDir state_dir;
    const std::string state_home = (state_dir.path() / "state").string();
    std::optional<state::RecentStore> store =
        state::RecentStore::for_directory(bench.dir.path(), state_home.c_str(), nullptr);
    ASSERT_TRUE(store);
    // The session holds a pointer, so store has to outlive the calls below.
    bench.session().recent = &*store;
    bench.dir.write("grec.dat", testing::link_record("Town", 0, "TOWN") +
                                    testing::link_record("Other", 0, "OTHER"));
    // Builds a list entry as a launch would leave it. The record numbers count from 1 in
    // grec.dat's order, Town 1 and Other 2, and name and address match the records there.
    const auto launched = [](std::int16_t record, std::string_view name, std::string_view address) {
        state::RecentLink link{.record = record, .link = {}};
        catalogue::set_field(link.link.name, name);
        link.link.category = 0;
        catalogue::set_field(link.link.address, address);
        return link;
    };
    // Town is saved second, so that its move to the front can be seen.
    store->save({launched(2, "Other", "OTHER"), launched(1, "Town", "TOWN")});
    bench.show(0, 1);
    show_recently_played(bench.session());
    // Selects the list's last entry, Town.
    move_last(bench.session());
    bench.keys.add(" ");
    EXPECT_EQ(testing::ending_kind([&] { preview_link(bench.session()); }),
              console::EndingKind::normal);
    EXPECT_EQ(trimmed(bench.display.last.row_text(0).substr(61)), "Town");
    EXPECT_EQ(bench.dir.read("rzp.bat"),
              "zzt.exe TOWN" + std::string(36, ' ') + "\r\nquorvel.bat\r\n");
    const std::vector<state::RecentLink> now = store->load();
    // Still two entries: the launch moved Town's entry and did not add another.
    ASSERT_EQ(now.size(), 2U);
    EXPECT_EQ(now[0].record, 1);
}

}  // namespace
}  // namespace quorvel::player
