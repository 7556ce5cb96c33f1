// Everything the tools need to know of a catalogue, from one pass over each
// of its two files: the records, which links the menu lists and why the
// others are never listed, and which categories can be reached from the
// main category through the links that are listed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue/records.hpp"

namespace quorvel::tools {

// Where a link record stands in the menu's list.
enum class Listing {
    listed,
    deleted,           // a deleted slot
    past_last_record,  // past record 32,767: the list cannot hold its number
    no_such_category,  // its category is not in the catalogue (or below 0)
    past_capacity,     // after its category's hundredth link
};

inline constexpr std::int64_t kMainCategory = 0;

struct Survey {
    std::vector<catalogue::CategoryRecord> categories;  // category n at n - 1
    std::vector<catalogue::LinkRecord> links;           // record n at n - 1
    std::vector<Listing> listing;                       // for each link
    // The categories shown by a link, 0 to the last whole record; the main
    // category is always reached.
    std::vector<bool> reached;
    long double category_count = 0;  // as the menu compares targets with it
    std::uint64_t category_bytes = 0;
    std::uint64_t link_bytes = 0;

    std::int64_t last_category() const { return static_cast<std::int64_t>(categories.size()); }
    // Bytes of a partial record at the file's end (0 when there is none).
    std::uint64_t partial_category_bytes() const;
    std::uint64_t partial_link_bytes() const;
};

Survey survey(catalogue::Catalogue& catalogue);

// The category a category link shows with all its links, or -1 when using
// it shows none: a target outside the catalogue, a fraction, or one that
// ends the program.
std::int64_t whole_target(std::string_view address, long double category_count);

// The why of a link that is never listed, for people.
std::string listing_reason(Listing listing, std::int16_t category, const Survey& survey);

}  // namespace quorvel::tools
