// The player's commands against a session over a temporary catalogue: its
// moving keys, its Back, the recently-played list, and the key table that
// runs them and writes their help.
#include "player/player_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/records.hpp"
#include "commands/navigation.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/command_bench.hpp"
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
        testing::CommandBench bench("", seven);
        bench.session().menu = state::MenuKind::player;
        bench.show(0, 0, c.selection);
        c.command(bench.session());
        EXPECT_EQ(bench.state().selection, c.selection_after);
    }
    // In an empty list they leave the selection at 1.
    for (const Command command : {page_down, page_up, move_first, move_last}) {
        testing::CommandBench bench("", "");
        bench.show(0, 0, 1);
        command(bench.session());
        EXPECT_EQ(bench.state().selection, 1);
    }
}

// Back from category 2 to main, which was left at its second link: the
// player's menu comes back to it, the original menu to link 1; going in
// through a link starts at link 1 in both.
TEST(PlayerMenu, PlayersBackReturnsToTheLinkLeft) {
    for (const state::MenuKind menu : {state::MenuKind::original, state::MenuKind::player}) {
        const bool player = menu == state::MenuKind::player;
        SCOPED_TRACE(player ? "player" : "original");
        const Command use_link = player ? Command{player::use_link} : Command{commands::use_link};
        const Command go_back = player ? player::go_back : commands::go_back;
        testing::CommandBench bench(kTwoCategories, links_with_jump());
        bench.session().menu = menu;
        bench.show(0, 0, 2);
        use_link(bench.session());
        EXPECT_EQ(bench.state().current_category, 2);
        EXPECT_EQ(bench.state().selection, 1);
        go_back(bench.session());
        EXPECT_EQ(bench.state().current_category, 0);
        EXPECT_EQ(bench.state().selection, player ? 2 : 1);
        // And Back again shows category 2 at the link it was left on.
        go_back(bench.session());
        EXPECT_EQ(bench.state().current_category, 2);
        EXPECT_EQ(bench.state().selection, 1);
    }
}

// A previous selection past the end of the list as it now is (another
// program deleted links meanwhile) becomes its last link.
TEST(PlayerMenu, PlayersBackFitsTheLinkLeftToTheListAsItNowIs) {
    testing::CommandBench bench(kTwoCategories, links_with_jump());
    bench.session().menu = state::MenuKind::player;
    bench.show(0, 0, 2);
    use_link(bench.session());
    bench.dir.write("grec.dat", link_record("Game", 0, "TOWN.ZZT") + link_record("", -1, "") +
                                    link_record("In Two", 2, "T2.ZZT"));
    go_back(bench.session());
    EXPECT_EQ(bench.state().selection, 1);
    EXPECT_EQ(listing(bench.state().view), "1: Game@1");
}

}  // namespace
}  // namespace quorvel::player
