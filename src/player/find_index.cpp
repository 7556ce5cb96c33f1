// Building the find's index in one pass over the link file, with the walk
// over category links that tells which categories the menu can reach, and
// the ranked search of a typed text.
#include "player/find_index.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "catalogue/address.hpp"
#include "catalogue/catalogue_lock.hpp"
#include "catalogue/listing.hpp"
#include "console/screen/cp437.hpp"

namespace quorvel::player {

namespace {

// Every category number a link's 16-bit field can hold from 0 up.
constexpr std::size_t kCategorySlots = 32768;

// The bit of a pair of adjacent bytes in a pair mask.
std::uint64_t pair_bit(char first, char second) {
    constexpr unsigned kMaskBits = 64;
    constexpr unsigned kMultiplier = 31;
    const unsigned hash =
        static_cast<unsigned char>(first) * kMultiplier + static_cast<unsigned char>(second);
    return std::uint64_t{1} << (hash % kMaskBits);
}

std::uint64_t pair_mask(std::string_view text) {
    std::uint64_t mask = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        mask |= pair_bit(text[i - 1], text[i]);
    }
    return mask;
}

// Up to the first eight bytes of `text` as one number, in memory order,
// zero past its end.
std::uint64_t head_of(std::string_view text) {
    std::uint64_t head = 0;
    std::memcpy(&head, text.data(), std::min(text.size(), sizeof head));
    return head;
}

// The mask that keeps the first `length` bytes of a head.
std::uint64_t head_mask(std::size_t length) {
    if (length >= sizeof(std::uint64_t)) {
        return ~std::uint64_t{0};
    }
    std::uint64_t mask = 0;
    std::memset(&mask, 0xFF, length);
    return mask;
}

}  // namespace

std::string fold_text(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        c = static_cast<char>(console::cp437::fold_case(static_cast<std::uint8_t>(c)));
    }
    return folded;
}

namespace {

// The links the menu lists, each category's up to the view's capacity, and
// the category count, read in one step under the lock.
struct ListedLinks {
    std::vector<IndexedLink> links;
    long double category_count = 0;
};

ListedLinks read_listed(catalogue::Catalogue& catalogue) {
    ListedLinks listed;
    std::vector<std::size_t> listed_per_category(kCategorySlots, 0);
    const catalogue::CatalogueLock lock(catalogue);
    listed.category_count = catalogue.category_count();
    catalogue::walk_links(
        catalogue, 1, catalogue::kLastListableRecord,
        [&](std::int64_t number, std::span<const char, catalogue::kLinkRecordSize> record) {
            const std::int16_t category = catalogue::link_category(record);
            if (category < 0) {
                return catalogue::Walk::go_on;
            }
            std::size_t& count = listed_per_category[static_cast<std::size_t>(category)];
            if (catalogue::listing_of(number, category, count) != catalogue::Listing::listed) {
                return catalogue::Walk::go_on;
            }
            ++count;
            const catalogue::LinkRecord link = catalogue::decode_link(record);
            listed.links.push_back({.record = static_cast<std::int16_t>(number),
                                    .category = category,
                                    .position = static_cast<console::Single>(count),
                                    .name = link.name,
                                    .address = link.address});
            return catalogue::Walk::go_on;
        });
    return listed;
}

// The categories reached from the main one by the category links of
// categories already reached.
std::vector<bool> reached_categories(const ListedLinks& listed) {
    std::vector<std::vector<std::int64_t>> leads_to(kCategorySlots);
    for (const IndexedLink& link : listed.links) {
        // A target past every category a link can name lists no link.
        const std::int64_t target =
            catalogue::whole_target(catalogue::field_text(link.address), listed.category_count);
        if (target >= 0 && target < static_cast<std::int64_t>(kCategorySlots)) {
            leads_to[static_cast<std::size_t>(link.category)].push_back(target);
        }
    }
    return catalogue::reached_from_main(leads_to);
}

}  // namespace

FindIndex FindIndex::build(catalogue::Catalogue& catalogue) {
    const ListedLinks listed = read_listed(catalogue);
    const std::vector<bool> reached = reached_categories(listed);
    FindIndex index;
    for (const IndexedLink& link : listed.links) {
        if (!reached[static_cast<std::size_t>(link.category)]) {
            continue;
        }
        const std::string name =
            fold_text(catalogue::without_fill(catalogue::field_text(link.name)));
        const std::string address =
            fold_text(catalogue::without_fill(catalogue::field_text(link.address)));
        index.folded_.push_back({.head = head_of(name),
                                 .name_pairs = pair_mask(name),
                                 .address_pairs = pair_mask(address),
                                 .at = static_cast<std::uint32_t>(index.folded_text_.size()),
                                 .name_length = static_cast<std::uint8_t>(name.size()),
                                 .address_length = static_cast<std::uint8_t>(address.size())});
        index.folded_text_ += name;
        index.folded_text_ += address;
        index.links_.push_back(link);
    }
    return index;
}

void FindIndex::find(std::string_view text, std::vector<std::size_t>& matches) const {
    const std::string wanted = fold_text(text);
    matches.clear();
    contains_.clear();
    in_address_.clear();
    if (wanted.empty()) {
        for (std::size_t i = 0; i < folded_.size(); ++i) {
            matches.push_back(i);
        }
        return;
    }
    // Every link is looked at on every key, so most are settled by numbers
    // alone: the head for a name that starts with the text, the pair masks
    // for a name or address that cannot hold it.
    const std::string_view all = folded_text_;
    const std::uint64_t mask = head_mask(wanted.size());
    const std::uint64_t head = head_of(wanted) & mask;
    const std::uint64_t pairs = pair_mask(wanted);
    const bool head_decides = wanted.size() <= sizeof head;
    for (std::size_t i = 0; i < folded_.size(); ++i) {
        const Folded& folded = folded_[i];
        if ((folded.head & mask) == head && folded.name_length >= wanted.size() &&
            (head_decides || all.substr(folded.at, folded.name_length).starts_with(wanted))) {
            matches.push_back(i);
        } else if ((folded.name_pairs & pairs) == pairs &&
                   all.substr(folded.at, folded.name_length).find(wanted) !=
                       std::string_view::npos) {
            contains_.push_back(i);
        } else if ((folded.address_pairs & pairs) == pairs &&
                   all.substr(folded.at + folded.name_length, folded.address_length).find(wanted) !=
                       std::string_view::npos) {
            in_address_.push_back(i);
        }
    }
    matches.insert(matches.end(), contains_.begin(), contains_.end());
    matches.insert(matches.end(), in_address_.begin(), in_address_.end());
}

}  // namespace quorvel::player
