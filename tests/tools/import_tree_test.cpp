// Importing whole trees of folders: every world reachable from the main
// category by following category links, each address opening its own file as
// the game looks it up, the layout after the folders, a re-import that adds
// nothing, and the files a walk must never open or loop on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "catalogue/world_lookup.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/import_fixture.hpp"
#include "tools/tools.hpp"

namespace quorvel::tools {
namespace {

namespace fs = std::filesystem;
using testing::Game;
using testing::put_world;
using testing::read_links;
using testing::walk_catalogue;

using TreeFixture = testing::ImportFixture;

std::string three_digits(int n) {
    std::string digits = std::to_string(n);
    return std::string(3 - digits.size(), '0') + digits;
}

// An archive as players keep them: game folders, some nested, some with one
// world, long names with blanks, saved games and read-me files beside the
// worlds, a FIFO and a symbolic link back up the tree.
void make_archive(const fs::path& games) {
    for (int n = 0; n < 120; ++n) {
        put_world(games / ("Game " + three_digits(n)) / "MAIN.ZZT",
                  {.name = "Game " + three_digits(n)});
    }
    put_world(games / "Two" / "A.ZZT", {.name = "Alpha"});
    put_world(games / "Two" / "B.SZT", {.game = Game::super_zzt, .name = "Beta"});
    put_world(games / "Two" / "SAVED.SAV", {.name = "Alpha", .saved = true});
    put_world(games / "Two" / "B1.SZT", {.game = Game::super_zzt, .name = "Beta", .saved = true});
    put_world(games / "Two" / "Inner" / "C.ZZT", {.name = "Gamma"});
    put_world(games / "Two" / "Inner" / "D.ZZT", {.name = "Delta"});
    put_world(games / "A Very Long Folder Name, With Blanks" / "Deeper Still" / "the world.zzt",
              {.name = "Far Away"});
    put_world(games / "A Very Long Folder Name, With Blanks" / "Deeper Still" / "other.zzt",
              {.name = "Far Away"});
    std::FILE* readme = std::fopen((games / "Two" / "README.TXT").c_str(), "w");
    std::fclose(readme);
    ::mkfifo((games / "Two" / "PIPE.ZZT").c_str(), 0600);
    fs::create_directory_symlink("..", games / "Two" / "Inner" / "loop");
}

TEST(ImportTree, EveryWorldIsReachableAndOpensItsOwnFile) {
    TreeFixture fixture;
    const fs::path games = fixture.game / "games";
    make_archive(games);
    EXPECT_EQ(fixture.import({.folders = {games}}), kSuccess) << fixture.err.str();
    EXPECT_NE(fixture.out.str().find("skipped  games/Two/PIPE.ZZT: not a regular file"),
              std::string::npos)
        << fixture.out.str();
    EXPECT_NE(fixture.out.str().find("126 added, 0 already there, 5 skipped\n"), std::string::npos)
        << fixture.out.str();

    const testing::Walked walked = walk_catalogue(fixture.links());
    // 120 one-world folders and four more worlds of Two and the long folder
    // in the top category and its continuation; Two and Inner have their
    // own, as does the long folder's "Deeper Still" with two worlds.
    std::set<std::string> opened;
    catalogue::WorldLookup lookup(fixture.game);
    for (const testing::ReadLink& link : walked.worlds) {
        const std::optional<std::string> path = lookup.find(link.address);
        ASSERT_TRUE(path) << link.address;
        opened.insert(fs::canonical(*path).string());
        EXPECT_LE(link.address.size(), 40U);
    }
    EXPECT_EQ(walked.worlds.size(), 126U);
    EXPECT_EQ(opened.size(), 126U);
    EXPECT_TRUE(opened.contains(
        fs::canonical(games / "A Very Long Folder Name, With Blanks/Deeper Still/the world.zzt")
            .string()));
    // One link in the main category; no category lists more than 100.
    EXPECT_EQ(walked.categories.at(0).size(), 1U);
    for (const auto& [number, listed] : walked.categories) {
        EXPECT_LE(listed.size(), 100U) << number;
    }
    // Titles that repeat in one category are told apart by the file.
    std::set<std::string> names;
    for (const testing::ReadLink& link : walked.worlds) {
        names.insert(std::to_string(link.category) + link.name);
    }
    EXPECT_EQ(names.size(), walked.worlds.size());

    // Renamed, the top category is still the folder's: nothing is added.
    std::string categories = fixture.dir.read("categ.dat");
    categories.replace(0, 30, testing::category_record("My archive"));
    fixture.dir.write("categ.dat", categories);
    const std::string links = fixture.dir.read("grec.dat");
    EXPECT_EQ(fixture.import({.folders = {games}}), kSuccess);
    EXPECT_EQ(fixture.dir.read("grec.dat"), links);
    EXPECT_NE(fixture.out.str().find("0 added, 126 already there, 5 skipped\n"), std::string::npos)
        << fixture.out.str();

    // A new world in a game folder goes where that folder's world is.
    put_world(games / "Two" / "Inner" / "E.ZZT", {.name = "Epsilon"});
    EXPECT_EQ(fixture.import({.folders = {games}}), kSuccess);
    const std::vector<testing::ReadLink> after = fixture.links();
    std::int16_t inner = -1;
    std::int16_t added = -2;
    for (const testing::ReadLink& link : after) {
        inner = link.name == "Gamma" ? link.category : inner;
        added = link.name == "Epsilon" ? link.category : added;
    }
    EXPECT_EQ(added, inner);
}

// The archive of put_archive: its categories are named after the games,
// none holds nothing but one category link, repeated titles are told apart
// in their category, what is not a world is a line each without changing
// the status, and the linked game folder is linked where it is.
TEST(ImportTree, CategoriesAreNamedAfterTheGames) {
    TreeFixture fixture;
    testing::put_archive(fixture.game / "zzt");
    EXPECT_EQ(fixture.import({.folders = {fixture.game / "zzt"}}), kSuccess) << fixture.err.str();
    const std::vector<std::string> outline = {
        "zzt -> [zzt]",
        "  Author -> [Author]",
        "    Deep Game / WORLDS -> [Deep Game / WORLDS]",
        "      Caves = zzt/Author/Deep Game/WORLDS/CAVES",
        "      River: RIVER = zzt/Author/Deep Game/WORLDS/RIVER",
        "      River: RIVER2 = zzt/Author/Deep Game/WORLDS/RIVER2",
        "    Fire Quest 2000: THEGEMET = zzt/Author/Fire Quest 2000/THEGEMET",
        "  Saga -> [Saga]",
        "    DISK 1 -> [DISK 1]",
        "      The Extremely Dark: Part One = QVLINKS/THEE0001",
        "      The Extremely Dark: Part Two = QVLINKS/THEE0002",
        "    DISK 2: Town = zzt/Saga/DISK 2/TOWN",
        "  Solitary -> [Solitary]",
        "    Peak = QVLINKS/PEAK0001",
        "    Vale = QVLINKS/VALE0001",
        "  Town = zzt/Town/TOWN",
    };
    EXPECT_EQ(
        testing::catalogue_outline(fixture.dir.read("categ.dat"), fixture.dir.read("grec.dat")),
        outline);
    const std::string printed = fixture.out.str();
    for (const char* line : {
             "skipped  zzt/.hidden old versions: a folder whose name starts with a dot, not walked"
             " (name it to import it)\n",
             "skipped  zzt/Author/Deep Game/WORLDS/CAVES.SAV: a saved game, not a world\n",
             "skipped  zzt/Author/Fire Quest 2000/THEGEMET.HI: a high-score file, not a world\n",
             "skipped  zzt/Saga/README.TXT: not a world (its name ends in neither .ZZT nor .SZT)\n",
             "skipped  zzt/Favourite: a symbolic link to zzt/Saga/DISK 1, whose worlds are linked"
             " where that folder is\n",
             "10 added, 0 already there, 5 skipped\n",
         }) {
        EXPECT_NE(printed.find(line), std::string::npos) << line << printed;
    }
    // No category of the import holds nothing but one category link.
    const testing::Walked walked = walk_catalogue(fixture.links());
    for (const auto& [number, listed] : walked.categories) {
        EXPECT_FALSE(number != 0 && listed.size() == 1 && listed.front().address.starts_with("%c"))
            << number;
    }

    // Again, nothing is added; the dot-folder named is imported.
    const std::string links = fixture.dir.read("grec.dat");
    EXPECT_EQ(fixture.import({.folders = {fixture.game / "zzt"}}), kSuccess);
    EXPECT_EQ(fixture.dir.read("grec.dat"), links);
    EXPECT_NE(fixture.out.str().find("0 added, 10 already there, 5 skipped\n"), std::string::npos)
        << fixture.out.str();
    EXPECT_EQ(fixture.import({.folders = {fixture.game / "zzt" / ".hidden old versions"}}),
              kSuccess);
    EXPECT_NE(fixture.out.str().find("1 added, 0 already there, 0 skipped\n"), std::string::npos)
        << fixture.out.str();
}

// A folder reached through two symbolic links alone is walked through the
// first, and the second's line says where its worlds are.
TEST(ImportTree, AFolderReachedOnlyThroughLinksIsLinkedOnce) {
    TreeFixture fixture;
    put_world(fixture.game / "elsewhere" / "X.ZZT", {.name = "X"});
    put_world(fixture.game / "elsewhere" / "Y.ZZT", {.name = "Y"});
    put_world(fixture.game / "g" / "ONE.ZZT", {.name = "One"});
    fs::create_directory_symlink("../elsewhere", fixture.game / "g" / "first");
    fs::create_directory_symlink("../elsewhere", fixture.game / "g" / "second");
    EXPECT_EQ(fixture.import({.folders = {fixture.game / "g"}, .follow_outside = true}), kSuccess);
    EXPECT_NE(fixture.out.str().find("skipped  g/second: a symbolic link to elsewhere, whose worlds"
                                     " are linked where another link to it is, g/first\n"),
              std::string::npos)
        << fixture.out.str();
    EXPECT_EQ(
        testing::catalogue_outline(fixture.dir.read("categ.dat"), fixture.dir.read("grec.dat")),
        (std::vector<std::string>{"g -> [g]", "  One = g/ONE", "  first -> [first]",
                                  "    X = g/first/X", "    Y = g/first/Y"}));
}

// A catalogue an earlier import made with a category for each folder keeps
// its names: a new world goes where its folder's worlds are.
TEST(ImportTree, AnEarlierImportsCategoriesAreNeverRenamed) {
    TreeFixture fixture;
    put_world(fixture.game / "g" / "Deep Game" / "WORLDS" / "CAVES.ZZT", {.name = "Caves"});
    put_world(fixture.game / "g" / "Deep Game" / "WORLDS" / "RIVER.ZZT", {.name = "River"});
    const std::string categories = testing::category_record("g") +
                                   testing::category_record("Deep Game") +
                                   testing::category_record("WORLDS");
    const std::string links = testing::link_record("g", 0, "%c1") +
                              testing::link_record("Deep Game", 1, "%c2") +
                              testing::link_record("WORLDS", 2, "%c3") +
                              testing::link_record("Caves", 3, "g/Deep Game/WORLDS/CAVES");
    fixture.dir.write("categ.dat", categories);
    fixture.dir.write("grec.dat", links);
    EXPECT_EQ(fixture.import({.folders = {fixture.game / "g"}}), kSuccess) << fixture.out.str();
    EXPECT_EQ(fixture.dir.read("categ.dat"), categories);
    EXPECT_EQ(fixture.dir.read("grec.dat"),
              links + testing::link_record("River", 3, "g/Deep Game/WORLDS/RIVER"));
}

TEST(ImportTree, TopOnlyReadsTheFolderItself) {
    TreeFixture fixture;
    put_world(fixture.game / "w" / "TOP.ZZT", {.name = "Top"});
    put_world(fixture.game / "w" / "sub" / "LOW.ZZT", {.name = "Low"});
    EXPECT_EQ(fixture.import({.folders = {fixture.game / "w"}, .whole_tree = false}), kSuccess);
    EXPECT_EQ(fixture.dir.read("grec.dat"),
              testing::link_record("w", 0, "%c1") + testing::link_record("Top", 1, "w/TOP"));
}

TEST(ImportTree, SeveralFoldersUnderOneCategory) {
    TreeFixture fixture;
    put_world(fixture.game / "a" / "ONE.ZZT", {.name = "One"});
    put_world(fixture.game / "a" / "TWO.ZZT", {.name = "Two"});
    put_world(fixture.game / "b" / "THREE.ZZT", {.name = "Three"});
    EXPECT_EQ(
        fixture.import({.category = "All", .folders = {fixture.game / "a", fixture.game / "b"}}),
        kSuccess);
    // "b", of one world, puts it straight into "All", named after "b".
    EXPECT_EQ(fixture.dir.read("categ.dat"),
              testing::category_record("All") + testing::category_record("a"));
    EXPECT_EQ(fixture.dir.read("grec.dat"), testing::link_record("All", 0, "%c1") +
                                                testing::link_record("a", 1, "%c2") +
                                                testing::link_record("b: Three", 1, "b/THREE") +
                                                testing::link_record("One", 2, "a/ONE") +
                                                testing::link_record("Two", 2, "a/TWO"));
}

TEST(ImportTree, NeverUsesACategoryPastTheSixteenBitField) {
    TreeFixture fixture;
    put_world(fixture.game / "w" / "TOWN.ZZT", {.name = "Town"});
    // 33,000 categories, the last named like the folder and empty: a link
    // could not name it, so it is not taken up, and no new one fits.
    std::string categories;
    for (int n = 1; n < 33000; ++n) {
        categories += testing::category_record("Other");
    }
    fixture.dir.write("categ.dat", categories + testing::category_record("w"));
    EXPECT_EQ(fixture.import({.folders = {fixture.game / "w"}}), kFailed);
    EXPECT_FALSE(fixture.dir.exists("grec.dat") && !fixture.dir.read("grec.dat").empty());
    EXPECT_NE(fixture.out.str().find("the category file holds 32767 categories"), std::string::npos)
        << fixture.out.str();
}

TEST(ImportTree, AFileNameIsPrintedWithoutControlBytesOrInvalidUtf8) {
    TreeFixture fixture;
    put_world(fixture.game / "w" / "x\x1b]2;owned\x07\xff.zzt", {.name = "Named"});
    EXPECT_EQ(fixture.import({.folders = {fixture.game / "w"}}), kSuccess);
    const std::string printed = fixture.out.str();
    EXPECT_EQ(printed.find('\x1b'), std::string::npos);
    EXPECT_EQ(printed.find('\xff'), std::string::npos);
    EXPECT_NE(printed.find("w/x\\x1B]2;owned\\x07\\xFF.zzt"), std::string::npos) << printed;
}

// Names in UTF-8 are kept in code page 437 by near letters: the folder
// "\u0141\u00f3d\u017a" names its category "L\u00f3dz" (\u00f3 is 0xA2), a
// nameless world takes its file's stem, "SM\u00d8RREBR\u00d8D", as
// "SMORREBROD", a header's name in UTF-8 is turned as a file name is, and
// only a script with no Latin form becomes "?".
TEST(ImportTree, NamesInUtf8TakeTheirNearLetters) {
    TreeFixture fixture;
    const fs::path folder = fixture.game / "w" /
                            "\xC5\x81\xC3\xB3"
                            "d\xC5\xBA";
    put_world(folder /
                  "SM\xC3\x98RREBR\xC3\x98"
                  "D.ZZT",
              {.name = ""});
    put_world(folder / "M.ZZT", {.name = "Mar\xC3\xAD"
                                         "a"});
    put_world(folder / "\xE3\x82\xBC\xE3\x83\x83\xE3\x83\x88.zzt", {.name = ""});
    EXPECT_EQ(fixture.import({.folders = {fixture.game / "w"}}), kSuccess) << fixture.err.str();
    std::set<std::string> names;
    for (const testing::ReadLink& link : fixture.links()) {
        names.insert(link.name);
    }
    // "w" holds nothing but the folder, so the two are one category.
    EXPECT_EQ(names, (std::set<std::string>{"w / L\xA2"
                                            "dz",
                                            "SMORREBROD",
                                            "Mar\xA1"
                                            "a",
                                            "???"}));
    EXPECT_NE(fixture.dir.read("categ.dat")
                  .find(testing::category_record("w / L\xA2"
                                                 "dz")),
              std::string::npos);
}

}  // namespace
}  // namespace quorvel::tools
