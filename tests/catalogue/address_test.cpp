// The address format: which addresses are category links, and what using
// one does by the rules the menu follows and the catalogue check reports.
#include "catalogue/address.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::catalogue {
namespace {

TEST(CategoryLink, IsAnAddressBeginningWithPercentAndLowerCaseC) {
    EXPECT_TRUE(is_category_link("%c12"));
    EXPECT_TRUE(is_category_link("%c"));
    EXPECT_FALSE(is_category_link("%C12"));
    EXPECT_FALSE(is_category_link(" %c12"));
    EXPECT_EQ(category_address(32767), "%c32767");
}

// The rules a category link is followed by, as the catalogue check also
// reads them: in a catalogue of 2.5 categories (a partial third record).
TEST(CategoryTarget, ShowsTargetsFromZeroToTheCountAndNamesWhatEndsTheProgram) {
    struct Case {
        std::string address;
        bool shown;
        float target;
        bool name_unreadable;
        std::string failure{};  // the ending's text, empty when none
    };
    const std::vector<Case> cases = {
        {.address = "%c0", .shown = true, .target = 0, .name_unreadable = false},
        {.address = "%c", .shown = true, .target = 0, .name_unreadable = false},
        {.address = "%cxyz", .shown = true, .target = 0, .name_unreadable = false},
        {.address = "%c2", .shown = true, .target = 2, .name_unreadable = false},
        {.address = "%c2.5", .shown = true, .target = 2.5f, .name_unreadable = false},
        {.address = "%c2.6", .shown = false, .target = 2.6f, .name_unreadable = false},
        {.address = "%c-1", .shown = false, .target = -1, .name_unreadable = false},
        {.address = "%c0.4", .shown = true, .target = 0.4f, .name_unreadable = true},
        // Rounds to 0, ties to even.
        {.address = "%c0.5", .shown = true, .target = 0.5f, .name_unreadable = true},
        {.address = "%c0.51", .shown = true, .target = 0.51f, .name_unreadable = false},
        {.address = "%c1.5%",
         .shown = false,
         .target = 0,
         .name_unreadable = false,
         .failure = "Type mismatch"},
        {.address = "%c1E999",
         .shown = false,
         .target = 0,
         .name_unreadable = false,
         .failure = "Overflow"},
        // A double, but past the single range.
        {.address = "%c1E39",
         .shown = false,
         .target = 0,
         .name_unreadable = false,
         .failure = "Overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const CategoryTarget target = category_target(c.address, 2.5L);
        EXPECT_EQ(target.failure.has_value(), !c.failure.empty());
        if (target.failure) {
            EXPECT_EQ(target.failure->kind, console::EndingKind::failure);
            EXPECT_EQ(target.failure->text, c.failure);
            continue;
        }
        EXPECT_EQ(target.shown, c.shown);
        EXPECT_EQ(target.target, c.target);
        EXPECT_EQ(target.name_unreadable, c.name_unreadable);
    }
}

TEST(ReachedFromMain, FollowsCategoryLinksFromTheMainCategoryOnly) {
    // 0 shows 2; 2 shows 0 again and 3; 3 shows itself; 1 shows 3 but
    // nothing shows 1; nothing shows 4.
    const std::vector<std::vector<std::int64_t>> leads_to = {{2}, {3}, {0, 3}, {3}, {}};
    EXPECT_EQ(reached_from_main(leads_to), (std::vector<bool>{true, false, true, true, false}));
}

}  // namespace
}  // namespace quorvel::catalogue
