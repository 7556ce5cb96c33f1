// The navigation commands against a session over a temporary catalogue and
// scripted keys, looking at what the menu cannot show directly: the current
// and previous category, the selection, whether the view was rebuilt, the
// link buffer, and that a selection on no listed link reads nothing.
#include "commands/navigation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/records.hpp"
#include "console/ending/ending.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/command_fixture.hpp"
#include "support/ending.hpp"
#include "support/fake_devices.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::commands {
namespace {

using testing::bytes_of;
using testing::category_record;
using testing::kSentinelLink;
using testing::link_record;
using testing::listing;

using Command = void (*)(state::Session&);

const std::string kTwoCategories = category_record("One") + category_record("Two");

// Main lists Game (1) and Jump (2, the address under test); category 2
// lists In Two (3), category 1 lists In One (5); record 4 is a deleted slot.
std::string links_with_jump(std::string_view jump_address) {
    return link_record("Game", 0, "TOWN.ZZT") + link_record("Jump", 0, jump_address) +
           link_record("In Two", 2, "T2.ZZT") + link_record("Gone", -1, "%c1") +
           link_record("In One", 1, "T1.ZZT");
}

TEST(NavigationCommands, ChangingCategorySetsSelectionViewAndLinkBuffer) {
    const std::string kMain = "2: Game@1, Jump@2";
    const std::string kStaleMain = "2: Game@1, Jump@2 (not rebuilt)";
    struct Case {
        std::string label;
        std::string jump_address;
        float current, previous, selection;  // before the command
        Command command;
        float current_after, previous_after, selection_after;
        std::string listing_after;
        std::string link_buffer_after;
    };
    const std::vector<Case> cases = {
        {"MainFromCategoryTwo", "%c2", 2, 1, 1, go_main, 0, 2, 1, kMain, kSentinelLink},
        {"MainWhileOnMainForgetsTheOneBefore", "%c2", 0, 2, 2, go_main, 0, 0, 1, kMain,
         kSentinelLink},
        {"BackExchangesTheTwo", "%c2", 1, 2, 1, go_back, 2, 1, 1, "1: In Two@3", kSentinelLink},
        {"BackAtStartShowsMainAgain", "%c2", 0, 0, 2, go_back, 0, 0, 1, kMain, kSentinelLink},
        {"CategoryLink", "%c2", 0, 1, 2, use_link, 2, 0, 1, "1: In Two@3",
         link_record("Jump", 0, "%c2")},
        {"CategoryLinkWithLettersLeadsToMain", "%cxyz", 0, 1, 2, use_link, 0, 0, 1, kMain,
         link_record("Jump", 0, "%cxyz")},
        // 1.5 matches no 16-bit category field, so nothing is listed.
        {"FractionalTargetListsNothing", "%c1.5", 0, 1, 2, use_link, 1.5f, 0, 1,
         "0:", link_record("Jump", 0, "%c1.5")},
        {"TargetPastTheCountDoesNothing", "%c3", 0, 1, 2, use_link, 0, 1, 2, kStaleMain,
         link_record("Jump", 0, "%c3")},
        {"NegativeTargetDoesNothing", "%c-1", 0, 1, 2, use_link, 0, 1, 2, kStaleMain,
         link_record("Jump", 0, "%c-1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing::CommandFixture fixture(kTwoCategories, links_with_jump(c.jump_address));
        fixture.show(c.current, c.previous, c.selection);
        c.command(fixture.session());
        const state::ProgramState& state = fixture.state();
        EXPECT_EQ(state.current_category, c.current_after);
        EXPECT_EQ(state.previous_category, c.previous_after);
        EXPECT_EQ(state.selection, c.selection_after);
        EXPECT_EQ(listing(state.view), c.listing_after);
        EXPECT_EQ(bytes_of(state.link_buffer), c.link_buffer_after);
        EXPECT_EQ(fixture.dir.read("grec.dat"), links_with_jump(c.jump_address));
        EXPECT_FALSE(fixture.dir.exists("rzp.bat"));
    }
}

TEST(NavigationCommands, MovesStayWithinTheListAndTouchNothingElse) {
    struct Case {
        float current;
        float selection;
        std::string keys;  // "+" moves down, "-" up
        float selection_after;
    };
    // Main lists Game and Jump; category 2 lists one link, category 1 one.
    const std::vector<Case> cases = {
        {0, 1, "+++", 2}, {0, 2, "-+-", 1}, {0, 1, "---", 1}, {2, 1, "+", 1}, {2, 1, "-", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        testing::CommandFixture fixture(kTwoCategories, links_with_jump("%c2"));
        fixture.show(c.current, 1, c.selection);
        const std::string stale = listing(fixture.state().view);
        for (const char key : c.keys) {
            (key == '+' ? move_down : move_up)(fixture.session());
        }
        EXPECT_EQ(fixture.state().selection, c.selection_after);
        EXPECT_EQ(fixture.state().current_category, c.current);
        EXPECT_EQ(fixture.state().previous_category, 1);
        EXPECT_EQ(listing(fixture.state().view), stale);
    }
}

// Main lists A (a link to category 1) and B; record 3 belongs to category 1
// and must not be reached from main's position 3.
TEST(NavigationCommands, UseLinkOnNoListedLinkReadsAndChangesNothing) {
    const std::string links =
        link_record("A", 0, "%c1") + link_record("B", 0, "B.ZZT") + link_record("C", 1, "C.ZZT");
    struct Case {
        std::string label;
        float current;
        float selection;
    };
    const std::vector<Case> cases = {
        {"EmptyCategory", 2, 1},
        {"OnePastTheEnd", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing::CommandFixture fixture(kTwoCategories, links);
        fixture.show(c.current, 1, c.selection);
        const std::string stale = listing(fixture.state().view);
        const std::int64_t next = fixture.catalogue().next_link_record();
        use_link(fixture.session());
        EXPECT_EQ(bytes_of(fixture.state().link_buffer), kSentinelLink);
        EXPECT_EQ(fixture.catalogue().next_link_record(), next);
        EXPECT_EQ(fixture.state().current_category, c.current);
        EXPECT_EQ(fixture.state().previous_category, 1);
        EXPECT_EQ(fixture.state().selection, c.selection);
        EXPECT_EQ(listing(fixture.state().view), stale);
        EXPECT_EQ(fixture.dir.read("grec.dat"), links);
        EXPECT_FALSE(fixture.dir.exists("rzp.bat"));
    }
}

TEST(NavigationCommands, ALinkReusedSinceTheViewWasBuiltIsNotUsed) {
    // The view lists Game@1; another program deletes it and puts a link of
    // its own into the slot. Space neither launches nor follows it.
    for (const std::string& record_one :
         {link_record("Theirs", 0, "THEIRS.ZZT"), link_record("Theirs", 0, "%c2")}) {
        testing::CommandFixture fixture(kTwoCategories, links_with_jump("%c2"));
        fixture.show(0, 2, 1);
        const std::string changed = record_one + link_record("Jump", 0, "%c2");
        fixture.dir.write("grec.dat", changed);
        use_link(fixture.session());
        EXPECT_EQ(fixture.state().current_category, 0);
        EXPECT_EQ(fixture.state().previous_category, 2);
        EXPECT_EQ(fixture.state().selection, 1);
        EXPECT_EQ(listing(fixture.state().view), "2: Theirs@1, Jump@2");
        EXPECT_FALSE(fixture.dir.exists("rzp.bat"));
        EXPECT_EQ(fixture.dir.read("grec.dat"), changed);
    }
}

TEST(NavigationCommands, GameLinkEndsTheProgramWithTheCategoryStillOnShow) {
    testing::CommandFixture fixture(kTwoCategories, links_with_jump("%c2"));
    fixture.show(0, 2, 1);
    EXPECT_EQ(testing::ending_kind([&] { use_link(fixture.session()); }),
              console::EndingKind::normal);
    EXPECT_EQ(fixture.state().current_category, 0);
    EXPECT_EQ(fixture.state().previous_category, 2);
    EXPECT_EQ(bytes_of(fixture.state().link_buffer), link_record("Game", 0, "TOWN.ZZT"));
    EXPECT_EQ(fixture.dir.read("rzp.bat"),
              "zzt.exe TOWN.ZZT" + std::string(32, ' ') + "\r\nquorvel.bat\r\n");
}

}  // namespace
}  // namespace quorvel::commands
