// The player's find: every link the menu can list, across all categories,
// with its name, its category's path and its world's real file folded to
// lower case without accents, gathered in one pass over the catalogue when
// a find begins, and the matches of a typed text, best first.
//
// A link the menu never lists is left out, never found: a deleted slot, a
// record past number 32,767, a link past the first 100 of its category, and
// every link of a category that no chain of category links from the main
// category reaches (nor one the menu cannot show: a fraction, a number
// past the last category).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue/records.hpp"
#include "console/numbers/reals.hpp"

namespace quorvel::player {

struct IndexedLink {
    std::int16_t record = 0;
    std::int16_t category = 0;
    // Its 1-based position in its category's list.
    console::Single position = 1;
    catalogue::NameField name{};
    catalogue::AddressField address{};
    // The world's file relative to the game directory, as the screen shows
    // it (an alias's target; a category link has none).
    std::string file;
};

class FindIndex {
  public:
    // One locked pass over the link file (and the category file), and a look
    // at each alias of the game directory `game_directory` that a link names.
    static FindIndex build(catalogue::Catalogue& catalogue,
                           const std::filesystem::path& game_directory);

    // The links that match `text`, ignoring case and accents: first those
    // whose name starts with it, then those whose name holds it, then those
    // that hold each of its words (split at blanks) in their name, their
    // category's path or their file, in any order -- those with every word
    // in the name first, then those that need the path, then the file, and
    // within each those whose words all begin words of their own first;
    // each group in record order. An empty text matches every link. `matches`
    // receives indexes into links(); it is a parameter so that its storage
    // is kept from key to key.
    void find(std::string_view text, std::vector<std::size_t>& matches) const;

    const std::vector<IndexedLink>& links() const { return links_; }

    // The path of `category` as the screen shows it: the names of the
    // categories by which the walk from the main category first reaches it,
    // joined by " / ", a continuation (reached by a "More ..." link) going
    // by the path of the category it continues; the main category's own
    // name for the main category.
    const std::string& path_of(std::int16_t category) const;

  private:
    // Each link's folded name and file, without the blanks that fill the
    // name's field, at their offsets in folded_text_; and, so that most
    // links are settled without a search, the name's first eight bytes as
    // one number (zero past its end) and, for the name and the file, a
    // mask of the pairs of adjacent bytes they hold (a bit per pair's hash):
    // a text holding a pair whose bit is clear is not in them.
    struct Folded {
        std::uint64_t head = 0;
        std::uint64_t name_pairs = 0;
        std::uint64_t file_pairs = 0;
        std::uint32_t at = 0;
        std::uint32_t file_length = 0;
        std::int16_t category = 0;
        std::uint8_t name_length = 0;
    };
    // Where the words of a text are found in one link, as its group among
    // those that hold every word: first by the farthest field any word
    // needs (the name, the path, the file), then whether each word begins
    // a word there; -1 when a word is in none of the fields.
    enum class Reach : std::uint8_t { name, path, file };
    int rank(const Folded& folded, std::int16_t category) const;

    std::vector<IndexedLink> links_;
    std::string folded_text_;
    std::vector<Folded> folded_;
    // Each category's path, shown and folded (the main category's folded
    // one empty); empty for one not reached.
    std::vector<std::string> paths_;
    std::vector<std::string> folded_paths_;
    // Of one find, kept from key to key: its words, for each category a
    // bit per word its path holds, and the groups after the first.
    mutable std::vector<std::string> words_;
    mutable std::vector<std::uint64_t> word_pairs_;
    mutable bool one_word_ = false;  // the text is one word and nothing else
    mutable std::vector<std::uint64_t> words_in_path_;
    mutable std::vector<std::uint64_t> words_starting_in_path_;
    mutable std::vector<std::size_t> contains_;
    // The last text found, folded, and its matches in record order, from
    // which a text that goes on from it is found.
    mutable std::string previous_;
    mutable bool narrowing_ = false;
    mutable std::vector<std::size_t> candidates_;
    mutable std::vector<std::size_t> next_candidates_;
    mutable std::array<std::vector<std::size_t>, 6> by_rank_;
};

// `text` folded as the index folds names, paths and files: each byte to
// its lower-case letter without an accent.
std::string fold_text(std::string_view text);

}  // namespace quorvel::player
