// Building the find's index in one pass over the link file, with the walk
// over category links that tells which categories the menu can reach, and
// the ranked search of a typed text.
#include "commands/find_index.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "catalogue/catalogue_lock.hpp"
#include "catalogue/category_view.hpp"
#include "commands/navigation.hpp"
#include "console/screen/cp437.hpp"

namespace quorvel::commands {

namespace {

// Every category number a link's 16-bit field can hold from 0 up.
constexpr std::size_t kCategorySlots = 32768;

std::string_view trimmed(std::string_view field) {
    const std::size_t end = field.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : field.substr(0, end + 1);
}

// The category a link leads to, when it is a category link whose target the
// menu shows as a list: a whole number from 0 up to the category count.
// Otherwise (a world, a target that ends the program or lists nothing) -1.
std::int32_t listed_target(std::string_view address, long double category_count) {
    if (!is_category_link(address)) {
        return -1;
    }
    const CategoryTarget target = category_target(address, category_count);
    if (target.failure || !target.shown || std::trunc(target.target) != target.target ||
        target.target >= static_cast<float>(kCategorySlots)) {
        return -1;
    }
    return static_cast<std::int32_t>(target.target);
}

}  // namespace

std::string fold_text(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        c = static_cast<char>(console::cp437::fold_case(static_cast<std::uint8_t>(c)));
    }
    return folded;
}

FindIndex FindIndex::build(catalogue::Catalogue& catalogue) {
    std::vector<IndexedLink> listed;
    std::vector<std::size_t> listed_per_category(kCategorySlots, 0);
    long double category_count = 0;
    {
        const catalogue::CatalogueLock lock(catalogue);
        category_count = catalogue.category_count();
        std::int64_t number = 1;
        for (;;) {
            const std::span<const char> block =
                catalogue.read_link_block(number, catalogue::kLastListableRecord);
            if (block.empty()) {
                break;
            }
            for (std::size_t at = 0; at < block.size();
                 at += catalogue::kLinkRecordSize, ++number) {
                const auto record = block.subspan(at).first<catalogue::kLinkRecordSize>();
                const std::int16_t category = catalogue::link_category(record);
                if (category < 0) {
                    continue;
                }
                std::size_t& count = listed_per_category[static_cast<std::size_t>(category)];
                if (count == catalogue::kViewCapacity) {
                    continue;
                }
                ++count;
                const catalogue::LinkRecord link = catalogue::decode_link(record);
                listed.push_back({.record = static_cast<std::int16_t>(number),
                                  .category = category,
                                  .position = static_cast<float>(count),
                                  .name = link.name,
                                  .address = link.address});
            }
        }
    }

    // The categories reached from the main one by the category links of
    // categories already reached.
    std::vector<std::vector<std::int32_t>> leads_to(kCategorySlots);
    for (const IndexedLink& link : listed) {
        const std::int32_t target =
            listed_target(catalogue::field_text(link.address), category_count);
        if (target >= 0) {
            leads_to[static_cast<std::size_t>(link.category)].push_back(target);
        }
    }
    std::vector<bool> reached(kCategorySlots, false);
    std::vector<std::int32_t> to_visit = {0};
    reached[0] = true;
    while (!to_visit.empty()) {
        const std::int32_t category = to_visit.back();
        to_visit.pop_back();
        for (const std::int32_t target : leads_to[static_cast<std::size_t>(category)]) {
            if (!reached[static_cast<std::size_t>(target)]) {
                reached[static_cast<std::size_t>(target)] = true;
                to_visit.push_back(target);
            }
        }
    }

    FindIndex index;
    for (const IndexedLink& link : listed) {
        if (!reached[static_cast<std::size_t>(link.category)]) {
            continue;
        }
        const std::string name = fold_text(trimmed(catalogue::field_text(link.name)));
        const std::string address = fold_text(trimmed(catalogue::field_text(link.address)));
        index.folded_.push_back({.at = static_cast<std::uint32_t>(index.folded_text_.size()),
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
    // Every link is looked at on every key: the first byte is compared
    // before the rest, which settles most names that do not start so.
    const std::string_view all = folded_text_;
    const char first = wanted.front();
    for (std::size_t i = 0; i < folded_.size(); ++i) {
        const Folded& folded = folded_[i];
        const std::string_view name = all.substr(folded.at, folded.name_length);
        if (!name.empty() && name.front() == first && name.starts_with(wanted)) {
            matches.push_back(i);
        } else if (name.find(wanted) != std::string_view::npos) {
            contains_.push_back(i);
        } else if (all.substr(folded.at + folded.name_length, folded.address_length).find(wanted) !=
                   std::string_view::npos) {
            in_address_.push_back(i);
        }
    }
    matches.insert(matches.end(), contains_.begin(), contains_.end());
    matches.insert(matches.end(), in_address_.begin(), in_address_.end());
}

}  // namespace quorvel::commands
