// The player's menu (--player) on a real terminal under tmux, both with the
// screen on it and with standard output redirected to a file: the find, the
// moving keys, Back to the link left and the recently-played list, each
// ended by a launch or a delete whose file shows, byte for byte, where the
// menu stood. Also the original menu ignoring the player's keys, and, in
// both menus, a prompt whose link another program changed meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/both_outputs.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux.hpp"
#include "support/transcript.hpp"
#include "support/world_boards.hpp"

namespace quorvel::testing {
namespace {

// Main (0) links to Classics (1) and Arcade (2). Classics lists seven
// links, the last a "More ..." link to Classics (2) (3), which lists one.
const std::string kCategories =
    category_record("Classics") + category_record("Arcade") + category_record("Classics (2)");
const std::vector<std::string> kLinks = {
    link_record("Classics", 0, "%c1"),     link_record("Arcade", 0, "%c2"),
    link_record("Town of ZZT", 1, "TOWN"), link_record("Caves", 1, "CAVES"),
    link_record("Lava", 1, "LAVA"),        link_record("Ice", 1, "ICE"),
    link_record("Forest", 1, "FOREST"),    link_record("Swamp", 1, "SWAMP"),
    link_record("More ...", 1, "%c3"),     link_record("Town of ZZT", 2, "ARCADE/TOWN"),
    link_record("Dungeon", 2, "DUNG"),     link_record("Deep Town", 3, "DEEP"),
};

std::string all_links() {
    std::string bytes;
    for (const std::string& link : kLinks) {
        bytes += link;
    }
    return bytes;
}

// The link file with record `record` (1-based) deleted.
std::string links_without(std::size_t record) {
    std::string bytes = all_links();
    bytes[(record - 1) * kLinkBytes + kCategoryOffset] = '\xFF';
    bytes[(record - 1) * kLinkBytes + kCategoryOffset + 1] = '\xFF';
    return bytes;
}

// A key as tmux names it ("Enter", "Down", "/"), literal text after "=", or
// a bracketed paste of the text after "paste:".
using Keys = std::vector<std::string>;

struct Walk {
    std::string label;
    Keys keys;
    std::string launched = {};     // the address launched, or ...
    std::string links_after = {};  // ... the link file after a delete and Exit
};

class Player : public ::testing::TestWithParam<OutputCase> {
  protected:
    void SetUp() override {
        if (!tmux_available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
        dir.write("categ.dat", kCategories);
        dir.write("grec.dat", all_links());
    }

    std::string command(const std::string& option) const {
        std::string run = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 XDG_STATE_HOME='" +
                          (state.path() / "state").string() + "' '" + program_path() + "' " +
                          option;
        return with_output(run, GetParam().output);
    }

    bool wait_for(TmuxSession& tmux, const std::string& text) {
        return wait_for_output(tmux, GetParam().output, dir, text);
    }

    static void send(TmuxSession& tmux, const Keys& keys) {
        for (const std::string& key : keys) {
            constexpr std::string_view kPaste = "paste:";
            if (key.starts_with("=")) {
                tmux.send_text(key.substr(1));
            } else if (key.starts_with(kPaste)) {
                tmux.send_bracketed(key.substr(kPaste.size()));
            } else {
                tmux.send_keys({key});
            }
            // Esc with a key within the key wait (a second) is Alt with
            // that key in the find.
            if (key == "Escape") {
                std::this_thread::sleep_for(std::chrono::milliseconds(1100));
            }
        }
    }

    // One run: past the banner, `keys`, then the run's end (a launch, or
    // the "4" among the keys); its exit status.
    int run(const std::string& option, const Keys& keys) {
        const std::unique_ptr<TmuxSession> tmux = start(option);
        send(*tmux, keys);
        return tmux->wait_for_exit();
    }

    // A run started and past the banner, at the menu, on a terminal of
    // `rows` lines.
    std::unique_ptr<TmuxSession> start(const std::string& option, int rows = 25) {
        std::filesystem::remove(dir.path() / kOutputFile);
        auto tmux = std::make_unique<TmuxSession>(dir.path(), command(option), 80, rows);
        EXPECT_TRUE(wait_for(*tmux, "A catalogue and launcher for ZZT worlds"));
        tmux->send_keys({"x"});
        EXPECT_TRUE(wait_for(*tmux, "+ and - to move"));
        return tmux;
    }

    // Each walk from the same catalogue, in a run of its own.
    void walk_all(const std::vector<Walk>& walks) {
        for (const Walk& walk : walks) {
            SCOPED_TRACE(walk.label);
            dir.write("grec.dat", all_links());
            dir.write("rzp.bat", "");
            EXPECT_EQ(run("--player", walk.keys), 0);
            expect_outcome(walk);
        }
    }

    void expect_outcome(const Walk& walk) const {
        if (!walk.launched.empty()) {
            EXPECT_EQ(dir.read("rzp.bat"), armed(walk.launched));
            EXPECT_EQ(dir.read("grec.dat"), all_links());
        } else {
            EXPECT_EQ(dir.read("rzp.bat"), "");
            EXPECT_EQ(dir.read("grec.dat"), walk.links_after);
        }
        EXPECT_EQ(dir.read("categ.dat"), kCategories);
    }

    TempDir dir;
    TempDir state;
};

TEST_P(Player, TheFindUsesTheMatchAsSpaceUsesALink) {
    const std::vector<Walk> walks = {
        {.label = "ByName", .keys = {"/", "=dung", "Enter"}, .launched = "DUNG"},
        // Names that start with the text come first: "Town of ZZT" twice,
        // then "Deep Town"; Down and PgDn move among them.
        {.label = "TheSecondOfTwoNames",
         .keys = {"/", "=TOWN", "Down", "Enter"},
         .launched = "ARCADE/TOWN"},
        {.label = "ANameThatHoldsTheText",
         .keys = {"/", "=town", "NPage", "Enter"},
         .launched = "DEEP"},
        {.label = "UpAndPgUpStopAtTheFirst",
         .keys = {"/", "=town", "Down", "Up", "PPage", "Enter"},
         .launched = "TOWN"},
        {.label = "ByAddress", .keys = {"/", "=arcade/", "Enter"}, .launched = "ARCADE/TOWN"},
        // In the category the third "More ..." link leads to.
        {.label = "AcrossChainedCategories", .keys = {"/", "=deep", "Enter"}, .launched = "DEEP"},
        // + - and Space are text in the find: "+" finds nothing, and
        // Backspace takes it back.
        {.label = "MovingKeysAreText",
         .keys = {"/", "=la+", "BSpace", "Enter"},
         .launched = "LAVA"},
        // Enter on a category link shows its category (Arcade's first link
        // is then launched by Space) ...
        {.label = "EnterOnACategoryLink",
         .keys = {"/", "=arc", "Enter", "Space"},
         .launched = "ARCADE/TOWN"},
        // ... and Back then returns where the find began, Arcade selected.
        {.label = "BackAfterACategoryLink",
         .keys = {"Down", "/", "=more", "Enter", "3", "6", "4"},
         .links_after = links_without(2)},
        // No match: Enter does nothing; Esc leaves the find with Arcade
        // still selected, which 6 deletes.
        {.label = "NoMatch",
         .keys = {"Down", "/", "=zebra", "Enter", "Escape", "6", "4"},
         .links_after = links_without(2)},
        {.label = "EscLeavesAllAsItWas",
         .keys = {"Down", "/", "=dung", "Escape", "6", "4"},
         .links_after = links_without(2)},
        {.label = "CtrlCLeavesAllAsItWas",
         .keys = {"Down", "/", "=cav", "C-c", "6", "4"},
         .links_after = links_without(2)},
        // A found world in a category shown, then Esc: still there.
        {.label = "EscInACategory",
         .keys = {"Space", "Down", "/", "=ice", "Escape", "Space"},
         .launched = "CAVES"},
        // A paste at the menu starts a find with its text, its line end
        // dropped: the 6 in it deletes nothing, and as "6 dung" matches no
        // link Enter does nothing either.
        {.label = "APasteStartsAFind",
         .keys = {"paste:6 dung\r", "Enter", "Escape", "4"},
         .links_after = all_links()},
        {.label = "APasteFindsItsLink", .keys = {"paste:dung\r", "Enter"}, .launched = "DUNG"},
        // Pasted into the find, it is typed there.
        {.label = "APasteInTheFind",
         .keys = {"/", "=sw", "paste:amp\n", "Enter"},
         .launched = "SWAMP"},
    };
    walk_all(walks);
}

TEST_P(Player, MovingKeysAndBackKeepThePlace) {
    // Space shows Classics, whose links are Town of ZZT to More ...
    const std::vector<Walk> walks = {
        {.label = "Down", .keys = {"Space", "Down", "Down", "Space"}, .launched = "LAVA"},
        {.label = "Up", .keys = {"Space", "Down", "Down", "Up", "Space"}, .launched = "CAVES"},
        {.label = "PgDn", .keys = {"Space", "NPage", "Space"}, .launched = "SWAMP"},
        {.label = "PgDnAtTheEnd",
         .keys = {"Space", "NPage", "NPage", "Up", "Space"},
         .launched = "SWAMP"},
        {.label = "PgUp", .keys = {"Space", "End", "PPage", "Space"}, .launched = "CAVES"},
        {.label = "EndAndHome", .keys = {"Space", "End", "Home", "Space"}, .launched = "TOWN"},
        {.label = "End", .keys = {"Space", "End", "Up", "Space"}, .launched = "SWAMP"},
        // M is m: the main category, its first link (Classics) deleted.
        {.label = "CapitalM", .keys = {"Space", "M", "6", "4"}, .links_after = links_without(1)},
        // Back comes back to Swamp, where Classics was left.
        {.label = "BackKeepsThePlace",
         .keys = {"Space", "End", "Up", "Space", "3", "Home", "Space", "3", "Space"},
         .launched = "SWAMP"},
        // Into Arcade through a link: its first link.
        {.label = "ALinkStartsAtTheFirst",
         .keys = {"Down", "Space", "Space"},
         .launched = "ARCADE/TOWN"},
    };
    walk_all(walks);
}

// The find's screen: the matches in the window, best first, the selected
// one's address under them, the text and the count on the prompt row.
TEST_P(Player, TheFindShowsItsMatchesAndTheirCount) {
    const std::unique_ptr<TmuxSession> tmux = start("--player");
    send(*tmux, {"/", "=town"});
    const std::string find_row = "Find :town" + std::string(38, ' ') + "3 matches";
    ASSERT_TRUE(wait_for(*tmux, find_row));
    const std::vector<std::string> rows = {
        "Vandrel Quorvel", "",          "Main Category",           "", "Town of ZZT",
        "Town of ZZT",     "Deep Town", "Classics  Address: TOWN",
    };
    if (GetParam().output == Output::terminal) {
        const std::vector<std::string> screen = tmux->screen();
        EXPECT_EQ(std::vector<std::string>(screen.begin(), screen.begin() + 8), rows);
        EXPECT_EQ(screen[20], find_row);
    } else {
        std::string pass;
        for (const std::string& row : rows) {
            pass +=
                (row.starts_with("Town") || row.starts_with("Deep") ? blank_filled(row, kNameWidth)
                                                                    : row) +
                "\r\n";
        }
        const std::string out = dir.read(kOutputFile);
        EXPECT_NE(out.find(pass + kCommands + find_row), std::string::npos) << out;
    }
    send(*tmux, {"Escape", "4"});
    EXPECT_EQ(tmux->wait_for_exit(), 0);
}

// ? and F1 show the help screen; the key that leaves it does nothing
// else, and the menu is where it was.
TEST_P(Player, TheHelpScreenReturnsToTheSamePlace) {
    const std::vector<Walk> walks = {
        {.label = "Question", .keys = {"Space", "Down", "?", "x", "Space"}, .launched = "CAVES"},
        // Down at the help screen only leaves it: Caves is still selected.
        {.label = "F1", .keys = {"Space", "Down", "F1", "Down", "Space"}, .launched = "CAVES"},
        // The recently-played list is still on show after the help: the 3
        // that leaves the help is no Back, so the 6 deletes nothing there.
        {.label = "InTheRecentList", .keys = {"r", "?", "3", "6", "4"}, .links_after = all_links()},
    };
    walk_all(walks);
}

// The help screen itself, on a terminal of 24 lines: its first and last
// rows, with the row after them empty for the cursor.
TEST_P(Player, TheHelpScreenFitsTwentyFourLines) {
    std::filesystem::remove(dir.path() / kOutputFile);
    TmuxSession tmux(dir.path(), command("--player"), 80, 24);
    ASSERT_TRUE(wait_for(tmux, "A catalogue and launcher for ZZT worlds"));
    tmux.send_keys({"x"});
    ASSERT_TRUE(wait_for(tmux, "+ and - to move"));
    tmux.send_keys({"?"});
    ASSERT_TRUE(wait_for(tmux, "leaves the command with nothing written"));
    if (GetParam().output == Output::terminal) {
        const std::vector<std::string> rows = tmux.screen();
        ASSERT_EQ(rows.size(), 24u);
        EXPECT_EQ(rows[0], "Every key of the menu; any key returns to it.");
        EXPECT_EQ(rows[1],
                  "1. Rename Category         5. New Link                Space to use link");
        EXPECT_EQ(rows[17], "?, F1           a screen of every key; any key returns to the menu");
        EXPECT_EQ(rows[22], "leaves the command with nothing written");
        EXPECT_EQ(rows[23], "");
    }
    tmux.send_keys({"x"});
    if (GetParam().output == Output::terminal) {
        ASSERT_TRUE(tmux.wait_for_text("Main Category"));
        EXPECT_EQ(tmux.screen()[1], "/ to find, r for recently played, ? for help");
    }
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
}

// Esc in a prompt's empty field leaves the command with nothing written;
// on typed text it erases the text, and the prompt goes on. What follows
// a leaving Esc is a menu key again: the 6 deletes the selected link.
TEST_P(Player, EscInAnEmptyFieldLeavesTheCommand) {
    const std::vector<Walk> walks = {
        {.label = "NewLinkName",
         .keys = {"5", "Escape", "6", "4"},
         .links_after = links_without(1)},
        {.label = "NewLinkAddress",
         .keys = {"5", "=Half", "Enter", "Escape", "4"},
         .links_after = all_links()},
        {.label = "NewLinkAfterErasing",
         .keys = {"5", "=Half", "Escape", "Escape", "4"},
         .links_after = all_links()},
        {.label = "RenameLink", .keys = {"2", "Escape", "4"}, .links_after = all_links()},
        {.label = "ChangeAddress", .keys = {"8", "Escape", "4"}, .links_after = all_links()},
        {.label = "NewCategory", .keys = {"7", "Escape", "4"}, .links_after = all_links()},
        {.label = "RenameCategory",
         .keys = {"Space", "1", "Escape", "4"},
         .links_after = all_links()},
        // Esc on typed text erases it: the name typed after it is stored.
        {.label = "EscErasesTypedText",
         .keys = {"5", "=Half", "Escape", "=Whole", "Enter", "=ADDR", "Enter", "4"},
         .links_after = all_links() + link_record("Whole", 0, "ADDR")},
    };
    walk_all(walks);
}

// Without the option none of the player's keys does anything: the walk
// ends in Classics at its first link.
TEST_P(Player, TheOriginalMenuIgnoresThePlayersKeys) {
    const Walk walk = {.label = "Original",
                       .keys = {"Space", "/", "=dung", "Down", "NPage", "End", "Up", "Home", "M",
                                "r", "?", "F1", "Space"},
                       .launched = "TOWN"};
    EXPECT_EQ(run("", walk.keys), 0);
    expect_outcome(walk);
}

// Without the option Esc only erases, even in an empty field: the prompt
// stays, and what is typed after it is the link's name.
TEST_P(Player, TheOriginalMenusEscOnlyErases) {
    const Walk walk = {.label = "Original",
                       .keys = {"5", "Escape", "=Mine", "Enter", "=MINE", "Enter", "4"},
                       .links_after = all_links() + link_record("Mine", 0, "MINE")};
    EXPECT_EQ(run("", walk.keys), 0);
    expect_outcome(walk);
}

// Two launches, then another program deletes Caves; the list shows only
// Lava, and Space launches it. Back leaves the list for the category under
// it.
TEST_P(Player, RecentlyPlayedListsTheLaunchesThatStillHold) {
    EXPECT_EQ(run("--player", {"Space", "Down", "Space"}), 0);
    EXPECT_EQ(dir.read("rzp.bat"), armed("CAVES"));
    EXPECT_EQ(run("--player", {"/", "=lava", "Enter"}), 0);
    EXPECT_EQ(dir.read("rzp.bat"), armed("LAVA"));
    // A plain run, redirected, deletes Caves (record 4).
    const ProcessResult deleting = run_in(dir, "x +6 4");
    ASSERT_TRUE(deleting.exited);
    // Space on category 1's second link after the delete; nothing launched.
    ASSERT_EQ(dir.read("grec.dat"), links_without(4));
    dir.write("rzp.bat", "");

    const std::unique_ptr<TmuxSession> session = start("--player");
    TmuxSession& tmux = *session;
    tmux.send_keys({"r"});
    ASSERT_TRUE(wait_for(tmux, "Recently played"));
    if (GetParam().output == Output::terminal) {
        ASSERT_TRUE(tmux.wait_for_text("Address: LAVA"));
        const std::vector<std::string> rows = tmux.screen();
        EXPECT_EQ(rows[2], "Recently played");
        EXPECT_EQ(rows[4], "Lava");
        EXPECT_EQ(rows[5], "Address: LAVA");
    }
    // The editing commands do nothing here: 6 deletes nothing.
    tmux.send_keys({"6", "Space"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(dir.read("rzp.bat"), armed("LAVA"));
    EXPECT_EQ(dir.read("grec.dat"), links_without(4));

    // Back from the list: the main category at its first link again.
    dir.write("rzp.bat", "");
    EXPECT_EQ(run("--player", {"r", "3", "6", "4"}), 0);
    std::string both_gone = links_without(4);
    both_gone[kCategoryOffset] = '\xFF';
    both_gone[kCategoryOffset + 1] = '\xFF';
    EXPECT_EQ(dir.read("grec.dat"), both_gone);
}

// In either menu: another program deletes the selected link (Classics,
// record 1) and adds its own, which takes the freed record. Rename Link
// still asks and reads its answer, whose "6" and Enter must not run as
// commands, says why nothing was written and waits for a key ("6" again).
TEST_P(Player, ARenameOfALinkChangedMeanwhileReadsItsAnswerAndWritesNothing) {
    for (const std::string option : {"", "--player"}) {
        SCOPED_TRACE(option.empty() ? "original" : "player");
        dir.write("grec.dat", all_links());
        const std::unique_ptr<TmuxSession> tmux = start(option);
        const ProcessResult other = run_in(dir, "x65Theirs\rTHEIRS\r4");
        ASSERT_TRUE(other.exited);
        send(*tmux, {"2", "=Level 6", "Enter"});
        EXPECT_TRUE(
            wait_for(*tmux, "This link was changed by another program; nothing was written"));
        send(*tmux, {"6", "4"});
        EXPECT_EQ(tmux->wait_for_exit(), 0);
        std::string reused = all_links();
        reused.replace(0, kLinkBytes, link_record("Theirs", 0, "THEIRS"));
        EXPECT_EQ(dir.read("grec.dat"), reused);
        EXPECT_EQ(dir.read("rzp.bat"), "");
    }
}

// `v` on the Town link in Classics: on the terminal the world's title board
// is drawn from its file, read back character by character (its text, its
// wall on line 25) with the panel beside it, and another key returns to
// the menu; with the output redirected one line says the preview needs
// the screen. Nothing is launched either way.
TEST_P(Player, VShowsTheWorldsTitleBoardAndAnotherKeyReturns) {
    TitleBoardFile board;
    board.tile(30, 12, 4, 0x1F).stat({.x = 30, .y = 12, .cycle = 1});
    const std::string welcome = "WELCOME";
    for (std::size_t i = 0; i < welcome.size(); ++i) {
        board.tile(static_cast<int>(10 + i), 3, 47, static_cast<std::uint8_t>(welcome[i]));
    }
    for (int x = 1; x <= 60; ++x) {
        board.tile(x, 25, 21, 0x0E);
    }
    dir.write("TOWN.ZZT", board.file({.name = "Town of Tests", .later_boards = 2}));
    const std::unique_ptr<TmuxSession> tmux = start("--player");
    send(*tmux, {"Space", "v"});
    if (GetParam().output == Output::terminal) {
        ASSERT_TRUE(wait_for(*tmux, "Other keys: back"));
        const std::vector<std::string> screen = tmux->screen();
        ASSERT_EQ(screen.size(), 25U);
        EXPECT_EQ(screen[0].substr(0, 61 + 13), std::string(61, ' ') + "Town of Tests");
        EXPECT_NE(screen[2].find(std::string(9, ' ') + "WELCOME"), std::string::npos) << screen[2];
        std::string wall;
        for (int i = 0; i < 60; ++i) {
            wall += "\xE2\x96\x88";  // U+2588, the full block of character 219
        }
        EXPECT_EQ(screen[24].substr(0, wall.size()), wall);
        EXPECT_NE(screen[4].find("3 boards"), std::string::npos) << screen[4];
        send(*tmux, {"x"});
    } else {
        EXPECT_TRUE(wait_for(*tmux,
                             "The preview of a world needs the screen; standard output is "
                             "redirected."));
    }
    EXPECT_TRUE(wait_for(*tmux, "Address: TOWN"));
    send(*tmux, {"4"});
    EXPECT_EQ(tmux->wait_for_exit(), 0);
    EXPECT_EQ(dir.read("rzp.bat"), "");
}

// On a terminal of 24 lines the preview leaves out the board's last line
// (its wall), and the panel's keys take the last two lines there is.
TEST_P(Player, ThePreviewOnTwentyFourLinesKeepsThePanelsKeys) {
    if (GetParam().output == Output::file) {
        GTEST_SKIP() << "the preview needs the screen";
    }
    TitleBoardFile board;
    board.tile(30, 12, 4, 0x1F).stat({.x = 30, .y = 12, .cycle = 1});
    for (int x = 1; x <= 60; ++x) {
        board.tile(x, 25, 21, 0x0E);
    }
    dir.write("TOWN.ZZT", board.file({.name = "Town of Tests", .later_boards = 0}));
    const std::unique_ptr<TmuxSession> tmux = start("--player", 24);
    send(*tmux, {"Space", "v"});
    ASSERT_TRUE(wait_for(*tmux, "Other keys: back"));
    const std::vector<std::string> screen = tmux->screen();
    ASSERT_EQ(screen.size(), 24U);
    EXPECT_NE(screen[23].find("Other keys: back"), std::string::npos) << screen[23];
    EXPECT_EQ(screen[23].find("\xE2\x96\x88"), std::string::npos) << screen[23];
    send(*tmux, {"x"});
    EXPECT_TRUE(wait_for(*tmux, "Address: TOWN"));
    send(*tmux, {"4"});
    EXPECT_EQ(tmux->wait_for_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Output, Player, both_outputs(),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace quorvel::testing
