// Parsing a typed answer as one text item and fitting that item into a
// fixed-width field of blanks.
//
// Only the blank (0x20) counts as a blank here. The line editor turns Tab
// into blanks, so a tab byte can reach this parse only from a redirected
// input; it is then kept as part of the text like any other byte, which
// matches how the rest of the program treats stored names.
#include "console/field/answer.hpp"

namespace quorvel::console {
namespace {

constexpr char kBlank = ' ';
constexpr char kQuote = '"';
constexpr char kComma = ',';

bool only_blanks(std::string_view text) {
    return text.find_first_not_of(kBlank) == std::string_view::npos;
}

}  // namespace

std::optional<std::string> parse_answer(std::string_view line) {
    const std::size_t start = line.find_first_not_of(kBlank);
    if (start == std::string_view::npos) {
        return std::string{};
    }
    const std::string_view rest = line.substr(start);

    if (rest.front() == kQuote) {
        const std::string_view inside = rest.substr(1);
        const std::size_t close = inside.find(kQuote);
        if (close == std::string_view::npos) {
            // An unclosed quote takes the rest of the line, blanks included.
            return std::string{inside};
        }
        if (!only_blanks(inside.substr(close + 1))) {
            return std::nullopt;
        }
        return std::string{inside.substr(0, close)};
    }

    // An unquoted item ends at the first comma, and a comma means a second
    // item, which a field cannot take.
    if (rest.find(kComma) != std::string_view::npos) {
        return std::nullopt;
    }
    // `rest` starts with a non-blank, so a last non-blank exists.
    return std::string{rest.substr(0, rest.find_last_not_of(kBlank) + 1)};
}

std::string fit_field(std::string_view item, std::size_t width) {
    std::string field{item.substr(0, width)};
    field.resize(width, kBlank);
    return field;
}

}  // namespace quorvel::console
