// Fuzz target for reading a number from text. The input is the text itself.
//
// Properties checked for every text:
// - the only failures are "Overflow" and "Type mismatch", and a value read
//   is finite;
// - blanks before the number change nothing, and neither does a letter
//   after the text that cannot continue any number ("Z");
// - a plain decimal text (sign, digits, one point, an exponent with E or D,
//   no blanks) whose digits after the 18th significant one are all zeros
//   reads as the C library's correctly rounded conversion of it, and fails
//   with "Overflow" exactly where that conversion overflows.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "console/ending/ending.hpp"
#include "console/ending/errors.hpp"
#include "console/numbers/read_number.hpp"
#include "fuzz_support.hpp"

namespace quorvel::fuzz {
namespace {

namespace errors = console::errors;

// Digits that take part in a value exactly; later ones only scale it.
constexpr int kExactDigits = 18;

// What reading a text gives: a value, or the text of the failure.
using Outcome = std::variant<double, std::string>;

Outcome outcome_of(std::string_view text) {
    try {
        const double value = console::read_number(text);
        require(std::isfinite(value), "read_number gave a value that is not finite");
        return value;
    } catch (const console::Ending& ending) {
        require_failure_among(ending, {errors::kOverflow, errors::kTypeMismatch});
        return ending.text;
    }
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The text in the C library's spelling when it is a plain decimal number
// whose value the first 18 significant digits give exactly; empty otherwise.
std::string plain_decimal(std::string_view text) {
    std::string spelled;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        spelled += text[at++];
    }
    bool any_digit = false;
    bool seen_point = false;
    int significant = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (is_digit(c)) {
            any_digit = true;
            if (c != '0' || significant > 0) {
                ++significant;
                if (significant > kExactDigits && c != '0') {
                    return {};
                }
            }
        } else if (c == '.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
        spelled += c;
    }
    if (!any_digit) {
        return {};
    }
    if (at < text.size() &&
        (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' || text[at] == 'd')) {
        spelled += 'e';
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            spelled += text[at++];
        }
        while (at < text.size() && is_digit(text[at])) {
            spelled += text[at++];
        }
    }
    return at == text.size() ? spelled : std::string{};
}

void check_against_library(std::string_view text, const Outcome& outcome) {
    const std::string spelled = plain_decimal(text);
    if (spelled.empty()) {
        return;
    }
    errno = 0;
    const double expected = std::strtod(spelled.c_str(), nullptr);
    if (std::isinf(expected)) {
        require(std::holds_alternative<std::string>(outcome) &&
                    std::get<std::string>(outcome) == errors::kOverflow,
                "a decimal beyond the double range did not fail with Overflow");
        return;
    }
    require(std::holds_alternative<double>(outcome),
            "a plain decimal within the double range failed");
    require(std::get<double>(outcome) == expected,
            "a plain decimal did not read as the nearest double");
}

}  // namespace
}  // namespace quorvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel::fuzz;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Outcome outcome = outcome_of(text);

    const std::string with_blank = " " + std::string(text);
    require(outcome_of(with_blank) == outcome, "a leading blank changed what the text reads as");
    const std::string with_letter = std::string(text) + "Z";
    require(outcome_of(with_letter) == outcome, "a letter after the number changed its value");

    check_against_library(text, outcome);
    return 0;
}
