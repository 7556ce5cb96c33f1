// The links of the current category, in record order: what the menu lists.
// It holds names, addresses and record numbers as the rebuild read them;
// commands read a listed link afresh by its record number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "catalogue/catalogue.hpp"
#include "catalogue/listing.hpp"
#include "catalogue/records.hpp"
#include "console/numbers/reals.hpp"

namespace quorvel::catalogue {

struct ViewEntry {
    NameField name{};
    std::int16_t record = 0;
    AddressField address{};  // shown under the window by the player's menu
};

struct CategoryView {
    // The links listed: the category's first kViewCapacity listable link
    // records, as a real like every count the menu uses ...
    console::Single link_count = 0;
    // ... and as the number of entries that hold a link.
    std::size_t stored = 0;
    std::array<ViewEntry, kViewCapacity> entries{};

    // The entry at a 1-based position, or nullptr when the position (a real,
    // rounded to nearest, ties to even) designates no stored entry.
    const ViewEntry* entry_at(console::Single position) const;

    // Puts a link at the end of the list (which must have room).
    void add(std::int16_t record, const NameField& name, const AddressField& address);
};

// Whether `link`, read afresh by the entry's record number, is still the
// link the entry listed: its name as listed, in the category on show.
// Another program may have renamed, deleted or reused it since.
bool still_listed(const ViewEntry& entry, console::Single current_category, const LinkRecord& link);

// Rebuilds the view of `current_category`: the links the listing rule
// lists in it (listing.hpp), in ascending record order, as one locked step.
CategoryView load_category_view(Catalogue& catalogue, console::Single current_category);

}  // namespace quorvel::catalogue
