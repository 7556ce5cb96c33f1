// The player's menu (--player) on a real terminal under tmux, both with the
// screen on it and with standard output redirected to a file: the find, the
// moving keys, Back to the link left and the recently-played list, each
// ended by a launch or a delete whose file shows, byte for byte, where the
// menu stood. Also the original menu ignoring the player's keys, and, in
// both menus, a prompt whose link another program changed meanwhile.
#include <gtest/gtest.h>

#include <chrono>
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

    // A run started and past the banner, at the menu.
    std::unique_ptr<TmuxSession> start(const std::string& option) {
        std::filesystem::remove(dir.path() / kOutputFile);
        auto tmux = std::make_unique<TmuxSession>(dir.path(), command(option));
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
        "Vandrel Quorvel", "",          "Main Category", "", "Town of ZZT",
        "Town of ZZT",     "Deep Town", "Address: TOWN",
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

// Without the option none of the player's keys does anything: the walk
// ends in Classics at its first link.
TEST_P(Player, TheOriginalMenuIgnoresThePlayersKeys) {
    const Walk walk = {
        .label = "Original",
        .keys = {"Space", "/", "=dung", "Down", "NPage", "End", "Up", "Home", "M", "r", "Space"},
        .launched = "TOWN"};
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

INSTANTIATE_TEST_SUITE_P(Output, Player, both_outputs(),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace quorvel::testing
