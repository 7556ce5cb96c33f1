// The find's index over small catalogues: which links it holds (only those
// the menu can list) and the order of the matches of a text.
#include "player/find_index.hpp"

#include <gtest/gtest.h>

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
    return FindIndex::build(catalogue);
}

TEST(FindIndex, OrdersNameStartsThenNamesThenAddressesEachInRecordOrder) {
    const FindIndex index = index_of(
        "", link_record("Big Town", 0, "BIG") + link_record("Town of ZZT", 0, "TOWN") +
                link_record("Caves", 0, "WORLDS/TOWNISH") + link_record("town two", 0, "T2") +
                link_record("Plain", 0, "PLAIN") + link_record("Gone Town", -1, "GONE"));
    struct Case {
        std::string text;
        std::string matches;
    };
    const std::vector<Case> cases = {
        {"town", "Town of ZZT@2, town two@4, Big Town@1, Caves@3"},
        {"TOWN O", "Town of ZZT@2"},
        // Eight bytes and more of a name's start.
        {"big town", "Big Town@1"},
        {"town of zz", "Town of ZZT@2"},
        {"town of zzx", ""},
        {"worlds/", "Caves@3"},
        {"n t", "town two@4"},
        // The blanks that fill a field are not part of the name.
        {"plain ", ""},
        {"zebra", ""},
        {"", "Big Town@1, Town of ZZT@2, Caves@3, town two@4, Plain@5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(found(index, c.text), c.matches) << "text \"" << c.text << "\"";
    }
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
