// Everything the tools need to know of a catalogue, from one pass over each
// of its two files: the records, which links the menu lists and why the
// others are never listed, and which categories can be reached from the
// main category through the links that are listed. Only the link records the
// menu can list (up to record 32,767) are held; the ones after them, which a
// damaged or sparse link file may hold by the million, are read block by
// block when a tool needs them, so that memory stays bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue/listing.hpp"
#include "catalogue/records.hpp"

namespace quorvel::tools {

inline constexpr std::int64_t kMainCategory = 0;

struct Survey {
    std::vector<catalogue::CategoryRecord> categories;  // category n at n - 1
    std::vector<catalogue::LinkRecord> links;           // record n at n - 1, up to record 32,767
    std::vector<catalogue::Listing> listing;            // for each link
    // The categories shown by a link, 0 to the last whole record; the main
    // category is always reached.
    std::vector<bool> reached;
    long double category_count = 0;  // as the menu compares targets with it
    std::uint64_t category_bytes = 0;
    std::uint64_t link_bytes = 0;

    std::int64_t last_category() const { return static_cast<std::int64_t>(categories.size()); }
    // The whole link records of the file, those not held included.
    std::int64_t link_records() const {
        return static_cast<std::int64_t>(link_bytes / catalogue::kLinkRecordSize);
    }
    // Bytes of a partial record at the file's end (0 when there is none).
    std::uint64_t partial_category_bytes() const;
    std::uint64_t partial_link_bytes() const;
};

Survey survey(catalogue::Catalogue& catalogue);

// Calls `each` with each whole link record after the ones the survey holds,
// in record order: block by block, each block read under the catalogue's
// lock and handed over with the lock let go (unless the caller holds it),
// so that what `each` prints holds no other program up. Past record 32,767 a record is never
// listed; its Listing is deleted or past_last_record. With `progress` set, a line on `progress_to`
// tells how far a long run has come.
struct LaterLinks {
    std::ostream* progress_to = nullptr;
    std::string_view tool;
};
void for_each_later_link(
    catalogue::Catalogue& catalogue, const Survey& survey, const LaterLinks& options,
    const std::function<void(std::int64_t number, const catalogue::LinkRecord& link,
                             catalogue::Listing listing)>& each);

// For each category, 0 to the last, whether a world is linked in it or in a
// category its listed category links lead to: a category that holds none
// is what an import cut short leaves, or a category made to be filled.
std::vector<bool> holds_worlds(const Survey& survey);

}  // namespace quorvel::tools
