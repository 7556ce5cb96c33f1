// The survey of a catalogue on its own: the listing of every link held, the
// categories reached from the main one, the files' sizes, and the records
// past 32,767 handed over by the later walk.
#include "tools/survey.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::tools {
namespace {

using catalogue::Listing;
using testing::category_record;
using testing::link_record;

TEST(Survey, ListsEachLinkByTheMenusRuleAndReachesAlongListedLinks) {
    testing::TempDir dir;
    // Three categories and a partial fourth of ten bytes.
    dir.write("categ.dat", category_record("One") + category_record("Two") +
                               category_record("Three") + std::string(10, 'p'));
    // 1 leads main to 1, 3 leads 1 to 3; 6 would lead to 2 but is deleted;
    // category 3 then holds 101 links (7 to 107) and one more (108) that
    // would lead to 2 but comes after its hundredth; a partial record ends
    // the file.
    std::string links = link_record("To One", 0, "%c1") + link_record("Gone", -1, "OLD") +
                        link_record("To Three", 1, "%c3") + link_record("Stray", 7, "STRAY") +
                        link_record("Below", -4, "BELOW") + link_record("To Two", -1, "%c2");
    for (int i = 7; i <= 107; ++i) {
        links += link_record("In Three " + std::to_string(i), 3, "W");
    }
    links += link_record("Late", 3, "%c2");
    dir.write("grec.dat", links + "part");
    catalogue::Catalogue catalogue(dir.path());
    const Survey found = survey(catalogue);

    ASSERT_EQ(found.categories.size(), 3U);
    EXPECT_EQ(found.last_category(), 3);
    EXPECT_EQ(found.partial_category_bytes(), 10U);
    EXPECT_EQ(found.link_records(), 108);
    EXPECT_EQ(found.partial_link_bytes(), 4U);
    ASSERT_EQ(found.links.size(), 108U);
    ASSERT_EQ(found.listing.size(), 108U);
    const std::vector<std::pair<std::size_t, Listing>> expected = {
        {1, Listing::listed},           {2, Listing::deleted},
        {3, Listing::listed},           {4, Listing::no_such_category},
        {5, Listing::no_such_category}, {6, Listing::deleted},
        {7, Listing::listed},           {106, Listing::listed},
        {107, Listing::past_capacity},  {108, Listing::past_capacity},
    };
    for (const auto& [record, listing] : expected) {
        EXPECT_EQ(found.listing[record - 1], listing) << "record " << record;
    }
    EXPECT_EQ(found.reached, (std::vector<bool>{true, true, false, true}));
}

TEST(Survey, HandsOverTheRecordsPastTheLastListableOneInOrder) {
    testing::TempDir dir;
    // 32,769 deleted slots but for record 32,767 and 32,768, links of main.
    std::string links;
    for (int i = 1; i <= 32769; ++i) {
        const bool kept = i == 32767 || i == 32768;
        links += link_record(kept ? "Kept" : "", kept ? 0 : -1, "W");
    }
    dir.write("grec.dat", links);
    catalogue::Catalogue catalogue(dir.path());
    const Survey found = survey(catalogue);
    ASSERT_EQ(found.links.size(), 32767U);
    EXPECT_EQ(found.listing.back(), Listing::listed);
    EXPECT_EQ(found.link_records(), 32769);

    std::vector<std::pair<std::int64_t, Listing>> later;
    for_each_later_link(catalogue, found, {},
                        [&](std::int64_t number, const catalogue::LinkRecord& /*link*/,
                            Listing listing) { later.emplace_back(number, listing); });
    EXPECT_EQ(later, (std::vector<std::pair<std::int64_t, Listing>>{
                         {32768, Listing::past_last_record}, {32769, Listing::deleted}}));
}

}  // namespace
}  // namespace quorvel::tools
