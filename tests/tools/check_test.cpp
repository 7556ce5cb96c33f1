// The catalogue check against catalogues with each problem it reports, and
// against sound ones it must leave unreported.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/catalogue_bytes.hpp"
#include "support/temp_dir.hpp"
#include "support/world_tree.hpp"
#include "tools/tools.hpp"

namespace quorvel::tools {
namespace {

namespace fs = std::filesystem;
using testing::category_record;
using testing::link_record;

// What one run of the check gives a test to compare: the status it returned and the text it wrote
// to its normal output. The error stream has no field because check() itself expects it to be
// empty.
struct CheckRun {
    int status = 0;
    std::string out;
};

// Runs the check over the catalogue files given, with the game directory
// "game" holding the (empty) files named.
CheckRun check(const testing::TempDir& dir, const std::string& categories, const std::string& links,
               const std::vector<std::string>& game_files) {
    // Made even when no files are named, so the check has a directory to look in. A directory that
    // is already there is accepted, which lets a test put aliases or worlds in "game" before it
    // calls check().
    fs::create_directories(dir / "game");
    for (const std::string& file : game_files) {
        // A name may carry a folder: "SUB/ZOO.SZT" needs game/SUB before the file can be written.
        // For "TOWN.ZZT" the parent is "game" itself and nothing changes.
        fs::create_directories((dir / "game" / file).parent_path());
        dir.write("game/" + file, "");
    }
    // The bytes go in as given, with no rounding to whole records, so a case can end either file
    // in the middle of one.
    dir.write("categ.dat", categories);
    dir.write("grec.dat", links);
    std::ostringstream out;
    std::ostringstream err;
    ToolOutput output{out, err, Charset::utf8, false};
    CheckRun run;
    // The catalogue is read from the temporary directory and the worlds are looked up in its
    // "game" folder. The unlinked option is not set here; the test that needs it calls
    // check_catalogue itself.
    run.status = check_catalogue(dir.path(), {.game_directory = dir / "game"}, output);
    run.out = out.str();
    // A failure here is recorded against the calling test but does not stop it, so the run is
    // still returned and its output compared as well.
    EXPECT_EQ(err.str(), "");
    return run;
}

// A catalogue with problems, and the lines the check reports of them.
struct ReportCase {
    std::string label;
    std::string categories;
    std::string links;
    std::string report;  // without the count line; "GAME" stands for the game directory
};

// Runs the check over the case's catalogue, with a game directory holding
// TOWN.ZZT, and expects its report and the count line after it.
void expect_reported(const ReportCase& c) {
    SCOPED_TRACE(c.label);
    testing::TempDir dir;
    const CheckRun run = check(dir, c.categories, c.links, {"TOWN.ZZT"});
    std::string expected = c.report;
    // The loop replaces one "GAME" at a time until none is left, since a report may name the
    // directory on several lines. The path is known only now, as each case gets its own temporary
    // directory. Matching is by case, so the word "game" in a message stays as it is.
    for (std::size_t at; (at = expected.find("GAME")) != std::string::npos;) {
        expected.replace(at, 4, (dir / "game").string());
    }
    // The number of problems is taken from the newlines, so each problem in a report must be one
    // line that ends in a newline; without the last one the count line would come out one too low.
    const std::size_t lines =
        static_cast<std::size_t>(std::count(expected.begin(), expected.end(), '\n'));
    // One line gives "1 problem found." and two give "2 problems found.", so the cases check the
    // singular and the plural too. An empty report does not belong here: a sound catalogue prints
    // "No problems found." instead.
    expected += std::to_string(lines) + (lines == 1 ? " problem" : " problems") + " found.\n";
    EXPECT_EQ(run.status, kReported);
    EXPECT_EQ(run.out, expected);
}

// Each case holds something that could be mistaken for a problem, and the whole output must still
// be the one closing line.
TEST(Check, SoundCataloguesHaveNothingToReport) {
    struct Case {
        std::string label;
        std::string categories;
        std::string links;
        std::vector<std::string> game_files;
    };
    // In the second case "town" finds TOWN.ZZT and "Sub/zoo.szt" finds SUB/ZOO.SZT, so folders are
    // matched ignoring case too. "Gone" names a world that does not exist, but category -1 marks a
    // deleted link, so it is passed over. "Back" leads from category 1 to category 0 again, a loop
    // the check has to come out of.
    const std::vector<Case> cases = {
        {"Empty", "", "", {}},
        {"WorldsFoundIgnoringCase",
         category_record("One"),
         link_record("One", 0, "%c1") + link_record("Town", 1, "town") +
             link_record("Zoo", 1, "Sub/zoo.szt") + link_record("Gone", -1, "MISSING") +
             link_record("Back", 1, "%c0"),
         {"TOWN.ZZT", "SUB/ZOO.SZT"}},
        // Blanks inside a number are ignored: "%c 2" leads to category 2.
        {"ReachedThroughAChain",
         category_record("One") + category_record("Two"),
         link_record("One", 0, "%c1") + link_record("Two", 1, "%c 2") +
             link_record("Town", 2, "TOWN"),
         {"TOWN.ZZT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing::TempDir dir;
        const CheckRun run = check(dir, c.categories, c.links, c.game_files);
        EXPECT_EQ(run.status, kSuccess);
        EXPECT_EQ(run.out, "No problems found.\n");
    }
}

TEST(Check, ReportsEachProblemWithItsRecordAndWhatToDo) {
    const std::string one = category_record("One");
    // Goes first in the cases that have a category, as record 1. Without it category 1 would be
    // unreached and add a line of its own to the report.
    const std::string to_one = link_record("One", 0, "%c1");
    // A world in category 1, so that it is no empty category.
    const std::string in_one = link_record("Town", 1, "TOWN");
    // The count of records fixes the numbers expected: after to_one the link under test is record
    // 2. Targets of 0.4 and .5 both round to record 0, while 0.75 rounds to 1 and so shows a
    // category's name. PartialRecords has 30 + 2 bytes of categories and 2 x 72 + 10 bytes of
    // links, hence the cuts at 30 and 144. The address with a NUL is given its length, as a plain
    // literal would end at the NUL.
    const std::vector<ReportCase> cases = {
        {"MissingWorld", "", link_record("Lost", 0, "LOST"),
         "record 1 \"Lost\": no world LOST.ZZT in GAME (looked up ignoring case); put the world "
         "there or change the link's address\n"},
        {"MissingWorldWithExtension", "", link_record("Lost", 0, "lost.szt"),
         "record 1 \"Lost\": no world lost.szt in GAME (looked up ignoring case); put the world "
         "there or change the link's address\n"},
        {"EmptyAddress", "", link_record("Blank", 0, ""),
         "record 1 \"Blank\": its address is empty, so the game would start without a world; "
         "change its address\n"},
        {"CarriageReturn", "", link_record("Two Lines", 0, "A\rB"),
         "record 1 \"Two Lines\": its address holds a CR, LF, NUL or byte 26, which the launch "
         "batch refuses, so using it does nothing; change its address\n"},
        {"EndOfFileMark", "", link_record("Cut", 0, std::string("A\x1A", 2)),
         "record 1 \"Cut\": its address holds a CR, LF, NUL or byte 26, which the launch batch "
         "refuses, so using it does nothing; change its address\n"},
        {"Nul", "", link_record("Nul", 0, std::string("A\0B", 3)),
         "record 1 \"Nul\": its address holds a CR, LF, NUL or byte 26, which the launch batch "
         "refuses, so using it does nothing; change its address\n"},
        {"TargetPastTheCount", one, to_one + link_record("Far", 1, "%c2") + in_one,
         "record 2 \"Far\": its target 2 is not a category of the catalogue (0 to 1), so using "
         "it does nothing; change its address\n"},
        {"NegativeTarget", "", link_record("Below", 0, "%c-1"),
         "record 1 \"Below\": its target -1 is not a category of the catalogue (0 to 0), so "
         "using it does nothing; change its address\n"},
        {"RoundsToRecordZero", one, to_one + link_record("Tiny", 0, "%c0.4") + in_one,
         "record 2 \"Tiny\": using it ends the program with \"Bad record number\" (0.4 rounds to "
         "record 0); change its address to %c0 for the main category\n"},
        {"HalfRoundsToZeroToo", one, to_one + link_record("Half", 0, "%c.5") + in_one,
         "record 2 \"Half\": using it ends the program with \"Bad record number\" (.5 rounds to "
         "record 0); change its address to %c0 for the main category\n"},
        {"TypeMismatch", one, to_one + link_record("Typed", 0, "%c1.5%") + in_one,
         "record 2 \"Typed\": using it ends the program with \"Type mismatch\" (address "
         "%c1.5%); change its address to %c and a category number\n"},
        {"Overflow", one, to_one + link_record("Huge", 0, "%c1E999") + in_one,
         "record 2 \"Huge\": using it ends the program with \"Overflow\" (address %c1E999); "
         "change its address to %c and a category number\n"},
        {"Fraction", one, to_one + link_record("Part", 0, "%c0.75") + in_one,
         "record 2 \"Part\": its target 0.75 is not a whole number, so it shows the name of "
         "category 1 without its links; change its address to %c1\n"},
        {"CategoryNotInTheCatalogue", "", link_record("Stray", 4, "%c0"),
         "record 1 \"Stray\": never listed: category 4 is not in the catalogue (categ.dat holds "
         "0); delete it, or make its category\n"},
        {"NegativeCategory", "", link_record("Stray", -2, "%c0"),
         "record 1 \"Stray\": never listed: category -2 can never be shown; delete it, or make "
         "its category\n"},
        {"UnreachedCategory", one + category_record("Two"), to_one + in_one,
         "category 2 \"Two\": no link from the main category reaches it; add a link with the "
         "address %c2 or, if an import cut short made it, run that import again, which takes it "
         "up\n"},
        {"PartialRecords", one + "Tw", to_one + in_one + "0123456789",
         "categ.dat: ends in a partial record 2 (2 of 30 bytes), which is never read; cut it off "
         "with truncate -s 30 categ.dat\n"
         "grec.dat: ends in a partial record 3 (10 of 72 bytes), which is never read; cut it off "
         "with truncate -s 144 grec.dat\n"},
    };
    for (const ReportCase& c : cases) {
        expect_reported(c);
    }
}

// What an import cut short leaves, and addresses that lead out of the game
// directory: one line each.
TEST(Check, ReportsWhatACutImportLeavesAndAddressesLeadingOut) {
    const std::string one = category_record("One");
    const std::string to_one = link_record("One", 0, "%c1");
    const std::string in_one = link_record("Town", 1, "TOWN");
    const std::string out =
        " leads out of the game directory (%s), and the game is handed it as it is; change its"
        " address to a path inside GAME\n";
    // Builds the line for an address that leads out, from the record and address it concerns and
    // the reason given in brackets.
    const auto leads_out = [&](const std::string& about, const std::string& how) {
        std::string line = about + out;
        // Replaces the first "%s" of the whole line, so the text passed as `about` must not hold
        // one itself.
        line.replace(line.find("%s"), 2, how);
        return line;
    };
    // The second line such an address gets: leading out does not spare it the lookup, and
    // `looked_for` is the address with .ZZT added.
    const auto no_world = [](const std::string& about, const std::string& looked_for) {
        return about + ": no world " + looked_for +
               " in GAME (looked up ignoring case); put the world there or change the link's"
               " address\n";
    };
    // Each address that leads out is expected to give two lines, in this order. The game directory
    // does hold TOWN.ZZT, yet "\TOWN" and "C:TOWN" are reported as missing, so the root or drive
    // is not simply dropped. In "sub/../../TOWN" the depth goes 1, 0, -1, which is outside.
    const std::vector<ReportCase> cases = {
        {"EmptyCategoryLinked", one + category_record("Two"),
         to_one + in_one + link_record("Two", 0, "%c2"),
         "category 2 \"Two\": reached from the main category, but no world is linked in it or in "
         "a category it leads to (an import cut short leaves such); run that import again, which "
         "fills it, or delete the links to it\n"},
        // Two holds only a link to Three, which holds nothing: both are empty.
        {"EmptyBelowEmpty", one + category_record("Two") + category_record("Three"),
         to_one + in_one + link_record("Two", 0, "%c2") + link_record("Three", 2, "%c3"),
         "category 2 \"Two\": reached from the main category, but no world is linked in it or in "
         "a category it leads to (an import cut short leaves such); run that import again, which "
         "fills it, or delete the links to it\n"
         "category 3 \"Three\": reached from the main category, but no world is linked in it or "
         "in a category it leads to (an import cut short leaves such); run that import again, "
         "which fills it, or delete the links to it\n"},
        {"LinkedTwiceFromOneCategory", one, to_one + in_one + link_record("One again", 0, "%c1"),
         "record 3 \"One again\": links category 1 again, as record 1 in the same category does, "
         "so the menu lists it twice; delete one of them\n"},
        {"AbsolutePath", "", link_record("Abs", 0, "/nowhere/TOWN"),
         leads_out("record 1 \"Abs\": its address /nowhere/TOWN", "it is an absolute path") +
             no_world("record 1 \"Abs\"", "/nowhere/TOWN.ZZT")},
        {"BackslashRoot", "", link_record("Root", 0, "\\TOWN"),
         leads_out("record 1 \"Root\": its address \\TOWN", "it is an absolute path") +
             no_world("record 1 \"Root\"", "\\TOWN.ZZT")},
        {"Drive", "", link_record("Drive", 0, "C:TOWN"),
         leads_out("record 1 \"Drive\": its address C:TOWN", "it names a drive") +
             no_world("record 1 \"Drive\"", "C:TOWN.ZZT")},
        {"ClimbsOut", "", link_record("Up", 0, "sub/../../TOWN"),
         leads_out("record 1 \"Up\": its address sub/../../TOWN", "its \"..\" climbs out of it") +
             no_world("record 1 \"Up\"", "sub/../../TOWN.ZZT")},
        {"ClimbsOutByBackslash", "", link_record("Up", 0, "..\\TOWN"),
         leads_out("record 1 \"Up\": its address ..\\TOWN", "its \"..\" climbs out of it") +
             no_world("record 1 \"Up\"", "..\\TOWN.ZZT")},
    };
    for (const ReportCase& c : cases) {
        expect_reported(c);
    }
}

// An address that goes down and back up stays inside: nothing to report of
// where it leads (the world is looked up as the game would).
TEST(Check, AnAddressThatClimbsBackInsideIsNotReportedAsLeadingOut) {
    testing::TempDir dir;
    // Here the depth goes 1, then 0, and does not fall below the game directory. No "sub" folder
    // is made, so the test looks only for the words "leads out" and leaves the rest of the report
    // open.
    const CheckRun run = check(dir, "", link_record("Down and up", 0, "sub/../TOWN"), {"TOWN.ZZT"});
    EXPECT_EQ(run.out.find("leads out"), std::string::npos) << run.out;
}

// An alias that no link names, by its own name or without ".ZZT", in any
// case or with a backslash, is reported; the ones the links use are not.
TEST(Check, ReportsAliasesNoLinkUses) {
    testing::TempDir dir;
    const fs::path aliases = dir / "game" / "QVLINKS";
    fs::create_directories(aliases);
    dir.write("game/TOWN.ZZT", "");
    for (const char* name : {"TOWN0001.ZZT", "TOWN0002.ZZT", "ZOO00001.SZT", "LEFT0001.ZZT"}) {
        // A relative target is resolved from the link's own folder, so "../TOWN.ZZT" in QVLINKS
        // means game/TOWN.ZZT. The aliases all lead to that one file; what tells them apart for
        // the check is their names.
        fs::create_symlink("../TOWN.ZZT", aliases / name);
    }
    // No game files are passed, since the world and its aliases are already in place. The three
    // links use an alias without its extension, in lower case with a backslash, and by its full
    // name. "Gone" is deleted, so its empty address is not reported.
    const CheckRun run =
        check(dir, "",
              link_record("Town", 0, "QVLINKS/TOWN0001") +
                  link_record("Town two", 0, "qvlinks\\town0002.zzt") +
                  link_record("Zoo", 0, "QVLINKS/ZOO00001.SZT") + link_record("Gone", -1, ""),
              {});
    EXPECT_EQ(run.out,
              "QVLINKS/LEFT0001.ZZT: an alias no link uses (an import stopped before its links "
              "leaves such); run quorvel import on its world's folder, which links the world "
              "through it, or delete it\n"
              "1 problem found.\n");
}

TEST(Check, ReportsLinksPastTheHundredthAndPastRecord32767) {
    testing::TempDir dir;
    std::string links;
    for (int n = 1; n <= 101; ++n) {
        // Links to the main category need no world or category record, and the report expected
        // below shows that repeating them is not reported as linking a category twice. Records 1
        // to 100 fill the list of category 0, and record 101 is the first left out.
        links += link_record("Link " + std::to_string(n), 0, "%c0");
    }
    // Deleted slots up to record 32,767, then one link more.
    for (int n = 102; n <= 32767; ++n) {
        // These take up record numbers without being links of a category, so they add no lines to
        // the report.
        links += link_record("", -1, "");
    }
    // This is record 32,768, one past the largest signed 16-bit number.
    links += link_record("Last", 0, "%c0");
    const CheckRun run = check(dir, "", links, {});
    EXPECT_EQ(run.status, kReported);
    // The last link is also past the hundredth of its category, but it gets one line only, for its
    // record number.
    EXPECT_EQ(run.out,
              "record 101 \"Link 101\": never listed: after the 100 links category 0 lists; "
              "delete links before it or move it to another category\n"
              "record 32768 \"Last\": never listed: past record 32767, the last the list can "
              "hold; delete it and add it again after deleting links before it\n"
              "2 problems found.\n");
}

TEST(Check, ACategoryReachedOnlyThroughALinkNeverListedIsNotReached) {
    testing::TempDir dir;
    std::string links;
    for (int n = 1; n <= 100; ++n) {
        links += link_record("Link " + std::to_string(n), 0, "%c0");
    }
    // Record 101 is the only link to category 1, and the hundred before it have filled the list of
    // category 0, so a player has no way to follow it.
    links += link_record("One", 0, "%c1");
    const CheckRun run = check(dir, category_record("One"), links, {});
    // One cause gives two lines, the link first and the category after it. Category 1 is empty as
    // well, but it is reported as unreached and not as empty.
    EXPECT_EQ(run.out,
              "record 101 \"One\": never listed: after the 100 links category 0 lists; delete "
              "links before it or move it to another category\n"
              "category 1 \"One\": no link from the main category reaches it; add a link with the "
              "address %c1 or, if an import cut short made it, run that import again, which takes "
              "it up\n"
              "2 problems found.\n");
}

}  // namespace
}  // namespace quorvel::tools

namespace quorvel::tools {
namespace {

// What an import left out: world files that no listed link of a reached
// category opens, and an alias whose world has gone.
TEST(Check, UnlinkedListsTheWorldsNoListedLinkOpens) {
    testing::TempDir dir;
    const fs::path game = dir / "game";
    testing::put_world(game / "in" / "LINKED.ZZT", {.name = "Linked"});
    testing::put_world(game / "in" / "ORPHAN.ZZT", {.name = "Orphan"});
    testing::put_world(game / "in" / "HIDDEN.ZZT", {.name = "Hidden"});
    // No link opens this one either, yet it is missing from the report expected below: a saved
    // game is not counted as a world left out.
    testing::put_world(game / "in" / "SAVED.ZZT", {.name = "Saved", .saved = true});
    fs::create_directories(game / "QVLINKS");
    // The target is not created, and a symbolic link can be made without it. That gives an alias
    // whose world has gone.
    fs::create_symlink("../in/GONE.ZZT", game / "QVLINKS" / "GONE0001.ZZT");
    // HIDDEN's link is in a category no link reaches.
    dir.write("categ.dat", category_record("In") + category_record("Lost"));
    // "in/linked" opens in/LINKED.ZZT through the same lookup ignoring case and adding .ZZT.
    // ORPHAN has no link at all, and record 4 names the alias that leads nowhere.
    dir.write("grec.dat", link_record("In", 0, "%c1") + link_record("Linked", 1, "in/linked") +
                              link_record("Hidden", 2, "in/HIDDEN") +
                              link_record("Gone", 1, "QVLINKS/GONE0001"));
    std::ostringstream out;
    std::ostringstream err;
    ToolOutput output{out, err, Charset::utf8, false};
    // Called directly, because check() has no way to pass the unlinked option on.
    EXPECT_EQ(check_catalogue(dir.path(), {.game_directory = game, .unlinked = true}, output),
              kReported);
    // Problems of links come first, then of categories, then the worlds in order of path. HIDDEN
    // is listed although record 3 names it, because category 2 is not reached. GONE0001 gets the
    // line for its broken link and none as an unused alias, since a link does use it.
    EXPECT_EQ(out.str(),
              "record 4 \"Gone\": no world QVLINKS/GONE0001.ZZT in " + game.string() +
                  " (an alias an import made, whose world has moved or gone); run quorvel import"
                  " on the world's folder again, or change the link's address\n"
                  "category 2 \"Lost\": no link from the main category reaches it; add a link"
                  " with the address %c2\n"
                  "in/HIDDEN.ZZT: a world no listed link opens; run quorvel import on its folder"
                  " to link it\n"
                  "in/ORPHAN.ZZT: a world no listed link opens; run quorvel import on its folder"
                  " to link it\n"
                  "4 problems found.\n");
    EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace quorvel::tools
