// One pass over each catalogue file, then the listing and the reach worked
// out from the records in memory.
#include "tools/survey.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

#include "catalogue/address.hpp"
#include "catalogue/catalogue_lock.hpp"

namespace quorvel::tools {

namespace {

// A progress line is worth showing from this many later records on.
constexpr std::int64_t kProgressFrom = 1'000'000;

}  // namespace

std::uint64_t Survey::partial_category_bytes() const {
    return category_bytes % catalogue::kCategoryRecordSize;
}

std::uint64_t Survey::partial_link_bytes() const {
    return link_bytes % catalogue::kLinkRecordSize;
}

namespace {

// The counts and the records of both files (the links up to record
// 32,767), taken in one step under the lock, so that they are the
// catalogue of one moment.
void read_records(catalogue::Catalogue& catalogue, Survey& result) {
    const catalogue::CatalogueLock lock(catalogue);
    result.category_count = catalogue.category_count();
    // The counts are the files' lengths over their record lengths, exact in
    // a long double for any length a file here can have.
    const auto bytes_of = [](long double count, std::size_t record_size) {
        return static_cast<std::uint64_t>(
            std::llround(count * static_cast<long double>(record_size)));
    };
    result.category_bytes = bytes_of(result.category_count, catalogue::kCategoryRecordSize);
    result.link_bytes = bytes_of(catalogue.link_record_count(), catalogue::kLinkRecordSize);
    const std::uint64_t categories = result.category_bytes / catalogue::kCategoryRecordSize;
    result.categories = catalogue.read_categories(static_cast<std::size_t>(categories));
    result.links.reserve(
        static_cast<std::size_t>(std::min(result.link_records(), catalogue::kLastListableRecord)));
    catalogue::walk_links(
        catalogue, 1, catalogue::kLastListableRecord,
        [&](std::int64_t /*number*/, std::span<const char, catalogue::kLinkRecordSize> record) {
            result.links.push_back(catalogue::decode_link(record));
            return catalogue::Walk::go_on;
        });
}

// The listing of each link held, by the menu's rule.
void work_out_listing(Survey& result) {
    // Links listed so far in each category, by the 16-bit field's value.
    constexpr std::size_t kFieldValues = std::size_t{1} << 16;
    std::vector<std::uint32_t> listed_in(kFieldValues, 0);
    result.listing.resize(result.links.size(), catalogue::Listing::listed);
    for (std::size_t at = 0; at < result.links.size(); ++at) {
        const std::int16_t category = result.links[at].category;
        std::uint32_t& listed = listed_in[static_cast<std::uint16_t>(category)];
        result.listing[at] = catalogue::listing_of(static_cast<std::int64_t>(at) + 1, category,
                                                   listed, result.last_category());
        if (result.listing[at] == catalogue::Listing::listed) {
            ++listed;
        }
    }
}

// The reach: from the main category along listed category links that show
// a category with its links.
void work_out_reach(Survey& result) {
    std::vector<std::vector<std::int64_t>> targets(result.categories.size() + 1);
    for (std::size_t at = 0; at < result.links.size(); ++at) {
        if (result.listing[at] != catalogue::Listing::listed) {
            continue;
        }
        const std::int64_t target = catalogue::whole_target(
            catalogue::field_text(result.links[at].address), result.category_count);
        if (target >= 0) {
            targets[static_cast<std::size_t>(result.links[at].category)].push_back(target);
        }
    }
    result.reached = catalogue::reached_from_main(targets);
}

}  // namespace

Survey survey(catalogue::Catalogue& catalogue) {
    Survey result;
    read_records(catalogue, result);
    work_out_listing(result);
    work_out_reach(result);
    return result;
}

void for_each_later_link(
    catalogue::Catalogue& catalogue, const Survey& survey, const LaterLinks& options,
    const std::function<void(std::int64_t number, const catalogue::LinkRecord& link,
                             catalogue::Listing listing)>& each) {
    const std::int64_t total = survey.link_records();
    const bool progress = options.progress_to != nullptr && total >= kProgressFrom;
    catalogue::walk_link_blocks(
        catalogue, static_cast<std::int64_t>(survey.links.size()) + 1, total,
        [&](std::int64_t first, std::span<const char> block) {
            std::int64_t number = first;
            for (std::size_t at = 0; at < block.size(); at += catalogue::kLinkRecordSize) {
                const catalogue::LinkRecord link =
                    catalogue::decode_link(block.subspan(at).first<catalogue::kLinkRecordSize>());
                each(number, link, catalogue::listing_of(number, link.category, 0));
                ++number;
            }
            if (progress) {
                *options.progress_to << "\rquorvel " << options.tool << ": read " << number - 1
                                     << " of " << total << " link records" << std::flush;
            }
            return catalogue::Walk::go_on;
        });
    if (progress) {
        *options.progress_to << "\r" << std::string(70, ' ') << "\r" << std::flush;
    }
}

std::vector<bool> holds_worlds(const Survey& survey) {
    const std::size_t size = survey.categories.size() + 1;
    // The listed category links as (target, from), sorted by target, so
    // that the links to a category are one run of them.
    std::vector<std::pair<std::int64_t, std::int64_t>> links_to;
    std::vector<bool> holds(size, false);
    std::vector<std::int64_t> pending;
    for (std::size_t at = 0; at < survey.links.size(); ++at) {
        const catalogue::LinkRecord& link = survey.links[at];
        if (survey.listing[at] == catalogue::Listing::deleted || link.category < 0 ||
            static_cast<std::size_t>(link.category) >= size) {
            continue;
        }
        const std::string_view address = catalogue::field_text(link.address);
        if (!catalogue::is_category_link(address)) {
            if (!holds[static_cast<std::size_t>(link.category)]) {
                holds[static_cast<std::size_t>(link.category)] = true;
                pending.push_back(link.category);
            }
            continue;
        }
        const std::int64_t target = catalogue::whole_target(address, survey.category_count);
        if (survey.listing[at] == catalogue::Listing::listed && target >= 0) {
            links_to.emplace_back(target, link.category);
        }
    }
    std::sort(links_to.begin(), links_to.end());
    // From each category holding a world up to every category leading to it.
    while (!pending.empty()) {
        const std::int64_t category = pending.back();
        pending.pop_back();
        auto link = std::lower_bound(links_to.begin(), links_to.end(),
                                     std::pair<std::int64_t, std::int64_t>{category, -1});
        for (; link != links_to.end() && link->first == category; ++link) {
            if (!holds[static_cast<std::size_t>(link->second)]) {
                holds[static_cast<std::size_t>(link->second)] = true;
                pending.push_back(link->second);
            }
        }
    }
    return holds;
}

}  // namespace quorvel::tools
