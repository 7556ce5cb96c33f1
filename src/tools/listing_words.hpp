// The words the tools give each Listing of a link record, in one table: the
// status word of `list --tsv`, the reason `list` and `check` give for a link
// the menu never lists, and what `check` advises doing about it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/listing.hpp"
#include "tools/survey.hpp"

namespace quorvel::tools {

// --tsv's status word; a listed link's is "listed" or "unreached", by its
// category, which the caller knows.
std::string_view status_word(catalogue::Listing listing);

// Why the menu never lists a link of `category`, for people ("listed" and
// "deleted slot" for the others).
std::string listing_reason(catalogue::Listing listing, std::int16_t category, const Survey& survey);

// What `check` advises for a link never listed; empty for the others.
std::string_view never_listed_advice(catalogue::Listing listing);

}  // namespace quorvel::tools
