// Building the find's index in one pass over the link file, with the walk
// over category links that tells which categories the menu can reach and
// by which chain, and the ranked search of a typed text.
#include "player/find_index.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "catalogue/address.hpp"
#include "catalogue/catalogue_lock.hpp"
#include "catalogue/listing.hpp"
#include "catalogue/world_lookup.hpp"
#include "console/screen/cp437.hpp"
#include "console/screen/near_letters.hpp"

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
        const auto byte = static_cast<std::uint8_t>(c);
        c = static_cast<char>(
            console::cp437::fold_case(console::cp437::without_accent(console::cp437::fold_case(byte))));
    }
    return folded;
}

namespace {

// The links the menu lists, each category's up to the view's capacity, and
// the category count, read in one step under the lock.
struct ListedLinks {
    std::vector<IndexedLink> links;
    long double category_count = 0;
    std::vector<catalogue::CategoryRecord> categories;  // 1 on, as the file numbers them
};

ListedLinks read_listed(catalogue::Catalogue& catalogue) {
    ListedLinks listed;
    std::vector<std::size_t> listed_per_category(kCategorySlots, 0);
    const catalogue::CatalogueLock lock(catalogue);
    listed.category_count = catalogue.category_count();
    listed.categories = catalogue.read_categories(static_cast<std::size_t>(
        std::min(std::floor(listed.category_count),
                 static_cast<long double>(catalogue::kLastCategoryField))));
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
                                    .address = link.address,
                                    .file = {}});
            return catalogue::Walk::go_on;
        });
    return listed;
}

// For each category, the one from whose links the main one's walk first
// reaches it, or -1.
std::vector<std::int64_t> reached_from(const ListedLinks& listed) {
    std::vector<std::vector<std::int64_t>> leads_to(kCategorySlots);
    for (const IndexedLink& link : listed.links) {
        // A target past every category a link can name lists no link.
        const std::int64_t target =
            catalogue::whole_target(catalogue::field_text(link.address), listed.category_count);
        if (target >= 0 && target < static_cast<std::int64_t>(kCategorySlots)) {
            leads_to[static_cast<std::size_t>(link.category)].push_back(target);
        }
    }
    return catalogue::first_reached_from(leads_to);
}

// Each reached category's path: its parent's, " / ", its own name; a
// parent comes before its children in the walk, so each path is made once
// from the one before.
std::vector<std::string> paths_of(const std::vector<std::int64_t>& from,
                                  const std::vector<catalogue::CategoryRecord>& categories) {
    std::vector<std::string> paths(categories.size() + 1);
    paths[0] = catalogue::kMainCategoryName;
    std::vector<bool> made(paths.size(), false);
    made[0] = true;
    std::vector<std::size_t> chain;
    for (std::size_t c = 1; c < paths.size(); ++c) {
        for (std::size_t at = c; !made[at] && from[at] >= 0; at = static_cast<std::size_t>(from[at])) {
            chain.push_back(at);
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const std::size_t parent = static_cast<std::size_t>(from[*it]);
            const std::string_view name =
                catalogue::without_fill(catalogue::field_text(categories[*it - 1].name));
            paths[*it] = parent == 0 ? std::string(name) : paths[parent] + " / " + std::string(name);
            made[*it] = true;
        }
        chain.clear();
    }
    return paths;
}

}  // namespace

FindIndex FindIndex::build(catalogue::Catalogue& catalogue,
                           const std::filesystem::path& game_directory) {
    ListedLinks listed = read_listed(catalogue);
    const std::vector<std::int64_t> from = reached_from(listed);
    FindIndex index;
    index.paths_ = paths_of(from, listed.categories);
    // The main category's name is no word of a link's place: every link
    // of the main category would hold its letters.
    for (std::size_t c = 0; c < index.paths_.size(); ++c) {
        index.folded_paths_.push_back(c == 0 ? std::string() : fold_text(index.paths_[c]));
    }
    for (IndexedLink& link : listed.links) {
        if (from[static_cast<std::size_t>(link.category)] < 0) {
            continue;
        }
        const std::string_view address =
            catalogue::without_fill(catalogue::field_text(link.address));
        if (!catalogue::is_category_link(address)) {
            link.file = console::cp437::decoded_if_utf8(
                catalogue::alias_target(game_directory, address).value_or(std::string(address)));
        }
        const std::string name =
            fold_text(catalogue::without_fill(catalogue::field_text(link.name)));
        const std::string file = fold_text(link.file);
        index.folded_.push_back({.head = head_of(name),
                                 .name_pairs = pair_mask(name),
                                 .file_pairs = pair_mask(file),
                                 .at = static_cast<std::uint32_t>(index.folded_text_.size()),
                                 .file_length = static_cast<std::uint32_t>(file.size()),
                                 .category = link.category,
                                 .name_length = static_cast<std::uint8_t>(name.size())});
        index.folded_text_ += name;
        index.folded_text_ += file;
        index.links_.push_back(std::move(link));
    }
    return index;
}

const std::string& FindIndex::path_of(std::int16_t category) const {
    static const std::string kNone;
    const auto at = static_cast<std::size_t>(category);
    return category >= 0 && at < paths_.size() ? paths_[at] : kNone;
}

FindIndex::Reach FindIndex::reach(const Folded& folded, std::int16_t category) const {
    const std::string_view all = folded_text_;
    const std::string_view name = all.substr(folded.at, folded.name_length);
    const std::string_view file = all.substr(folded.at + folded.name_length, folded.file_length);
    const std::uint64_t in_path = words_in_path_[static_cast<std::size_t>(category)];
    Reach farthest = Reach::name;
    for (std::size_t w = 0; w < words_.size(); ++w) {
        const std::uint64_t pairs = word_pairs_[w];
        if ((folded.name_pairs & pairs) == pairs && name.find(words_[w]) != std::string_view::npos) {
            continue;
        }
        if (((in_path >> w) & 1U) != 0) {
            farthest = std::max(farthest, Reach::path);
            continue;
        }
        if ((folded.file_pairs & pairs) == pairs && file.find(words_[w]) != std::string_view::npos) {
            farthest = Reach::file;
            continue;
        }
        return Reach::none;
    }
    return farthest;
}

void FindIndex::find(std::string_view text, std::vector<std::size_t>& matches) const {
    const std::string wanted = fold_text(text);
    matches.clear();
    contains_.clear();
    for (std::vector<std::size_t>& group : by_reach_) {
        group.clear();
    }
    if (wanted.find_first_not_of(' ') == std::string::npos) {
        for (std::size_t i = 0; i < folded_.size(); ++i) {
            matches.push_back(i);
        }
        return;
    }
    words_.clear();
    word_pairs_.clear();
    for (std::size_t at = 0; at < wanted.size();) {
        const std::size_t end = std::min(wanted.find(' ', at), wanted.size());
        if (end > at) {
            words_.push_back(wanted.substr(at, end - at));
            word_pairs_.push_back(pair_mask(words_.back()));
        }
        at = end + 1;
    }
    words_in_path_.assign(kCategorySlots, 0);
    for (std::size_t c = 0; c < folded_paths_.size(); ++c) {
        for (std::size_t w = 0; w < words_.size(); ++w) {
            if (folded_paths_[c].find(words_[w]) != std::string::npos) {
                words_in_path_[c] |= std::uint64_t{1} << w;
            }
        }
    }
    // Every link is looked at on every key, so most are settled by numbers
    // alone: the head for a name that starts with the text, the pair masks
    // for a name or file that cannot hold it or a word of it.
    const std::string_view all = folded_text_;
    const std::uint64_t mask = head_mask(wanted.size());
    const std::uint64_t head = head_of(wanted) & mask;
    const std::uint64_t pairs = pair_mask(wanted);
    const bool head_decides = wanted.size() <= sizeof head;
    for (std::size_t i = 0; i < folded_.size(); ++i) {
        const Folded& folded = folded_[i];
        const std::string_view name = all.substr(folded.at, folded.name_length);
        if ((folded.head & mask) == head && folded.name_length >= wanted.size() &&
            (head_decides || name.starts_with(wanted))) {
            matches.push_back(i);
        } else if ((folded.name_pairs & pairs) == pairs &&
                   name.find(wanted) != std::string_view::npos) {
            contains_.push_back(i);
        } else if (const Reach found = reach(folded, folded.category); found != Reach::none) {
            by_reach_[static_cast<std::size_t>(found)].push_back(i);
        }
    }
    matches.insert(matches.end(), contains_.begin(), contains_.end());
    for (const std::vector<std::size_t>& group : by_reach_) {
        matches.insert(matches.end(), group.begin(), group.end());
    }
}

}  // namespace quorvel::player
