// The table of each Listing's words, and the reasons built from it.
#include "tools/listing_words.hpp"

#include <array>

namespace quorvel::tools {

namespace {

// One row for each Listing value. The reason is either complete or a beginning that
// listing_reason() finishes; an empty advice means there is nothing to advise.
struct Words {
    catalogue::Listing listing;
    std::string_view status;
    std::string_view reason;  // its start, when the category's number follows
    std::string_view advice;
};

// In the order of Listing's values, which words() checks as it is built.
constexpr std::array<Words, 5> kWords = {{
    {catalogue::Listing::listed, "listed", "listed", ""},
    {catalogue::Listing::deleted, "deleted", "deleted slot", ""},
    {catalogue::Listing::past_last_record, "past-record-32767",
     "never listed: past record 32767, the last the list can hold",
     "delete it and add it again after deleting links before it"},
    {catalogue::Listing::no_such_category, "no-such-category", "never listed: category ",
     "delete it, or make its category"},
    {catalogue::Listing::past_capacity, "past-100", "never listed: after the 100 links category ",
     "delete links before it or move it to another category"},
}};

// Checks that each row stands at the index equal to its enum value. A row left out fails as well:
// the array's last element would then be zeroed, and its listing would not match its place.
constexpr bool in_order() {
    for (std::size_t at = 0; at < kWords.size(); ++at) {
        if (static_cast<std::size_t>(kWords[at].listing) != at) {
            return false;
        }
    }
    return true;
}
static_assert(in_order(), "kWords follows Listing's order");

// Looks the row up by the enum's value without a search or a range check, so a value added to
// Listing needs its row in kWords.
const Words& words(catalogue::Listing listing) {
    return kWords[static_cast<std::size_t>(listing)];
}

}  // namespace

std::string_view status_word(catalogue::Listing listing) {
    return words(listing).status;
}

std::string listing_reason(catalogue::Listing listing, std::int16_t category,
                           const Survey& survey) {
    std::string reason(words(listing).reason);
    switch (listing) {
        case catalogue::Listing::no_such_category:
            // No added category could make a negative number valid, so the text does not mention
            // the catalogue: -3 gives "never listed: category -3 can never be shown".
            if (category < 0) {
                return reason + std::to_string(category) + " can never be shown";
            }
            return reason + std::to_string(category) + " is not in the catalogue (" +
                   catalogue::kCategoryFileName + " holds " +
                   std::to_string(survey.last_category()) + ")";
        // The number falls in mid-sentence: category 4 gives "never listed: after the 100 links
        // category 4 lists".
        case catalogue::Listing::past_capacity:
            return reason + std::to_string(category) + " lists";
        case catalogue::Listing::listed:
        case catalogue::Listing::deleted:
        case catalogue::Listing::past_last_record:
            // Their reasons are complete in the table and are returned unchanged.
            break;
    }
    return reason;
}

std::string_view never_listed_advice(catalogue::Listing listing) {
    return words(listing).advice;
}

}  // namespace quorvel::tools
