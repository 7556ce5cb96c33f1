// Which link records the menu lists, and the one walk over the link file
// that every scan of it takes. A category's list holds the links whose
// category field is the category's exact number, in record order, up to
// record 32,767 (the list's record numbers are 16-bit) and no more than
// the first 100; a category link shows its target with all its links when
// the target is a whole category of the catalogue. The view, the find, the
// recently-played list and the tools' survey all apply this one rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "catalogue/catalogue.hpp"
#include "catalogue/records.hpp"

namespace quorvel::catalogue {

// The links one category lists at most.
inline constexpr std::size_t kViewCapacity = 100;
// Record numbers in the view are signed 16-bit, so only records up to this
// one can be listed.
inline constexpr std::int64_t kLastListableRecord = 32767;
// The highest category a link's 16-bit field can name.
inline constexpr std::int64_t kLastCategoryField = std::numeric_limits<std::int16_t>::max();

// Where a link record stands in the menu's list.
enum class Listing {
    listed,
    deleted,           // a deleted slot
    past_last_record,  // past record 32,767: the list cannot hold its number
    no_such_category,  // its category is not in the catalogue (or below 0)
    past_capacity,     // after its category's hundredth link
};

// The listing rule for link record `number` of `category`, when
// `listed_before` links of that category come before it in record order
// and the catalogue's last category is `last_category` (by default every
// category the field can name, for a caller that has not read the
// category file).
constexpr Listing listing_of(std::int64_t number, std::int16_t category, std::size_t listed_before,
                             std::int64_t last_category = kLastCategoryField) {
    if (category == kDeletedSlot) {
        return Listing::deleted;
    }
    if (number > kLastListableRecord) {
        return Listing::past_last_record;
    }
    if (category < 0 || category > last_category) {
        return Listing::no_such_category;
    }
    if (listed_before >= kViewCapacity) {
        return Listing::past_capacity;
    }
    return Listing::listed;
}

// The category a category link shows with all its links, or -1 when using
// it shows none: not a category link, a target outside the catalogue of
// `category_count` categories, a fraction, or one that ends the program.
std::int64_t whole_target(std::string_view address, long double category_count);

// Whether a walk goes on after a record.
enum class Walk { go_on, stop };

// The one walk over the link file: calls `each(first_number, block)` with
// the whole link records from record `first` up to record `last` (or the
// file's end), block by block in record order. Each block is read under the
// catalogue's lock, which is let go before `each` runs unless the caller
// holds it around the walk; the block stays valid until `each` returns.
template <typename EachBlock>
void walk_link_blocks(Catalogue& catalogue, std::int64_t first, std::int64_t last,
                      EachBlock&& each) {
    std::int64_t number = first;
    for (;;) {
        const std::span<const char> block = catalogue.read_link_block(number, last);
        if (block.empty()) {
            return;
        }
        if (each(number, block) == Walk::stop) {
            return;
        }
        number += static_cast<std::int64_t>(block.size() / kLinkRecordSize);
    }
}

// The same walk record by record: `each(number, record)` for each whole
// link record from `first` to `last`, until it returns Walk::stop. Kept in
// the header so that the loop of a rebuild is compiled with its body.
template <typename EachRecord>
void walk_links(Catalogue& catalogue, std::int64_t first, std::int64_t last, EachRecord&& each) {
    walk_link_blocks(catalogue, first, last, [&](std::int64_t number, std::span<const char> block) {
        for (std::size_t at = 0; at < block.size(); at += kLinkRecordSize, ++number) {
            if (each(number, block.subspan(at).first<kLinkRecordSize>()) == Walk::stop) {
                return Walk::stop;
            }
        }
        return Walk::go_on;
    });
}

}  // namespace quorvel::catalogue
