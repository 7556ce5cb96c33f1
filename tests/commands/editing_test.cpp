// The link and category editing commands against a session over a
// temporary catalogue and scripted keys, looking at what the menu cannot
// show directly: the link and category buffers, whether the view was
// rebuilt, that the selection and the categories stay, that a selection on
// no listed link reads and writes nothing, and that a break in a prompt
// leaves the files and the state as they were.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/records.hpp"
#include "commands/category_editing.hpp"
#include "commands/link_editing.hpp"
#include "console/ending/ending.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/command_fixture.hpp"
#include "support/ending.hpp"
#include "support/fake_devices.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::commands {
namespace {

using testing::blank_filled;
using testing::bytes_of;
using testing::category_record;
using testing::kSentinelLink;
using testing::kSentinelName;
using testing::link_record;
using testing::listing;
using testing::trimmed;

using Command = void (*)(state::Session&);

const console::Key kEnterKey = console::ordinary_key(console::code::kEnter);
const console::Key kCtrlCKey = console::ordinary_key(console::code::kCtrlC);
const console::Key kCtrlBreakKey = console::extended_key(console::Scan::ctrl_break);
// Scripted after a command's keys: the next key read must be this one, so a
// command that prompts or waits when it should not is caught.
const console::Key kMarkerKey = console::ordinary_key('#');

const std::string kThreeCategories =
    category_record("One") + category_record("Two") + category_record("Three");

// Main lists Alpha (1) and Bravo (3); record 2 is a deleted slot; category 2
// lists In Two (4).
const std::string kAlpha = link_record("Alpha", 0, "ALPHA.ZZT");
const std::string kGone = link_record("Gone", -1, "GONE.ZZT");
const std::string kBravo = link_record("Bravo", 0, "BRAVO.ZZT");
const std::string kInTwo = link_record("In Two", 2, "TWO.ZZT");
const std::string kLinksWithSlot = kAlpha + kGone + kBravo + kInTwo;

TEST(LinkEditingCommands, WritesTheRecordRebuildsTheViewAndKeepsTheSelection) {
    struct Case {
        std::string label;
        std::string links;
        float current, selection;
        Command command;
        std::vector<std::string> answers;
        std::string links_after;
        std::string link_buffer_after;
        std::string listing_after;
    };
    const std::vector<Case> cases = {
        {"RenameTheSecondListedLink",
         kLinksWithSlot,
         0,
         2,
         rename_link,
         {"Bee"},
         kAlpha + kGone + link_record("Bee", 0, "BRAVO.ZZT") + kInTwo,
         link_record("Bee", 0, "BRAVO.ZZT"),
         "2: Alpha@1, Bee@3"},
        {"ChangeTheFirstListedAddress",
         kLinksWithSlot,
         0,
         1,
         change_address,
         {"A.ZZT"},
         link_record("Alpha", 0, "A.ZZT") + kGone + kBravo + kInTwo,
         link_record("Alpha", 0, "A.ZZT"),
         "2: Alpha@1, Bravo@3"},
        // The selection stays one past the end of the shortened list.
        {"DeleteTheLastListedLink",
         kLinksWithSlot,
         0,
         2,
         delete_link,
         {},
         kAlpha + kGone + link_record("Bravo", -1, "BRAVO.ZZT") + kInTwo,
         link_record("Bravo", -1, "BRAVO.ZZT"),
         "1: Alpha@1"},
        {"DeleteTheOnlyLinkOfACategory",
         kLinksWithSlot,
         2,
         1,
         delete_link,
         {},
         kAlpha + kGone + kBravo + link_record("In Two", -1, "TWO.ZZT"),
         link_record("In Two", -1, "TWO.ZZT"),
         "0:"},
        // The scan meets Alpha before the slot; the new link, not Alpha or
        // the slot's old contents, goes into record 2.
        {"NewLinkGoesIntoTheFreeSlot",
         kLinksWithSlot,
         0,
         2,
         new_link,
         {"New", "NEW.ZZT"},
         kAlpha + link_record("New", 0, "NEW.ZZT") + kBravo + kInTwo,
         link_record("New", 0, "NEW.ZZT"),
         "3: Alpha@1, New@2, Bravo@3"},
        // The scan reads every record up to In Two; the new link, not In
        // Two again, is appended.
        {"NewLinkIsAppendedWithoutAFreeSlot",
         kAlpha + kBravo + kInTwo,
         2,
         1,
         new_link,
         {"Late", "L.ZZT"},
         kAlpha + kBravo + kInTwo + link_record("Late", 2, "L.ZZT"),
         link_record("Late", 2, "L.ZZT"),
         "2: In Two@3, Late@4"},
        // 2.5 rounds to 2 (ties to even); the view of 2.5 lists nothing.
        {"NewLinkInAFractionalCategory",
         kLinksWithSlot,
         2.5f,
         1,
         new_link,
         {"Half", "H"},
         kAlpha + link_record("Half", 2, "H") + kBravo + kInTwo,
         link_record("Half", 2, "H"),
         "0:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing::CommandFixture fixture(kThreeCategories, c.links);
        fixture.show(c.current, c.selection);
        fixture.type(c.answers);
        fixture.keys.add(kMarkerKey);
        c.command(fixture.session());
        EXPECT_EQ(fixture.dir.read("grec.dat"), c.links_after);
        EXPECT_EQ(fixture.dir.read("categ.dat"), kThreeCategories);
        EXPECT_EQ(bytes_of(fixture.state().link_buffer), c.link_buffer_after);
        EXPECT_EQ(trimmed(catalogue::field_text(fixture.state().category_buffer.name)), "sentinel");
        EXPECT_EQ(listing(fixture.state().view), c.listing_after);
        EXPECT_EQ(fixture.state().selection, c.selection);
        EXPECT_EQ(fixture.state().current_category, c.current);
        EXPECT_EQ(fixture.state().previous_category, testing::CommandFixture::kPrevious);
        EXPECT_EQ(fixture.console.read_key(), kMarkerKey);
    }
}

TEST(LinkEditingCommands, SelectionOnNoListedLinkReadsAndWritesNothing) {
    struct Situation {
        std::string label;
        float current, selection;
    };
    // Position 3 of main would be In Two's record, 4, if the view were
    // read past its end.
    const std::vector<Situation> situations = {
        {"EmptyCategory", 3, 1},
        {"OnePastTheEnd", 0, 3},
    };
    const std::vector<std::pair<std::string, Command>> commands = {
        {"rename_link", rename_link},
        {"delete_link", delete_link},
        {"change_address", change_address},
    };
    for (const auto& [name, command] : commands) {
        for (const Situation& s : situations) {
            SCOPED_TRACE(name + " " + s.label);
            testing::CommandFixture fixture(kThreeCategories, kLinksWithSlot);
            fixture.show(s.current, s.selection);
            fixture.keys.add(kMarkerKey);
            const std::string stale = listing(fixture.state().view);
            const std::int64_t next = fixture.catalogue().next_link_record();
            command(fixture.session());
            EXPECT_EQ(fixture.dir.read("grec.dat"), kLinksWithSlot);
            EXPECT_EQ(bytes_of(fixture.state().link_buffer), kSentinelLink);
            EXPECT_EQ(fixture.catalogue().next_link_record(), next);
            EXPECT_EQ(listing(fixture.state().view), stale);
            EXPECT_EQ(fixture.state().selection, s.selection);
            EXPECT_EQ(fixture.screen_rows(1), std::vector<std::string>{""});
            EXPECT_EQ(fixture.console.read_key(), kMarkerKey);
        }
    }
}

TEST(LinkEditingCommands, ALinkChangedSinceTheViewWasBuiltIsLeftAsItNowIs) {
    // The view lists Alpha@1 and Bravo@3 with Bravo selected; then another
    // program changes record 3. A command with a prompt still asks it and
    // reads the answer, so the typed answer never reaches the menu; none
    // writes anything. Each says so on one line, waits for a key (here
    // "6", which must not delete) and rebuilds the view.
    struct Change {
        std::string label;
        std::string record_three;
        std::string listing_after;
    };
    const std::vector<Change> changes = {
        {"Renamed", link_record("Other", 0, "BRAVO.ZZT"), "2: Alpha@1, Other@3"},
        {"MovedToAnotherCategory", link_record("Bravo", 2, "BRAVO.ZZT"), "1: Alpha@1"},
        {"Deleted", link_record("Bravo", -1, "BRAVO.ZZT"), "1: Alpha@1"},
    };
    struct Asked {
        std::string name;
        Command command;
        std::vector<std::string> screen_after;
    };
    const std::string refused = "This link was changed by another program; nothing was written";
    const std::vector<Asked> commands = {
        {"rename_link", rename_link, {"New Link Name :Level 6", refused, ""}},
        {"delete_link", delete_link, {refused, ""}},
        {"change_address",
         change_address,
         {"New Link Address (use %c then number for a category) :Level 6", refused, ""}},
    };
    for (const Asked& asked : commands) {
        for (const Change& change : changes) {
            SCOPED_TRACE(asked.name + " " + change.label);
            testing::CommandFixture fixture(kThreeCategories, kLinksWithSlot);
            fixture.show(0, 2);
            const std::string changed = kAlpha + kGone + change.record_three + kInTwo;
            fixture.dir.write("grec.dat", changed);
            if (asked.screen_after.size() == 3) {
                fixture.type({"Level 6"});
            }
            fixture.keys.add(console::ordinary_key('6'));
            fixture.keys.add(kMarkerKey);
            asked.command(fixture.session());
            EXPECT_EQ(fixture.dir.read("grec.dat"), changed);
            EXPECT_EQ(listing(fixture.state().view), change.listing_after);
            EXPECT_EQ(fixture.state().selection, 2);
            EXPECT_EQ(fixture.screen_rows(static_cast<int>(asked.screen_after.size())),
                      asked.screen_after);
            EXPECT_EQ(fixture.console.read_key(), kMarkerKey);
        }
    }
}

TEST(LinkEditingCommands, NewLinkCountsLinksAddedSinceTheViewWasBuilt) {
    // Another program appended In Two after the view was built.
    testing::CommandFixture fixture(kThreeCategories, kAlpha + kBravo);
    fixture.show(0, 1);
    fixture.dir.write("grec.dat", kAlpha + kBravo + kInTwo);
    fixture.type({"New", "NEW.ZZT"});
    new_link(fixture.session());
    EXPECT_EQ(fixture.dir.read("grec.dat"),
              kAlpha + kBravo + kInTwo + link_record("New", 0, "NEW.ZZT"));
    EXPECT_EQ(listing(fixture.state().view), "3: Alpha@1, Bravo@2, New@4");
}

TEST(CategoryEditingCommands, WritesTheCategoryFileAndLeavesTheViewAlone) {
    struct Case {
        std::string label;
        float current;
        Command command;
        std::vector<console::Key> keys;  // typed before the marker key
        std::string categories_after;
        std::string category_name_after;
        std::vector<std::string> screen_after;
    };
    const std::vector<Case> cases = {
        {"RenameCategoryTwo",
         2,
         rename_category,
         {"D", "o", "s", kEnterKey},
         category_record("One") + category_record("Dos") + category_record("Three"),
         "Dos",
         {"New Name :Dos", ""}},
        // 2.5 rounds to record 2 (ties to even), not 3.
        {"RenameAFractionalCategory",
         2.5f,
         rename_category,
         {"D", "o", "s", kEnterKey},
         category_record("One") + category_record("Dos") + category_record("Three"),
         "Dos",
         {"New Name :Dos", ""}},
        {"RenameInMainAsksNothing", 0, rename_category, {}, kThreeCategories, "sentinel", {""}},
        // The key after the report is waited for and thrown away.
        {"NewCategoryIsTheFourth",
         2,
         new_category,
         {"F", "o", "u", "r", kEnterKey, "k"},
         kThreeCategories + category_record("Four"),
         "Four",
         {"New Category Name :Four", "Created as category number 4", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing::CommandFixture fixture(kThreeCategories, kLinksWithSlot);
        fixture.show(c.current, 1);
        for (const console::Key& key : c.keys) {
            fixture.keys.add(key);
        }
        fixture.keys.add(kMarkerKey);
        const std::string stale = listing(fixture.state().view);
        c.command(fixture.session());
        EXPECT_EQ(fixture.dir.read("categ.dat"), c.categories_after);
        EXPECT_EQ(fixture.dir.read("grec.dat"), kLinksWithSlot);
        EXPECT_EQ(trimmed(catalogue::field_text(fixture.state().category_buffer.name)),
                  c.category_name_after);
        EXPECT_EQ(bytes_of(fixture.state().link_buffer), kSentinelLink);
        EXPECT_EQ(listing(fixture.state().view), stale);
        EXPECT_EQ(fixture.state().current_category, c.current);
        EXPECT_EQ(fixture.state().previous_category, testing::CommandFixture::kPrevious);
        EXPECT_EQ(fixture.state().selection, 1);
        EXPECT_EQ(fixture.screen_rows(static_cast<int>(c.screen_after.size())), c.screen_after);
        EXPECT_EQ(fixture.console.read_key(), kMarkerKey);
    }
}

// The field being typed when the break comes, as it stands in its buffer.
using FieldOf = std::string (*)(const state::ProgramState&);

std::string link_name(const state::ProgramState& state) {
    return std::string(catalogue::field_text(state.link_buffer.name));
}
std::string link_address(const state::ProgramState& state) {
    return std::string(catalogue::field_text(state.link_buffer.address));
}
std::string category_name(const state::ProgramState& state) {
    return std::string(catalogue::field_text(state.category_buffer.name));
}

TEST(EditingCommands, BreakInAPromptLeavesFilesAndStateAsTheyWere) {
    struct Case {
        std::string label;
        float current, selection;
        Command command;
        std::vector<std::string> answers;  // accepted before the broken prompt
        std::string typed;                 // typed into it before the break
        console::Key break_key;
        FieldOf field;
        std::string field_after;
    };
    const std::vector<Case> cases = {
        {"RenameCategory",
         2,
         1,
         rename_category,
         {},
         "Do",
         kCtrlCKey,
         category_name,
         kSentinelName},
        {"NewCategory", 0, 1, new_category, {}, "Fo", kCtrlBreakKey, category_name, kSentinelName},
        // The selected record is read before its prompt.
        {"RenameLink",
         0,
         2,
         rename_link,
         {},
         "Be",
         kCtrlCKey,
         link_name,
         blank_filled("Bravo", catalogue::kNameWidth)},
        {"ChangeAddress",
         0,
         1,
         change_address,
         {},
         "",
         kCtrlBreakKey,
         link_address,
         blank_filled("ALPHA.ZZT", catalogue::kAddressWidth)},
        {"NewLinkName", 0, 1, new_link, {}, "Ne", kCtrlCKey, link_name, kSentinelName},
        {"NewLinkAddress",
         0,
         1,
         new_link,
         {"New"},
         "NE",
         kCtrlBreakKey,
         link_address,
         blank_filled("untouched", catalogue::kAddressWidth)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing::CommandFixture fixture(kThreeCategories, kLinksWithSlot);
        fixture.show(c.current, c.selection);
        fixture.type(c.answers);
        fixture.keys.add_text(c.typed);
        fixture.keys.add(c.break_key);
        const std::string stale = listing(fixture.state().view);
        EXPECT_EQ(testing::ending_kind([&] { c.command(fixture.session()); }),
                  console::EndingKind::user_break);
        EXPECT_EQ(fixture.dir.read("grec.dat"), kLinksWithSlot);
        EXPECT_EQ(fixture.dir.read("categ.dat"), kThreeCategories);
        EXPECT_EQ(c.field(fixture.state()), c.field_after);
        EXPECT_EQ(listing(fixture.state().view), stale);
        EXPECT_EQ(fixture.state().current_category, c.current);
        EXPECT_EQ(fixture.state().previous_category, testing::CommandFixture::kPrevious);
        EXPECT_EQ(fixture.state().selection, c.selection);
    }
}

}  // namespace
}  // namespace quorvel::commands
