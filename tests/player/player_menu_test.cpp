// The player's commands against a session over a temporary catalogue: its
// moving keys, its Back, the recently-played list, and the key table that
// runs them and writes their help.
#include "player/player_menu.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/records.hpp"
#include "commands/navigation.hpp"
#include "console/ending/ending.hpp"
#include "state/recent.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/command_fixture.hpp"
#include "support/ending.hpp"
#include "support/player_help.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::player {
namespace {

using testing::link_record;
using testing::listing;

using Command = void (*)(state::Session&);

const std::string kTwoCategories =
    testing::category_record("One") + testing::category_record("Two");

// Main lists Game (1) and Jump (2, a link to category 2); category 2 lists
// In Two (3), category 1 lists In One (5); record 4 is a deleted slot.
std::string links_with_jump() {
    return link_record("Game", 0, "TOWN.ZZT") + link_record("Jump", 0, "%c2") +
           link_record("In Two", 2, "T2.ZZT") + link_record("Gone", -1, "%c1") +
           link_record("In One", 1, "T1.ZZT");
}

// The player's further moving keys over a list of seven links.
TEST(PlayerMenu, PlayersMovesGoByTheWindowAndToEitherEnd) {
    std::string seven;
    for (int i = 1; i <= 7; ++i) {
        seven += link_record("L" + std::to_string(i), 0, "W");
    }
    struct Case {
        float selection;
        Command command;
        float selection_after;
    };
    const std::vector<Case> cases = {
        {1, page_down, 6}, {3, page_down, 7}, {7, page_down, 7},  {7, page_up, 2},
        {4, page_up, 1},   {1, page_up, 1},   {5, move_first, 1}, {2, move_last, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        testing::CommandFixture fixture("", seven);
        fixture.show(0, 0, c.selection);
        c.command(fixture.session());
        EXPECT_EQ(fixture.state().selection, c.selection_after);
    }
    // In an empty list they leave the selection at 1.
    for (const Command command : {page_down, page_up, move_first, move_last}) {
        testing::CommandFixture fixture("", "");
        fixture.show(0, 0, 1);
        command(fixture.session());
        EXPECT_EQ(fixture.state().selection, 1);
    }
}

// Back from category 2 to main, which was left at its second link: the
// player's menu comes back to it, the original menu to link 1; going in
// through a link starts at link 1 in both.
TEST(PlayerMenu, PlayersBackReturnsToTheLinkLeft) {
    for (const bool player : {false, true}) {
        SCOPED_TRACE(player ? "player" : "original");
        const Command use_link = player ? Command{player::use_link} : Command{commands::use_link};
        const Command go_back = player ? player::go_back : commands::go_back;
        testing::CommandFixture fixture(kTwoCategories, links_with_jump());
        fixture.show(0, 0, 2);
        use_link(fixture.session());
        EXPECT_EQ(fixture.state().current_category, 2);
        EXPECT_EQ(fixture.state().selection, 1);
        go_back(fixture.session());
        EXPECT_EQ(fixture.state().current_category, 0);
        EXPECT_EQ(fixture.state().selection, player ? 2 : 1);
        // And Back again shows category 2 at the link it was left on.
        go_back(fixture.session());
        EXPECT_EQ(fixture.state().current_category, 2);
        EXPECT_EQ(fixture.state().selection, 1);
    }
}

// A previous selection past the end of the list as it now is (another
// program deleted links meanwhile) becomes its last link.
TEST(PlayerMenu, PlayersBackFitsTheLinkLeftToTheListAsItNowIs) {
    testing::CommandFixture fixture(kTwoCategories, links_with_jump());
    fixture.show(0, 0, 2);
    use_link(fixture.session());
    fixture.dir.write("grec.dat", link_record("Game", 0, "TOWN.ZZT") + link_record("", -1, "") +
                                      link_record("In Two", 2, "T2.ZZT"));
    go_back(fixture.session());
    EXPECT_EQ(fixture.state().selection, 1);
    EXPECT_EQ(listing(fixture.state().view), "1: Game@1");
}

// A fixture with the player's menu and a recently-played list kept in a
// state directory of its own.
class RecentlyPlayed : public ::testing::Test {
  protected:
    RecentlyPlayed() : fixture(kTwoCategories, links()) {
        const std::string state_home = (state_dir.path() / "state").string();
        store = state::RecentStore::for_directory(fixture.dir.path(), state_home.c_str(), nullptr);
        fixture.session().recent = &*store;
    }

    // Main lists A (1), B (2) and C (3); record 4 is a deleted slot;
    // category 1 holds 101 links (5 to 105) and then Late (106), after its
    // hundredth.
    static std::string links() {
        std::string links = link_record("A", 0, "A.ZZT") + link_record("B", 0, "B.ZZT") +
                            link_record("C", 0, "C.ZZT") + link_record("D", -1, "D.ZZT");
        for (int i = 5; i <= 105; ++i) {
            links += link_record("In One", 1, "W");
        }
        return links + link_record("Late", 1, "LATE.ZZT");
    }

    static state::RecentLink launched(std::int16_t record, std::string_view name,
                                      std::int16_t category, std::string_view address) {
        state::RecentLink link{.record = record, .link = {}};
        catalogue::set_field(link.link.name, name);
        link.link.category = category;
        catalogue::set_field(link.link.address, address);
        return link;
    }

    testing::TempDir state_dir;
    testing::CommandFixture fixture;
    std::optional<state::RecentStore> store;
};

// Kept newest first: B; Late, which its category no longer lists; C as it
// was before another program renamed it; A; D, deleted since; and a record
// past the file's end. Only B and A are shown.
TEST_F(RecentlyPlayed, ShowsTheKeptLinksTheMenuStillListsAsLaunched) {
    store->save({launched(2, "B", 0, "B.ZZT"), launched(106, "Late", 1, "LATE.ZZT"),
                 launched(3, "Old C", 0, "C.ZZT"), launched(1, "A", 0, "A.ZZT"),
                 launched(4, "D", 0, "D.ZZT"), launched(200, "Far", 0, "FAR.ZZT")});
    fixture.show(0, 0, 3);
    show_recently_played(fixture.session());
    EXPECT_TRUE(fixture.state().recent_on_show);
    EXPECT_EQ(listing(fixture.state().view), "2: B@2, A@1");
    EXPECT_EQ(fixture.state().selection, 1);
    // Back leaves the list for main at the link it was on.
    go_back(fixture.session());
    EXPECT_FALSE(fixture.state().recent_on_show);
    EXPECT_EQ(fixture.state().current_category, 0);
    EXPECT_EQ(fixture.state().selection, 3);
    EXPECT_EQ(listing(fixture.state().view), "3: A@1, B@2, C@3");
}

TEST_F(RecentlyPlayed, SpaceLaunchesALinkAndPutsItFirst) {
    store->save({launched(2, "B", 0, "B.ZZT"), launched(1, "A", 0, "A.ZZT")});
    fixture.show(0, 0, 1);
    show_recently_played(fixture.session());
    move_last(fixture.session());
    EXPECT_EQ(testing::ending_kind([&] { use_link(fixture.session()); }),
              console::EndingKind::normal);
    EXPECT_EQ(fixture.dir.read("rzp.bat"),
              "zzt.exe A.ZZT" + std::string(35, ' ') + "\r\nquorvel.bat\r\n");
    const std::vector<state::RecentLink> now = store->load();
    ASSERT_EQ(now.size(), 2U);
    EXPECT_EQ(now[0].record, 1);
    EXPECT_EQ(now[1].record, 2);
}

// A link of the list renamed by another program after the list was shown
// is not launched: the list is shown again without it.
TEST_F(RecentlyPlayed, SpaceOnALinkChangedSinceShowsTheListAgain) {
    store->save({launched(2, "B", 0, "B.ZZT"), launched(1, "A", 0, "A.ZZT")});
    fixture.show(0, 0, 1);
    show_recently_played(fixture.session());
    std::string changed = links();
    changed.replace(catalogue::kLinkRecordSize, catalogue::kLinkRecordSize,
                    link_record("Theirs", 0, "B.ZZT"));
    fixture.dir.write("grec.dat", changed);
    use_link(fixture.session());
    EXPECT_FALSE(fixture.dir.exists("rzp.bat"));
    EXPECT_TRUE(fixture.state().recent_on_show);
    EXPECT_EQ(listing(fixture.state().view), "1: A@1");
}

// A world launched from a category goes first in the list; one launched
// from the original menu's Space is not kept.
TEST_F(RecentlyPlayed, ThePlayersSpaceKeepsTheLaunchedWorld) {
    fixture.show(0, 0, 2);
    EXPECT_EQ(testing::ending_kind([&] { use_link(fixture.session()); }),
              console::EndingKind::normal);
    const std::vector<state::RecentLink> now = store->load();
    ASSERT_EQ(now.size(), 1U);
    EXPECT_EQ(now[0].record, 2);
    EXPECT_EQ(testing::bytes_of(now[0].link), link_record("B", 0, "B.ZZT"));

    testing::CommandFixture original(kTwoCategories, links());
    original.session().recent = &*store;
    original.show(0, 0, 1);
    EXPECT_EQ(testing::ending_kind([&] { commands::use_link(original.session()); }),
              console::EndingKind::normal);
    EXPECT_EQ(store->load().size(), 1U);
}

// The help lines come from the table: a line for each row that names its
// keys, the text in a column of its own, a text's further lines under it.
TEST(PlayerMenu, HelpLinesComeFromTheKeyTable) {
    EXPECT_EQ(help_lines(), testing::kPlayerHelpLines);
}

// The menu's line under its title names the keys the command list does
// not, from their rows of the table.
TEST(PlayerMenu, TheMenuNoteNamesFindRecentAndHelp) {
    EXPECT_EQ(menu_note(), "/ to find, r for recently played, ? for help");
}

// Every key of the table runs its row's command and no other: no two rows
// share a key.
TEST(PlayerMenu, NoTwoRowsShareAKey) {
    const auto rows = keys();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            EXPECT_NE(rows[i].key, rows[j].key) << i << " and " << j;
        }
    }
}

// While the recently-played list is on show the keys that change the
// catalogue are taken and do nothing; elsewhere they are left to the
// original menu.
TEST(PlayerMenu, EditingKeysDoNothingInTheRecentlyPlayedList) {
    testing::CommandFixture fixture(kTwoCategories, links_with_jump());
    fixture.show(0, 0, 1);
    for (const char* key : {"1", "2", "5", "6", "7", "8"}) {
        EXPECT_FALSE(run_key(fixture.session(), key)) << key;
    }
    show_recently_played(fixture.session());
    for (const char* key : {"1", "2", "5", "6", "7", "8"}) {
        EXPECT_TRUE(run_key(fixture.session(), key)) << key;
    }
    EXPECT_FALSE(run_key(fixture.session(), "+"));
    EXPECT_EQ(fixture.dir.read("grec.dat"), links_with_jump());
}

}  // namespace
}  // namespace quorvel::player
