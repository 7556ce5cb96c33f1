// Rebuilding the list of the current category's links by one pass over the
// link file, and finding an entry by its on-screen position.
#include "catalogue/category_view.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "catalogue/catalogue_lock.hpp"

namespace quorvel::catalogue {

namespace {

// A value no 16-bit category field can hold.
constexpr std::int32_t kNoCategory = std::numeric_limits<std::uint16_t>::max() + 1;

// The category field value that equals `current` as a number, or
// kNoCategory when there is none (a fraction, a value out of the 16-bit
// range, a NaN). Every 16-bit integer is exact as a single, so comparing
// integers afterwards gives the same answer as comparing each field as a
// single, and keeps the conversion out of the loop.
std::int32_t matching_field(console::Single current) {
    constexpr auto kLowest = static_cast<console::Single>(std::numeric_limits<std::int16_t>::min());
    constexpr auto kHighest =
        static_cast<console::Single>(std::numeric_limits<std::int16_t>::max());
    if (!(current >= kLowest && current <= kHighest) || std::trunc(current) != current) {
        return kNoCategory;
    }
    return static_cast<std::int32_t>(current);
}

}  // namespace

const ViewEntry* CategoryView::entry_at(console::Single position) const {
    const console::Single whole = std::nearbyint(position);
    // Compared as a real first, so a huge or NaN position never reaches the
    // integer conversion.
    if (!(whole >= 1.0f && whole <= static_cast<console::Single>(stored))) {
        return nullptr;
    }
    return &entries[static_cast<std::size_t>(whole) - 1];
}

bool still_listed(const ViewEntry& entry, console::Single current_category,
                  const LinkRecord& link) {
    return link.name == entry.name && link.category == matching_field(current_category);
}

void CategoryView::add(std::int16_t record, const NameField& name, const AddressField& address) {
    entries[stored] = {.name = name, .record = record, .address = address};
    ++stored;
    link_count = static_cast<console::Single>(stored);
}

CategoryView load_category_view(Catalogue& catalogue, console::Single current_category) {
    CategoryView view;
    const std::int32_t wanted = matching_field(current_category);
    const CatalogueLock lock(catalogue);
    // Links past the view's capacity are left out altogether: counted, they
    // would let the selection move onto positions that show and do nothing.
    // Most records are of other categories, so the record that matches is
    // the one taken out of the loop's straight path, and the count stays in
    // a register until the walk ends.
    std::size_t stored = 0;
    walk_links(catalogue, 1, kLastListableRecord,
               [&](std::int64_t number, std::span<const char, kLinkRecordSize> record) {
                   const std::int16_t category = link_category(record);
                   if (category == wanted) [[unlikely]] {
                       if (listing_of(number, category, stored) == Listing::listed) {
                           ViewEntry& entry = view.entries[stored];
                           std::copy_n(record.begin(), kNameWidth, entry.name.begin());
                           std::copy_n(record.begin() + kLinkAddressOffset, kAddressWidth,
                                       entry.address.begin());
                           entry.record = static_cast<std::int16_t>(number);
                           ++stored;
                       }
                   }
                   return Walk::go_on;
               });
    view.stored = stored;
    view.link_count = static_cast<console::Single>(view.stored);
    return view;
}

}  // namespace quorvel::catalogue
