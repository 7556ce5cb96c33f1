// The find's loop driven by scripted keys over a small catalogue: what
// Enter does with the selected match, that Esc leaves everything as it
// was, the moving keys among the matches, and the find's row.
#include "player/find.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/ending/ending.hpp"
#include "console/keys/keys.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/command_fixture.hpp"
#include "support/ending.hpp"

namespace quorvel::player {
namespace {

using testing::category_record;
using testing::link_record;
using testing::listing;

const std::string kCategories = category_record("One") + category_record("Two");
// Main lists To One and To Two; category 1 lists Alpha (a world), category
// 2 lists Beta (a link back to category 1).
const std::string kLinks = link_record("To One", 0, "%c1") + link_record("To Two", 0, "%c2") +
                           link_record("Alpha", 1, "A.ZZT") + link_record("Beta", 2, "%c1");

const console::Key kEnter = console::ordinary_key(console::code::kEnter);
const console::Key kEsc = console::ordinary_key(console::code::kEsc);
const console::Key kDown = console::extended_key(console::Scan::down);
const console::Key kUp = console::extended_key(console::Scan::up);

// Main on show in the player's menu, `previous` before it and `selection`
// selected, and the keys of a find: `text` typed, then `keys`.
void script_find(testing::CommandFixture& fixture, float previous, float selection,
                 const std::string& text, const std::vector<console::Key>& keys) {
    fixture.show(0, previous, selection);
    fixture.keys.add_text(text);
    for (const console::Key& key : keys) {
        fixture.keys.add(key);
    }
}

TEST(Find, EnterOnACategoryLinkShowsItsTargetWithBackToWhereTheFindBegan) {
    testing::CommandFixture fixture(kCategories, kLinks);
    script_find(fixture, 0, 2, "beta", {kEnter});
    find(fixture.session());
    // Beta's category 2 was put on show from main, then Beta used: it shows
    // category 1, and Back leads to main at its second link.
    EXPECT_EQ(fixture.state().current_category, 1);
    EXPECT_EQ(fixture.state().selection, 1);
    EXPECT_EQ(fixture.state().previous_category, 0);
    EXPECT_EQ(fixture.state().previous_selection, 2);
    EXPECT_EQ(listing(fixture.state().view), "1: Alpha@3");
}

// While finding, the row under the window names the selected match's
// category path, then its file: here an alias's target, cut in the middle
// when the path leaves too little room for all of it.
TEST(Find, TheRowUnderTheMatchesShowsItsPathThenItsFile) {
    struct Case {
        std::string alias_holds;
        std::string row;
    };
    // After "One / Deep  File: " (18 bytes) 61 of the row's 79 are left for
    // the 69 of the file: 29 from its start, "...", 29 from its end.
    const std::string long_folder(60, 'f');
    const std::vector<Case> cases = {
        {"../Some/Where/XENO.ZZT", "One / Deep  File: Some/Where/XENO.ZZT"},
        {"../" + long_folder + "/XENO.ZZT", "One / Deep  File: " + long_folder.substr(0, 29) +
                                                "..." + long_folder.substr(0, 20) + "/XENO.ZZT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alias_holds);
        testing::CommandFixture fixture(category_record("One") + category_record("Deep"),
                                        link_record("To One", 0, "%c1") +
                                            link_record("To Deep", 1, "%c2") +
                                            link_record("Xeno", 2, "QVLINKS/XENO0001"));
        std::filesystem::create_directory(fixture.dir / "QVLINKS");
        std::filesystem::create_symlink(c.alias_holds, fixture.dir / "QVLINKS" / "XENO0001.ZZT");
        script_find(fixture, 0, 1, "xeno", {kEsc});
        find(fixture.session());
        // The title, an empty row, the category, an empty row, the match.
        EXPECT_EQ(fixture.console.screen().row_text(5),
                  testing::blank_filled(c.row, console::kColumns));
    }
}

TEST(Find, EscLeavesThePlaceAndTheViewAsTheyWere) {
    testing::CommandFixture fixture(kCategories, kLinks);
    script_find(fixture, 1, 2, "al", {kDown, kEsc});
    const std::string before = listing(fixture.state().view);
    find(fixture.session());
    EXPECT_EQ(fixture.state().current_category, 0);
    EXPECT_EQ(fixture.state().previous_category, 1);
    EXPECT_EQ(fixture.state().selection, 2);
    EXPECT_EQ(listing(fixture.state().view), before);
    EXPECT_FALSE(fixture.dir.exists("rzp.bat"));
}

// "t" matches, in order: the names that start with it (To One, To Two),
// then a name that holds it (Beta), then an address that holds it (Alpha's
// A.ZZT). Down thrice selects Alpha; past the last match Down stays there.
TEST(Find, MovesAmongTheMatchesInTheirOrderAndLaunchesAWorld) {
    struct Case {
        std::vector<console::Key> moves;
    };
    const std::vector<Case> cases = {
        {{kDown, kDown, kDown}},
        {{kDown, kDown, kDown, kDown, kDown}},
        {{kDown, kUp, kDown, kDown, kDown}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves.size());
        testing::CommandFixture fixture(kCategories, kLinks);
        std::vector<console::Key> keys = c.moves;
        keys.push_back(kEnter);
        script_find(fixture, 0, 1, "t", keys);
        EXPECT_EQ(testing::ending_kind([&] { find(fixture.session()); }),
                  console::EndingKind::normal);
        EXPECT_EQ(fixture.state().current_category, 1);
        EXPECT_EQ(fixture.state().selection, 1);
        EXPECT_EQ(fixture.dir.read("rzp.bat"),
                  "zzt.exe A.ZZT" + std::string(35, ' ') + "\r\nquorvel.bat\r\n");
    }
}

TEST(Find, EnterWithNoMatchKeepsTheFindOpen) {
    testing::CommandFixture fixture(kCategories, kLinks);
    // "q" matches nothing, so Enter does nothing; then Backspace and "alp"
    // find Alpha alone, and Enter launches it.
    script_find(fixture, 0, 1, "q", {kEnter, console::ordinary_key(console::code::kBackspace)});
    fixture.keys.add_text("alp");
    fixture.keys.add(kEnter);
    EXPECT_EQ(testing::ending_kind([&] { find(fixture.session()); }), console::EndingKind::normal);
    EXPECT_EQ(fixture.state().current_category, 1);
}

TEST(Find, RowHoldsThePromptTheTextPaddedAndTheCount) {
    struct Case {
        std::string text;
        std::size_t count;
        std::string row;
    };
    // The prompt is six columns, the field forty, then two blanks.
    const std::vector<Case> cases = {
        {"", 0, "Find :" + std::string(42, ' ') + "0 matches"},
        {"ab", 1, "Find :ab" + std::string(40, ' ') + "1 match"},
        {std::string(40, 'x'), 12, "Find :" + std::string(40, 'x') + "  12 matches"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_row(c.text, c.count), c.row);
    }
}

}  // namespace
}  // namespace quorvel::player
