// One pass over each catalogue file, then the listing and the reach worked
// out from the records in memory.
#include "tools/survey.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <utility>

#include "catalogue/address.hpp"
#include "catalogue/catalogue_lock.hpp"
#include "catalogue/category_view.hpp"

namespace quorvel::tools {

namespace {

constexpr std::int64_t kEveryRecord = std::numeric_limits<std::int64_t>::max();
// A progress line is worth showing from this many later records on.
constexpr std::int64_t kProgressFrom = 1'000'000;

}  // namespace

std::uint64_t Survey::partial_category_bytes() const {
    return category_bytes % catalogue::kCategoryRecordSize;
}

std::uint64_t Survey::partial_link_bytes() const {
    return link_bytes % catalogue::kLinkRecordSize;
}

std::int64_t whole_target(std::string_view address, long double category_count) {
    if (!catalogue::is_category_link(address)) {
        return -1;
    }
    const catalogue::CategoryTarget target = catalogue::category_target(address, category_count);
    if (target.failure || !target.shown || target.name_unreadable ||
        std::trunc(target.target) != target.target) {
        return -1;
    }
    return static_cast<std::int64_t>(target.target);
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
    for (;;) {
        const std::span<const char> block = catalogue.read_link_block(
            static_cast<std::int64_t>(result.links.size()) + 1, catalogue::kLastListableRecord);
        if (block.empty()) {
            break;
        }
        for (std::size_t at = 0; at < block.size(); at += catalogue::kLinkRecordSize) {
            result.links.push_back(
                catalogue::decode_link(block.subspan(at).first<catalogue::kLinkRecordSize>()));
        }
    }
}

// The listing: each category's first hundred links up to record 32,767, as
// the view is built.
void work_out_listing(Survey& result) {
    // Links met so far in each category, by the 16-bit field's value.
    constexpr std::size_t kFieldValues = std::size_t{1} << 16;
    std::vector<std::uint32_t> listed_in(kFieldValues, 0);
    result.listing.resize(result.links.size(), Listing::listed);
    for (std::size_t at = 0; at < result.links.size(); ++at) {
        const std::int16_t category = result.links[at].category;
        Listing& listing = result.listing[at];
        if (category == catalogue::kDeletedSlot) {
            listing = Listing::deleted;
        } else if (static_cast<std::int64_t>(at) + 1 > catalogue::kLastListableRecord) {
            listing = Listing::past_last_record;
        } else if (category < 0 || category > result.last_category()) {
            listing = Listing::no_such_category;
        } else if (++listed_in[static_cast<std::uint16_t>(category)] > catalogue::kViewCapacity) {
            listing = Listing::past_capacity;
        }
    }
}

// The reach: from the main category along listed category links that show
// a category with its links.
void work_out_reach(Survey& result) {
    std::vector<std::vector<std::int64_t>> targets(result.categories.size() + 1);
    for (std::size_t at = 0; at < result.links.size(); ++at) {
        if (result.listing[at] != Listing::listed) {
            continue;
        }
        const std::int64_t target =
            whole_target(catalogue::field_text(result.links[at].address), result.category_count);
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
                             Listing listing)>& each) {
    const std::int64_t total = survey.link_records();
    const bool progress = options.progress_to != nullptr && total >= kProgressFrom;
    std::int64_t next = static_cast<std::int64_t>(survey.links.size()) + 1;
    std::vector<catalogue::LinkRecord> records;
    while (next <= total) {
        // The block is copied out while the lock is held, and used after.
        records.clear();
        {
            const std::span<const char> block = catalogue.read_link_block(next, kEveryRecord);
            if (block.empty()) {
                break;
            }
            for (std::size_t at = 0; at < block.size(); at += catalogue::kLinkRecordSize) {
                records.push_back(
                    catalogue::decode_link(block.subspan(at).first<catalogue::kLinkRecordSize>()));
            }
        }
        for (const catalogue::LinkRecord& link : records) {
            each(next, link,
                 link.category == catalogue::kDeletedSlot ? Listing::deleted
                                                          : Listing::past_last_record);
            ++next;
        }
        if (progress) {
            *options.progress_to << "\rquorvel " << options.tool << ": read " << next - 1 << " of "
                                 << total << " link records" << std::flush;
        }
    }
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
        if (survey.listing[at] == Listing::deleted || link.category < 0 ||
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
        const std::int64_t target = whole_target(address, survey.category_count);
        if (survey.listing[at] == Listing::listed && target >= 0) {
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

std::string listing_reason(Listing listing, std::int16_t category, const Survey& survey) {
    switch (listing) {
        case Listing::listed:
            return "listed";
        case Listing::deleted:
            return "deleted slot";
        case Listing::past_last_record:
            return "never listed: past record 32767, the last the list can hold";
        case Listing::no_such_category:
            if (category < 0) {
                return "never listed: category " + std::to_string(category) + " can never be shown";
            }
            return "never listed: category " + std::to_string(category) +
                   " is not in the catalogue (categ.dat holds " +
                   std::to_string(survey.last_category()) + ")";
        case Listing::past_capacity:
            return "never listed: after the 100 links category " + std::to_string(category) +
                   " lists";
    }
    return {};
}

}  // namespace quorvel::tools
