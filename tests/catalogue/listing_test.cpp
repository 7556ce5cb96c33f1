// The listing rule, the whole target of a category link, and the walk over
// the link file that every scan takes: its bounds, its numbering across
// blocks and its stop.
#include "catalogue/listing.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::catalogue {
namespace {

using testing::link_record;

TEST(ListingRule, TellsEachRecordsPlaceInTheList) {
    struct Case {
        std::int64_t number;
        std::int16_t category;
        std::size_t listed_before;
        std::int64_t last_category;
        Listing expected;
    };
    const std::vector<Case> cases = {
        {1, 0, 0, kLastCategoryField, Listing::listed},
        {32767, 3, 99, kLastCategoryField, Listing::listed},
        {5, 3, 0, 3, Listing::listed},
        {1, kDeletedSlot, 0, kLastCategoryField, Listing::deleted},
        // A deleted slot is one wherever it lies.
        {40000, kDeletedSlot, 0, kLastCategoryField, Listing::deleted},
        {32768, 3, 0, kLastCategoryField, Listing::past_last_record},
        // The record's number is told before its category's count.
        {40000, 3, 100, kLastCategoryField, Listing::past_last_record},
        {5, -2, 0, kLastCategoryField, Listing::no_such_category},
        {5, 4, 0, 3, Listing::no_such_category},
        {5, 3, 100, kLastCategoryField, Listing::past_capacity},
        {5, 3, 100, 3, Listing::past_capacity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " of category " + std::to_string(c.category));
        EXPECT_EQ(listing_of(c.number, c.category, c.listed_before, c.last_category), c.expected);
    }
}

TEST(ListingRule, AWholeTargetIsACategoryOfTheCatalogue) {
    struct Case {
        std::string address;
        std::int64_t expected;
    };
    // In a catalogue of three categories.
    const std::vector<Case> cases = {
        {"%c2", 2},
        {"%c0", 0},
        {"%c3", 3},
        {"%c4", -1},
        {"%c-1", -1},
        {"%c1.5", -1},
        {"%c0.3", -1},
        // Letters read as the number 0: the main category.
        {"%cxyz", 0},
        {"TOWN.ZZT", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(whole_target(c.address, 3), c.expected) << c.address;
    }
}

// Visits of a walk as "number:category" pairs.
std::string walked(Catalogue& catalogue, std::int64_t first, std::int64_t last,
                   std::int64_t stop_at = -1) {
    std::string out;
    walk_links(catalogue, first, last,
               [&](std::int64_t number, std::span<const char, kLinkRecordSize> record) {
                   out += (out.empty() ? "" : " ") + std::to_string(number) + ":" +
                          std::to_string(link_category(record));
                   return number == stop_at ? Walk::stop : Walk::go_on;
               });
    return out;
}

TEST(LinkWalk, VisitsTheWholeRecordsBetweenItsBounds) {
    testing::TempDir dir;
    // Five records whose categories are 10 to 14, then half a record.
    std::string links;
    for (int i = 0; i < 5; ++i) {
        links += link_record("L", static_cast<std::int16_t>(10 + i), "W");
    }
    dir.write("grec.dat", links + std::string(30, 'x'));
    Catalogue catalogue(dir.path());
    struct Case {
        std::int64_t first, last, stop_at;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {1, 3, -1, "1:10 2:11 3:12"},
        {2, 100, -1, "2:11 3:12 4:13 5:14"},
        {1, 100, 2, "1:10 2:11"},
        {4, 4, -1, "4:13"},
        {6, 100, -1, ""},
        {3, 2, -1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(walked(catalogue, c.first, c.last, c.stop_at), c.expected)
            << c.first << " to " << c.last;
    }
}

TEST(LinkWalk, NumbersRecordsAcrossItsBlocks) {
    testing::TempDir dir;
    // More records than one block holds (3,584), each its number's category
    // modulo 1000, so that a record numbered wrongly at a block's start shows.
    constexpr int kRecords = 8000;
    std::string links;
    for (int i = 1; i <= kRecords; ++i) {
        links += link_record("L", static_cast<std::int16_t>(i % 1000), "W");
    }
    dir.write("grec.dat", links);
    Catalogue catalogue(dir.path());
    std::int64_t visits = 0;
    std::int64_t misnumbered = 0;
    walk_links(catalogue, 1, kRecords,
               [&](std::int64_t number, std::span<const char, kLinkRecordSize> record) {
                   ++visits;
                   misnumbered += link_category(record) != number % 1000 ? 1 : 0;
                   return Walk::go_on;
               });
    EXPECT_EQ(visits, kRecords);
    EXPECT_EQ(misnumbered, 0);
    EXPECT_EQ(walked(catalogue, 3584, 3586), "3584:584 3585:585 3586:586");
}

}  // namespace
}  // namespace quorvel::catalogue
