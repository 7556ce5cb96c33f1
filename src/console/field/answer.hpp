// Turning a typed line into the text of a field: the line is parsed as one
// text item (quoted or not) and the item is fitted into the field's width.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::console {

// The text item of a typed line, or nothing when the line must be typed again
// ("Redo from start"): a comma outside quotes, or anything but blanks after a
// closing quote.
std::optional<std::string> parse_answer(std::string_view line);

// The item left-justified in exactly `width` characters: cut on the right
// when longer, filled with blanks when shorter.
std::string fit_field(std::string_view item, std::size_t width);

}  // namespace quorvel::console
