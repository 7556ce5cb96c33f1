// Importing a folder of worlds: the catalogue files byte for byte after an
// import, a re-import and an import past a hundred worlds, what is printed,
// a dry run, and the folders that are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/catalogue_bytes.hpp"
#include "support/import_fixture.hpp"
#include "support/world_files.hpp"
#include "tools/tools.hpp"

namespace quorvel::tools {
namespace {

namespace fs = std::filesystem;
using testing::category_record;
using testing::Game;
using testing::link_record;
using testing::world_bytes;

using testing::ImportFixture;

// The folder mixes titles taken from the header, titles taken from the file name, an address that
// needs an alias, and four files that are turned away. Records and printed lines are compared
// whole, so a change in naming, sorting or wording fails here.
TEST(Import, LinksEachWorldOfTheFolderSortedByName) {
    ImportFixture fixture;
    fixture.world("Worlds/TOWN.ZZT", world_bytes({.name = "The Town"}));
    fixture.world("Worlds/caves.zzt", world_bytes({.name = "Caves"}));
    fixture.world("Worlds/ZOO.SZT", world_bytes({.game = Game::super_zzt, .name = "Monster Zoo"}));
    // An empty header name falls back on the file's name without its extension, here "lower".
    fixture.world("Worlds/lower.szt", world_bytes({.game = Game::super_zzt, .name = ""}));
    // The blanks around the title are dropped before it is sorted and stored, while the file's own
    // blank stays in its address.
    fixture.world("Worlds/Blank Name.ZZT", world_bytes({.name = " A Blank World  "}));
    // Twenty characters and the six of " (SZT)" make 26, which fits the 30 of a name field uncut.
    fixture.world("Worlds/LONGNAME.SZT",
                  world_bytes({.game = Game::super_zzt, .name = "Twenty Characters Xy"}));
    // A header name of control bytes alone counts as no name, so the file's 26 letters stand in.
    // With " (SZT)" they would take 32 characters, so the letters are cut to 24 and the mark is
    // kept whole. The address still has the full file name.
    fixture.world("Worlds/abcdefghijklmnopqrstuvwxyz.szt",
                  world_bytes({.game = Game::super_zzt, .name = "\x01\x02"}));
    fixture.world("Worlds/a_very_long_world_file_name_here12.zzt", world_bytes({.name = "Long"}));
    // The extension is that of a world, so it is the header's saved flag that must turn this file
    // away.
    fixture.world("Worlds/SAVE.ZZT", world_bytes({.name = "Save", .saved = true}));
    // The first two bytes, 'h' (0x68) and 'e' (0x65), read low byte first give 0x6568, the 25960
    // in the message. The file is also far too short, so the kind is checked before the length.
    fixture.world("Worlds/WRONG.ZZT", "hello");
    fixture.world("Worlds/SHORT.ZZT", world_bytes({.name = "Short", .size = 100}));
    fixture.world("Worlds/notes.txt", "not looked at");

    // Files that are skipped for what they are do not change the status.
    EXPECT_EQ(fixture.import({.folders = {fixture.game / "Worlds"}}), kSuccess);

    EXPECT_EQ(fixture.dir.read("categ.dat"), category_record("Worlds"));
    // A ZZT address leaves out the extension, which the game adds, while a Super ZZT address keeps
    // it. The order ignores case and blanks: "abc..." comes before "A Blank World" because "abc"
    // is less than "abl", where a plain comparison of bytes would put the blank first.
    EXPECT_EQ(fixture.dir.read("grec.dat"),
              link_record("Worlds", 0, "%c1") +
                  link_record("abcdefghijklmnopqrstuvwx (SZT)", 1,
                              "Worlds/abcdefghijklmnopqrstuvwxyz.szt") +
                  link_record("A Blank World", 1, "Worlds/Blank Name") +
                  link_record("Caves", 1, "Worlds/caves") +
                  link_record("Long", 1, "QVLINKS/AVER0001") +
                  link_record("lower (SZT)", 1, "Worlds/lower.szt") +
                  link_record("Monster Zoo (SZT)", 1, "Worlds/ZOO.SZT") +
                  link_record("The Town", 1, "Worlds/TOWN") +
                  link_record("Twenty Characters Xy (SZT)", 1, "Worlds/LONGNAME.SZT"));
    // Skipped files come first, in byte order of their names, so "notes.txt" follows the capitals.
    // The steps follow in the order they are written: alias, category, then links by record.
    EXPECT_EQ(fixture.out.str(),
              "skipped  Worlds/SAVE.ZZT: a saved game, not a world\n"
              "skipped  Worlds/SHORT.ZZT: too short to hold a world header (100 bytes)\n"
              "skipped  Worlds/WRONG.ZZT: not a world file (its header starts with 25960, not -1 "
              "or -2)\n"
              "skipped  Worlds/notes.txt: not a world (its name ends in neither .ZZT nor .SZT)\n"
              "alias    QVLINKS/AVER0001.ZZT for Worlds/a_very_long_world_file_name_here12.zzt\n"
              "category 1 \"Worlds\" made\n"
              "link     \"Worlds\" to %c1 in category 0, record 1\n"
              "added    Worlds/abcdefghijklmnopqrstuvwxyz.szt as \"abcdefghijklmnopqrstuvwx "
              "(SZT)\" (Worlds/abcdefghijklmnopqrstuvwxyz.szt) in category 1, record 2\n"
              "added    Worlds/Blank Name.ZZT as \"A Blank World\" (Worlds/Blank Name) in "
              "category 1, record 3\n"
              "added    Worlds/caves.zzt as \"Caves\" (Worlds/caves) in category 1, record 4\n"
              // Its own address would have 41 characters.
              "added    Worlds/a_very_long_world_file_name_here12.zzt as \"Long\" "
              "(QVLINKS/AVER0001) in category 1, record 5\n"
              "added    Worlds/lower.szt as \"lower (SZT)\" (Worlds/lower.szt) in category 1, "
              "record 6\n"
              "added    Worlds/ZOO.SZT as \"Monster Zoo (SZT)\" (Worlds/ZOO.SZT) in category 1, "
              "record 7\n"
              "added    Worlds/TOWN.ZZT as \"The Town\" (Worlds/TOWN) in category 1, record 8\n"
              "added    Worlds/LONGNAME.SZT as \"Twenty Characters Xy (SZT)\" "
              "(Worlds/LONGNAME.SZT) in category 1, record 9\n"
              "8 added, 0 already there, 4 skipped\n");
    // A skipped file is part of the normal report and must not reach the error stream.
    EXPECT_EQ(fixture.err.str(), "");
}

TEST(Import, MakesAddressesTheGameOpensOrSkipsTheFile) {
    struct Case {
        std::string file;
        std::string line;  // what the import prints for it
    };
    const std::string kSkipped = "skipped  ";
    // An alias name is filled up to eight characters with the number: "%c1" keeps C1 and takes six
    // digits, "a\nb" keeps AB and takes six. Used as it stands, "%c1" would read as a link to
    // category 1.
    const std::vector<Case> cases = {
        // "v1.2" has an extension of its own, so the game would add none.
        {"v1.2.zzt", "added    v1.2.zzt as \"W\" (v1.2.zzt) in category 1, record 2"},
        {"x .zzt", "added    x .zzt as \"W\" (x .zzt) in category 1, record 2"},
        {".zzt", "added    .zzt as \"W\" (.zzt) in category 1, record 2"},
        // Names no address of their own can carry go through an alias: four
        // letters or digits of the name and a number, 8.3 in all.
        {"%c1.zzt", "added    %c1.zzt as \"W\" (QVLINKS/C1000001) in category 1, record 2"},
        {"a\nb.zzt", "added    a\\x0Ab.zzt as \"W\" (QVLINKS/AB000001) in category 1, record 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new game directory for each case keeps the numbers fixed: record 1 is the link to the
        // category, the world is record 2, and alias numbers start again at 1.
        ImportFixture fixture;
        fixture.world(c.file, world_bytes({.name = "W"}));
        EXPECT_EQ(fixture.import({}), kSuccess);
        // The line break is part of the search, so text added after the record number would fail
        // the case.
        EXPECT_NE(fixture.out.str().find(c.line + "\n"), std::string::npos) << fixture.out.str();
    }

    // Of two names the game cannot tell apart, it opens the first in byte
    // order; the other is reached through an alias leading to it.
    ImportFixture fixture;
    // The two files need a file system that tells case apart; elsewhere the second write would
    // replace the first.
    fixture.world("TOWN.ZZT", world_bytes({.name = "Upper"}));
    fixture.world("town.zzt", world_bytes({.name = "Lower"}));
    EXPECT_EQ(fixture.import({}), kSuccess);
    // Links follow the titles and not the file names, so "Lower" takes record 2 although TOWN.ZZT
    // is first in byte order.
    EXPECT_EQ(fixture.out.str(),
              "alias    QVLINKS/TOWN0001.ZZT for town.zzt\n"
              "category 1 \"game\" made\n"
              "link     \"game\" to %c1 in category 0, record 1\n"
              "added    town.zzt as \"Lower\" (QVLINKS/TOWN0001) in category 1, record 2\n"
              "added    TOWN.ZZT as \"Upper\" (TOWN) in category 1, record 3\n"
              "2 added, 0 already there, 0 skipped\n");
    // The target is relative to QVLINKS, so the alias still leads to the world when the whole game
    // directory is moved.
    EXPECT_EQ(fs::read_symlink(fixture.game / "QVLINKS/TOWN0001.ZZT"), "../town.zzt");
}

TEST(Import, AgainAddsOnlyNewWorldsInDeletedSlotsThatKeepTheOrder) {
    ImportFixture fixture;
    fixture.world("ARENA.ZZT", world_bytes({.name = "Arena"}));
    fixture.world("TOWN.ZZT", world_bytes({.name = "Town"}));
    fixture.world("CAVES.ZZT", world_bytes({.name = "Caves"}));
    fixture.world("DUNES.ZZT", world_bytes({.name = "Dunes"}));
    // Another catalogue's records around the category, which the player
    // renamed, and deleted slots before and after its one link: "Arena"
    // sorts before "Caves" and "Dunes" after it, so each takes the slot on
    // its side, and "Town", with no slot left after, goes at the end.
    fixture.dir.write("categ.dat", category_record("Other") + category_record("Renamed"));
    // Records count from 1, so the deleted slots are 2 and 4. The link to CAVES in category 2 is
    // what ties the folder to "Renamed", since the folder's own name matches neither category.
    fixture.dir.write("grec.dat",
                      link_record("Renamed", 0, "%c2") + link_record("Gone", -1, "OLD") +
                          link_record("Caves", 2, "CAVES") + link_record("Gone", -1, "OLD") +
                          link_record("Else", 1, "ELSE"));

    EXPECT_EQ(fixture.import({}), kSuccess);
    EXPECT_EQ(fixture.dir.read("categ.dat"), category_record("Other") + category_record("Renamed"));
    // Records already in use stay where they are, as their place is their number. "Town" goes to 6
    // because record 5 belongs to category 1.
    EXPECT_EQ(fixture.dir.read("grec.dat"),
              link_record("Renamed", 0, "%c2") + link_record("Arena", 2, "ARENA") +
                  link_record("Caves", 2, "CAVES") + link_record("Dunes", 2, "DUNES") +
                  link_record("Else", 1, "ELSE") + link_record("Town", 2, "TOWN"));
    EXPECT_EQ(fixture.out.str(),
              "present  CAVES.ZZT: already linked, record 3\n"
              "added    ARENA.ZZT as \"Arena\" (ARENA) in category 2, record 2\n"
              "added    DUNES.ZZT as \"Dunes\" (DUNES) in category 2, record 4\n"
              "added    TOWN.ZZT as \"Town\" (TOWN) in category 2, record 6\n"
              "3 added, 1 already there, 0 skipped\n");

    // A third run finds everything there and writes nothing.
    const std::string links = fixture.dir.read("grec.dat");
    // The category asked for differs from the one in use, yet worlds that are linked already stay
    // where they are and no link to a new category appears.
    EXPECT_EQ(fixture.import({.category = "Another name"}), kSuccess);
    EXPECT_EQ(fixture.dir.read("grec.dat"), links);
    EXPECT_NE(fixture.out.str().find("0 added, 4 already there, 0 skipped\n"), std::string::npos);
}

// Gives 7 as "W007". The zeros make the order of names the order of numbers; without them "W10"
// would sort before "W2". The number must have at most three digits, as the count of zeros is
// unsigned and would wrap below zero.
std::string world_file(int n) {
    std::string digits = std::to_string(n);
    digits.insert(0, 3 - digits.size(), '0');
    return "W" + digits;
}

// Writes the worlds from `from` up to but not including `to`, so that calls with touching ranges
// neither overlap nor leave a gap.
void add_worlds(const ImportFixture& fixture, int from, int to) {
    for (int n = from; n < to; ++n) {
        fixture.world("Many/" + world_file(n) + ".ZZT",
                      world_bytes({.name = "World " + world_file(n)}));
    }
}

// The records expected for the same half-open range as add_worlds, in one category. Title and path
// must be built here as they are there, or the byte comparison fails.
std::string world_links(int from, int to, std::int16_t category) {
    std::string links;
    for (int n = from; n < to; ++n) {
        links += link_record("World " + world_file(n), category, "Many/" + world_file(n));
    }
    return links;
}

TEST(Import, PastNinetyNineWorldsChainsCategoriesByAMoreLinkAtTheHundredth) {
    ImportFixture fixture;
    add_worlds(fixture, 0, 150);
    EXPECT_EQ(fixture.import({.folders = {fixture.game / "Many"}}), kSuccess);
    // A continuation is named after the category it continues and its
    // place in the chain.
    EXPECT_EQ(fixture.dir.read("categ.dat"), category_record("Many") + category_record("Many 2"));
    // The first category lists 99 worlds and the link "More ...", 100 entries in all. Worlds 99 to
    // 149 make 51 in the second.
    EXPECT_EQ(fixture.dir.read("grec.dat"), link_record("Many", 0, "%c1") + world_links(0, 99, 1) +
                                                link_record("More ...", 1, "%c2") +
                                                world_links(99, 150, 2));

    // Fifty more: 48 fill the second category to 99, the last two start a third.
    add_worlds(fixture, 150, 200);
    // The new worlds sort after the old ones and the first category is full, so they go on at the
    // end of the chain: 51 and 48 make 99, and worlds 198 and 199 remain.
    EXPECT_EQ(fixture.import({.folders = {fixture.game / "Many"}}), kSuccess);
    EXPECT_EQ(fixture.dir.read("categ.dat"),
              category_record("Many") + category_record("Many 2") + category_record("Many 3"));
    // The file only grows: what the first import wrote is still its beginning, and the second
    // "More ..." comes after the 99th world of its category.
    EXPECT_EQ(fixture.dir.read("grec.dat"), link_record("Many", 0, "%c1") + world_links(0, 99, 1) +
                                                link_record("More ...", 1, "%c2") +
                                                world_links(99, 150, 2) + world_links(150, 198, 2) +
                                                link_record("More ...", 2, "%c3") +
                                                world_links(198, 200, 3));
    EXPECT_NE(fixture.out.str().find("50 added, 150 already there, 0 skipped\n"),
              std::string::npos);
}

TEST(Import, DryRunPrintsThePlanAndWritesNothing) {
    ImportFixture fixture;
    fixture.world("TOWN.ZZT", world_bytes({.name = "Town"}));
    EXPECT_EQ(fixture.import({.dry_run = true}), kSuccess);
    // The lines carry the record numbers that a real run would use; only the summary tells the two
    // apart.
    EXPECT_EQ(fixture.out.str(),
              "category 1 \"game\" made\n"
              "link     \"game\" to %c1 in category 0, record 1\n"
              "added    TOWN.ZZT as \"Town\" (TOWN) in category 1, record 2\n"
              "1 added, 0 already there, 0 skipped (a dry run: nothing was written)\n");
    // Neither file may even be created empty, so the test asks for existence and not for contents.
    EXPECT_FALSE(fixture.dir.exists("grec.dat"));
    EXPECT_FALSE(fixture.dir.exists("categ.dat"));
}

TEST(Import, RefusesAFolderOutsideTheGameDirectoryOrMissing) {
    ImportFixture fixture;
    fs::create_directory(fixture.dir / "elsewhere");
    // The folder holds a good world, so its place alone is the reason for the refusal.
    fixture.dir.write("elsewhere/TOWN.ZZT", world_bytes({.name = "Town"}));
    EXPECT_EQ(fixture.import({.folders = {fixture.dir / "elsewhere"}}), kFailed);
    EXPECT_NE(fixture.err.str().find("is outside the game directory"), std::string::npos);
    // This path lies inside the game directory, so it gets past the check of place and fails on
    // existence.
    EXPECT_EQ(fixture.import({.folders = {fixture.game / "missing"}}), kFailed);
    EXPECT_NE(fixture.err.str().find("is not a folder that exists"), std::string::npos);
    EXPECT_EQ(fixture.out.str(), "");
    EXPECT_FALSE(fixture.dir.exists("grec.dat"));
}

TEST(Import, LinksAFoundCategoryFromTheMainOneWhenNoLinkLeadsThere) {
    ImportFixture fixture;
    fixture.world("TOWN.ZZT", world_bytes({.name = "Town"}));
    fixture.dir.write("categ.dat", category_record("Mine"));
    // The deleted record still holds "%c1", but a deleted link leads nowhere, so "Mine" counts as
    // unreachable from the main category.
    fixture.dir.write("grec.dat", link_record("Was here", -1, "%c1"));
    EXPECT_EQ(fixture.import({.category = "Mine"}), kSuccess);
    EXPECT_EQ(fixture.dir.read("categ.dat"), category_record("Mine"));
    // The new link to "Mine" reuses the deleted slot, which puts it before the world's link,
    // appended as record 2.
    EXPECT_EQ(fixture.dir.read("grec.dat"),
              link_record("Mine", 0, "%c1") + link_record("Town", 1, "TOWN"));
}

TEST(Import, WritesNoLinkPastRecord32767) {
    ImportFixture fixture;
    fixture.world("TOWN.ZZT", world_bytes({.name = "Town"}));
    // Every listable record taken; a deleted slot after them is never listed.
    std::string links;
    // Record numbers end at 32767, the largest value of a signed 16-bit number.
    for (int n = 1; n <= 32767; ++n) {
        // Category -2 is not the mark of a deleted slot, which is -1, so these records cannot be
        // reused.
        links += link_record("Taken", -2, "");
    }
    // This is record 32768: free, but past the limit. A search for deleted slots that ignored the
    // limit would put the link here.
    links += link_record("Gone", -1, "");
    fixture.dir.write("grec.dat", links);
    // Unlike a file that is no world, a good world left out for want of room makes the import
    // fail.
    EXPECT_EQ(fixture.import({}), kFailed);
    EXPECT_EQ(fixture.out.str(),
              "skipped  TOWN.ZZT: the link file is full: links past record 32767 are never "
              "listed\n"
              "0 added, 0 already there, 1 skipped\n");
    EXPECT_EQ(fixture.dir.read("grec.dat"), links);
    // The category is not made either, as no link to it could be written and it would stay empty
    // and out of reach.
    EXPECT_EQ(fixture.dir.read("categ.dat"), "");
}

}  // namespace
}  // namespace quorvel::tools
