// The find's index over small catalogues: which links it holds (only those
// the menu can list) and the order of the matches of a text.
#include "player/find_index.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/command_fixture.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::player {
namespace {

using testing::category_record;
using testing::link_record;
using testing::trimmed;

// The matches' names as "name@record", in the order found.
std::string found(const FindIndex& index, const std::string& text) {
    std::vector<std::size_t> matches;
    index.find(text, matches);
    std::string out;
    for (const std::size_t i : matches) {
        const IndexedLink& link = index.links()[i];
        out += (out.empty() ? "" : ", ") + trimmed(catalogue::field_text(link.name)) + "@" +
               std::to_string(link.record);
    }
    return out;
}

FindIndex index_of(const std::string& categories, const std::string& links) {
    testing::TempDir dir;
    dir.write("categ.dat", categories);
    dir.write("grec.dat", links);
    catalogue::Catalogue catalogue(dir.path());
    return FindIndex::build(catalogue, dir.path());
}

// A small archive: an author's category holding a game's, a world of the
// game reached through an alias, a world of the same name elsewhere, a
// name made from "\u0141\u00f3d\u017a" and an address in UTF-8.
struct Archive {
    testing::TempDir dir;
    FindIndex index;

    Archive() : index(make(dir)) {}

    static FindIndex make(const testing::TempDir& dir) {
        dir.write("categ.dat", category_record("Some Author") + category_record("Beta Game"));
        dir.write("grec.dat", link_record("Some Author", 0, "%c1") +
                                  link_record("Beta Game", 1, "%c2") +
                                  link_record("River", 2, "QVLINKS/RIVE0001") +
                                  link_record("River", 1, "AUTHOR/OTHER/RIVER") +
                                  link_record("Riverside", 0, "RIVSIDE") +
                                  link_record("The River", 0, "TRIVER") +
                                  link_record("L\xA2"
                                              "dz",
                                              1, "LODZ") +
                                  link_record("Town", 0,
                                              "Sm\xC3\xB8rrebr\xC3\xB8"
                                              "d/TOWN"));
        std::filesystem::create_directory(dir / "QVLINKS");
        std::filesystem::create_symlink("../Some Author/Beta Game/RIVER.ZZT",
                                        dir / "QVLINKS" / "RIVE0001.ZZT");
        catalogue::Catalogue catalogue(dir.path());
        return FindIndex::build(catalogue, dir.path());
    }
};

TEST(FindIndex, OrdersNameStartsThenNamesThenLinksHoldingEveryWord) {
    const Archive archive;
    struct Case {
        std::string text;
        std::string matches;
    };
    const std::vector<Case> cases = {
        {"river", "River@3, River@4, Riverside@5, The River@6"},
        {"RIVER", "River@3, River@4, Riverside@5, The River@6"},
        // A word of the category path tells the two Rivers apart, in
        // either order; "oth" is only in the other one's file.
        {"river beta", "River@3"},
        {"beta river", "River@3"},
        {"river oth", "River@4"},
        {"some author / beta", "River@3"},
        // The one whose name holds both words before those that need the
        // path ("t" is in "Some Author"; the main category's name is no
        // one's path, so Riverside has no "t").
        {"river t", "The River@6, River@3, River@4"},
        // Among links that need the path, those whose words begin words
        // there first: "b" begins "Beta", "r" is inside "Some Author".
        // Town@8 holds both inside the words of its file.
        {"r b", "River@3, Beta Game@2, Town@8"},
        // A name that holds the text, then the links whose path does.
        {"author",
         "Some Author@1, Beta Game@2, River@3, River@4, L\xA2"
         "dz@7"},
        // Accents and the UTF-8 of a file name fold to plain letters.
        {"lodz",
         "L\xA2"
         "dz@7"},
        {"L\xA2"
         "DZ",
         "L\xA2"
         "dz@7"},
        {"smorrebrod", "Town@8"},
        // The alias's own name is not where the world is.
        {"rive0001", ""},
        {"river zzz", ""},
        {"",
         "Some Author@1, Beta Game@2, River@3, River@4, Riverside@5, The River@6, L\xA2"
         "dz@7, Town@8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(found(archive.index, c.text), c.matches) << "text \"" << c.text << "\"";
    }
}

// Typed on key by key, and taken back, the find gives what a find of each
// text alone gives: a text that goes on from the last one is found among
// the last one's matches only.
TEST(FindIndex, TypingOnFindsWhatAFreshFindFinds) {
    const Archive typed;
    for (const std::string text :
         {"r", "ri", "riv", "river", "river ", "river b", "river be", "river", "river o",
          "river ot", "r", "", "s", "so", "some a", "some au", "sm", "smo"}) {
        const Archive fresh;
        EXPECT_EQ(found(typed.index, text), found(fresh.index, text)) << "text \"" << text << "\"";
    }
}

TEST(FindIndex, KnowsEachCategorysPathAndEachWorldsRealFile) {
    const Archive archive;
    EXPECT_EQ(archive.index.path_of(0), "Main Category");
    EXPECT_EQ(archive.index.path_of(1), "Some Author");
    EXPECT_EQ(archive.index.path_of(2), "Some Author / Beta Game");
    const std::vector<IndexedLink>& links = archive.index.links();
    EXPECT_EQ(links[0].file, "");
    EXPECT_EQ(links[2].file, "Some Author/Beta Game/RIVER.ZZT");
    EXPECT_EQ(links[3].file, "AUTHOR/OTHER/RIVER");
    EXPECT_EQ(links[7].file, "Smorrebrod/TOWN");
}

// A continuation goes by the path of the category it continues: the walk
// reaches "Archive (2)" by Archive's "More ..." link, and "Deep" from it.
TEST(FindIndex, AContinuationHasThePathOfTheCategoryItContinues) {
    const FindIndex index = index_of(
        category_record("Archive") + category_record("Archive (2)") + category_record("Deep"),
        link_record("Archive", 0, "%c1") + link_record("More ...", 1, "%c2") +
            link_record("Deep", 2, "%c3") + link_record("Cave", 3, "CAVE"));
    EXPECT_EQ(index.path_of(2), "Archive");
    EXPECT_EQ(index.path_of(3), "Archive / Deep");
    EXPECT_EQ(found(index, "cave archive"), "Cave@4");
    EXPECT_EQ(found(index, "cave (2)"), "");
}

TEST(FindIndex, FoldsTheCodePagesLettersOfTextNameAndAddress) {
    // "Église" stored with É (0x90), "école" with é (0x82).
    const FindIndex index = index_of("", link_record("\x90glise", 0, "E1") +
                                             link_record("\x82"
                                                         "cole",
                                                         0, "E2") +
                                             link_record("Other", 0, "\x90T\x90"));
    EXPECT_EQ(found(index, "\x82gl"), "\x90glise@1");
    EXPECT_EQ(found(index,
                    "\x90"
                    "COLE"),
              "\x82"
              "cole@2");
    EXPECT_EQ(found(index, "\x82t"), "Other@3");
}

TEST(FindIndex, HoldsOnlyTheLinksTheMenuCanList) {
    // Main (0) links to 1; 1 links to 2 (chained); category 3 is reached by
    // no link; category 4 only by a deleted link; 5 lies past the last
    // category; 2.5 is a fraction.
    std::string links = link_record("To One", 0, "%c1") + link_record("To Two", 1, "%c2") +
                        link_record("Deep", 2, "DEEP") + link_record("Lost", 3, "LOST") +
                        link_record("To Four", -1, "%c4") + link_record("In Four", 4, "FOUR") +
                        link_record("To Five", 0, "%c5") + link_record("Half", 0, "%c2.5");
    const std::string categories = category_record("One") + category_record("Two") +
                                   category_record("Three") + category_record("Four");
    const FindIndex index = index_of(categories, links);
    EXPECT_EQ(found(index, ""), "To One@1, To Two@2, Deep@3, To Five@7, Half@8");
    // The position is the link's place in its own category's list.
    EXPECT_EQ(index.links()[2].category, 2);
    EXPECT_EQ(index.links()[2].position, 1);
}

TEST(FindIndex, LeavesOutLinksPastTheHundredthOfACategory) {
    std::string links;
    for (int i = 1; i <= 101; ++i) {
        links += link_record("Link " + std::to_string(i), 0, "W" + std::to_string(i));
    }
    const FindIndex index = index_of("", links);
    ASSERT_EQ(index.links().size(), 100U);
    EXPECT_EQ(found(index, "link 10"), "Link 10@10, Link 100@100");
    EXPECT_EQ(index.links()[99].position, 100);
}

}  // namespace
}  // namespace quorvel::player
