// The address format of a link: a category link's address is "%c" and the
// number of the category it shows; every other address is a world, handed to
// the game as it stands. The menu follows links and the tools report on them
// by these same rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/ending/ending.hpp"
#include "console/numbers/reals.hpp"

namespace quorvel::catalogue {

// What a category link's address begins with.
inline constexpr std::string_view kCategoryLinkPrefix = "%c";

// The name shown for category 0, which has no record.
inline constexpr std::string_view kMainCategoryName = "Main Category";

// A category link's address begins with "%c"; its target follows.
bool is_category_link(std::string_view address);

// The address of a link to category `number`.
std::string category_address(long long number);

// What using a category link does, worked out without changing anything, so
// that the menu follows a link by the same rules the catalogue check reports
// it by.
struct CategoryTarget {
    // Reading the target ended the program ("Overflow", "Type mismatch"):
    // the ending as read_number raised it, for the menu to throw as it is.
    std::optional<console::Ending> failure;
    // The target as a single-precision real, as the state holds it.
    console::Single target = 0;
    // Whether the link shows its target: from 0 up to the category count.
    // Otherwise using it does nothing.
    bool shown = false;
    // A shown target above 0 that rounds to record 0 (at most 0.5): drawing
    // the category's name then ends the program with "Bad record number".
    bool name_unreadable = false;
};

// The target of a category link's address (one that is_category_link
// accepts) in a catalogue of `category_count` categories.
CategoryTarget category_target(std::string_view address, long double category_count);

// The name of the link by which a category too long for one list goes on in
// the next, its continuation.
inline constexpr std::string_view kMoreName = "More ...";

// The categories reached from the main one along category links, where
// `leads_to[c]` holds the categories that category c's links show (each
// below leads_to.size(), which must be at least 1): element c of the result
// says whether category c is reached.
std::vector<bool> reached_from_main(const std::vector<std::vector<std::int64_t>>& leads_to);

// The same walk, breadth first: element c of the result is the category
// from whose links category c was first reached (the fewest category links
// from the main one), 0 for the main category itself, and -1 for a
// category not reached.
std::vector<std::int64_t> first_reached_from(
    const std::vector<std::vector<std::int64_t>>& leads_to);

}  // namespace quorvel::catalogue
