// Building the find's index in one pass over the link file, with the walk
// over category links that tells which categories the menu can reach and
// by which chain, and the ranked search of a typed text.
#include "player/find_index.hpp"

#include <algorithm>
#include <cctype>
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
        c = static_cast<char>(console::cp437::fold_case(
            console::cp437::without_accent(console::cp437::fold_case(byte))));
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

// The walk from the main category: for each category, the one from whose
// links it is first reached (or -1), and whether it is reached by that
// category's "More ..." link, as its continuation.
struct Reached {
    std::vector<std::int64_t> from;
    std::vector<bool> continues;
};

Reached reached_from(const ListedLinks& listed) {
    std::vector<std::vector<std::int64_t>> leads_to(kCategorySlots);
    std::vector<std::pair<std::int16_t, std::int64_t>> more_links;
    for (const IndexedLink& link : listed.links) {
        // A target past every category a link can name lists no link.
        const std::int64_t target =
            catalogue::whole_target(catalogue::field_text(link.address), listed.category_count);
        if (target >= 0 && target < static_cast<std::int64_t>(kCategorySlots)) {
            leads_to[static_cast<std::size_t>(link.category)].push_back(target);
            if (catalogue::without_fill(catalogue::field_text(link.name)) == catalogue::kMoreName) {
                more_links.emplace_back(link.category, target);
            }
        }
    }
    Reached reached{catalogue::first_reached_from(leads_to), std::vector<bool>(kCategorySlots)};
    for (const auto& [category, target] : more_links) {
        const auto at = static_cast<std::size_t>(target);
        if (target != 0 && reached.from[at] == category) {
            reached.continues[at] = true;
        }
    }
    return reached;
}

// Each reached category's path: its parent's, " / ", its own name (a
// continuation's is the path of the category it continues); a parent comes
// before its children in the walk, so each path is made once from the one
// before.
std::vector<std::string> paths_of(const Reached& reached,
                                  const std::vector<catalogue::CategoryRecord>& categories) {
    std::vector<std::string> paths(categories.size() + 1);
    paths[0] = catalogue::kMainCategoryName;
    std::vector<bool> made(paths.size(), false);
    made[0] = true;
    std::vector<std::size_t> chain;
    for (std::size_t c = 1; c < paths.size(); ++c) {
        for (std::size_t at = c; !made[at] && reached.from[at] >= 0;
             at = static_cast<std::size_t>(reached.from[at])) {
            chain.push_back(at);
        }
        std::reverse(chain.begin(), chain.end());  // the nearest to the main category first
        for (const std::size_t at : chain) {
            const auto parent = static_cast<std::size_t>(reached.from[at]);
            const std::string_view name =
                catalogue::without_fill(catalogue::field_text(categories[at - 1].name));
            if (reached.continues[at]) {
                paths[at] = paths[parent];
            } else if (parent == 0) {
                paths[at] = name;
            } else {
                paths[at] = paths[parent] + " / " + std::string(name);
            }
            made[at] = true;
        }
        chain.clear();
    }
    return paths;
}

}  // namespace

FindIndex FindIndex::build(catalogue::Catalogue& catalogue,
                           const std::filesystem::path& game_directory) {
    ListedLinks listed = read_listed(catalogue);
    const Reached reached = reached_from(listed);
    FindIndex index;
    index.paths_ = paths_of(reached, listed.categories);
    // The main category's name is no word of a link's place: every link
    // of the main category would hold its letters.
    for (std::size_t c = 0; c < index.paths_.size(); ++c) {
        const bool main = c == 0 || (reached.continues[c] && index.paths_[c] == index.paths_[0]);
        index.folded_paths_.push_back(main ? std::string() : fold_text(index.paths_[c]));
    }
    for (IndexedLink& link : listed.links) {
        if (reached.from[static_cast<std::size_t>(link.category)] < 0) {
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

namespace {

// How a field holds a word: not at all, inside a word of its own, or at the
// start of one of its words (where a player's letters most often begin).
enum class Held { none, inside, at_word_start };

bool starts_word(std::string_view field, std::size_t at) {
    if (at == 0) {
        return true;
    }
    const auto before = static_cast<unsigned char>(field[at - 1]);
    return before < 0x80 && std::isalnum(before) == 0;
}

Held held_in(std::string_view field, std::string_view word) {
    Held held = Held::none;
    for (std::size_t at = field.find(word); at != std::string_view::npos;
         at = field.find(word, at + 1)) {
        if (starts_word(field, at)) {
            return Held::at_word_start;
        }
        held = Held::inside;
    }
    return held;
}

}  // namespace

int FindIndex::rank(const Folded& folded, std::int16_t category) const {
    const std::string_view all = folded_text_;
    const std::string_view name = all.substr(folded.at, folded.name_length);
    const std::string_view file = all.substr(folded.at + folded.name_length, folded.file_length);
    const std::uint64_t in_path = words_in_path_[static_cast<std::size_t>(category)];
    const std::uint64_t starting_in_path =
        words_starting_in_path_[static_cast<std::size_t>(category)];
    Reach farthest = Reach::name;
    bool all_at_word_starts = true;
    // A word whose pairs neither the name nor the file has, nor the path,
    // settles the link without a search.
    for (std::size_t w = 0; w < words_.size(); ++w) {
        const std::uint64_t pairs = word_pairs_[w];
        if (((folded.name_pairs | folded.file_pairs) & pairs) != pairs &&
            ((in_path >> w) & 1U) == 0) {
            return -1;
        }
    }
    for (std::size_t w = 0; w < words_.size(); ++w) {
        const std::uint64_t pairs = word_pairs_[w];
        const std::uint64_t bit = std::uint64_t{1} << w;
        // A text of one word is known not to be in the name: it would have
        // been found there already.
        if (!one_word_ && (folded.name_pairs & pairs) == pairs) {
            if (const Held held = held_in(name, words_[w]); held != Held::none) {
                all_at_word_starts = all_at_word_starts && held == Held::at_word_start;
                continue;
            }
        }
        if ((in_path & bit) != 0) {
            farthest = std::max(farthest, Reach::path);
            all_at_word_starts = all_at_word_starts && (starting_in_path & bit) != 0;
            continue;
        }
        if ((folded.file_pairs & pairs) == pairs) {
            if (const Held held = held_in(file, words_[w]); held != Held::none) {
                farthest = Reach::file;
                all_at_word_starts = all_at_word_starts && held == Held::at_word_start;
                continue;
            }
        }
        return -1;
    }
    return 2 * static_cast<int>(farthest) + (all_at_word_starts ? 0 : 1);
}

void FindIndex::find(std::string_view text, std::vector<std::size_t>& matches) const {
    const std::string wanted = fold_text(text);
    matches.clear();
    contains_.clear();
    for (std::vector<std::size_t>& group : by_rank_) {
        group.clear();
    }
    if (wanted.find_first_not_of(' ') == std::string::npos) {
        for (std::size_t i = 0; i < folded_.size(); ++i) {
            matches.push_back(i);
        }
        narrowing_ = false;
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
    one_word_ = words_.size() == 1 && words_[0] == wanted;
    words_in_path_.assign(folded_paths_.size(), 0);
    words_starting_in_path_.assign(folded_paths_.size(), 0);
    for (std::size_t c = 0; c < folded_paths_.size(); ++c) {
        for (std::size_t w = 0; w < words_.size(); ++w) {
            const Held held = held_in(folded_paths_[c], words_[w]);
            if (held != Held::none) {
                words_in_path_[c] |= std::uint64_t{1} << w;
            }
            if (held == Held::at_word_start) {
                words_starting_in_path_[c] |= std::uint64_t{1} << w;
            }
        }
    }
    // A text that goes on from the last one matches only links the last one
    // matched: each of its words holds one of the last text's words. So as
    // the player types on, only those are looked at again.
    const bool narrows = narrowing_ && wanted.starts_with(previous_);
    previous_ = wanted;
    narrowing_ = true;
    // Every link looked at is settled by numbers alone where it can be: the
    // head for a name that starts with the text, the pair masks for a name
    // or file that cannot hold it or a word of it.
    const std::string_view all = folded_text_;
    const std::uint64_t mask = head_mask(wanted.size());
    const std::uint64_t head = head_of(wanted) & mask;
    const std::uint64_t pairs = pair_mask(wanted);
    const bool head_decides = wanted.size() <= sizeof head;
    next_candidates_.clear();
    const auto examine = [&](std::size_t i) {
        const Folded& folded = folded_[i];
        const std::string_view name = all.substr(folded.at, folded.name_length);
        if ((folded.head & mask) == head && folded.name_length >= wanted.size() &&
            (head_decides || name.starts_with(wanted))) {
            matches.push_back(i);
        } else if ((folded.name_pairs & pairs) == pairs &&
                   name.find(wanted) != std::string_view::npos) {
            contains_.push_back(i);
        } else if (const int found = rank(folded, folded.category); found >= 0) {
            by_rank_[static_cast<std::size_t>(found)].push_back(i);
        } else {
            return;
        }
        next_candidates_.push_back(i);
    };
    if (narrows) {
        for (const std::size_t i : candidates_) {
            examine(i);
        }
    } else {
        for (std::size_t i = 0; i < folded_.size(); ++i) {
            examine(i);
        }
    }
    candidates_.swap(next_candidates_);
    matches.insert(matches.end(), contains_.begin(), contains_.end());
    for (const std::vector<std::size_t>& group : by_rank_) {
        matches.insert(matches.end(), group.begin(), group.end());
    }
}

}  // namespace quorvel::player
