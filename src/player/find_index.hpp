// The player's find: every link the menu can list, across all categories,
// with its name and address folded to lower case as the screen shows them,
// gathered in one pass over the catalogue when a find begins, and the
// matches of a typed text, best first.
//
// A link the menu never lists is left out, never found: a deleted slot, a
// record past number 32,767, a link past the first 100 of its category, and
// every link of a category that no chain of category links from the main
// category reaches (nor one the menu cannot show: a fraction, a number
// past the last category).
#pragma once

#include <cstddef>
#include <cstdint>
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
};

class FindIndex {
  public:
    // One locked pass over the link file (and the category count).
    static FindIndex build(catalogue::Catalogue& catalogue);

    // The links whose name or address holds `text`, ignoring case: first
    // those whose name starts with it, then those whose name holds it, then
    // those whose address holds it, each group in record order. An empty
    // text matches every link. `matches` receives indexes into links(); it
    // is a parameter so that its storage is kept from key to key.
    void find(std::string_view text, std::vector<std::size_t>& matches) const;

    const std::vector<IndexedLink>& links() const { return links_; }

  private:
    // Each link's folded name and address, without the blanks that fill
    // their fields, at their offsets in folded_text_; and, so that most
    // links are settled without a search, the name's first eight bytes as
    // one number (zero past its end) and, for the name and the address, a
    // mask of the pairs of adjacent bytes they hold (a bit per pair's hash):
    // a text holding a pair whose bit is clear is not in them.
    struct Folded {
        std::uint64_t head = 0;
        std::uint64_t name_pairs = 0;
        std::uint64_t address_pairs = 0;
        std::uint32_t at = 0;
        std::uint8_t name_length = 0;
        std::uint8_t address_length = 0;
    };
    std::vector<IndexedLink> links_;
    std::string folded_text_;
    std::vector<Folded> folded_;
    // The three groups of one find, kept from key to key.
    mutable std::vector<std::size_t> contains_;
    mutable std::vector<std::size_t> in_address_;
};

// `text` folded as the index folds names and addresses.
std::string fold_text(std::string_view text);

}  // namespace quorvel::player
