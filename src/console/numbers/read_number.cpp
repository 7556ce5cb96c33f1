// Reading a number from text in one left-to-right pass. Decimal numbers keep
// their first 18 significant digits in a fixed buffer and only count the rest
// as powers of ten, so any length of input takes linear time and constant
// memory; the digits and the power of ten are then converted together, so
// the result is the double nearest to the value those digits give.
//
// Choices made where the number's shape leaves room:
// - Only blanks, tabs and line feeds are skipped before the number; a
//   carriage return there ends the text before any number starts (it reads
//   as 0). Inside the number a carriage return is ignored like the others.
// - Blanks are also skipped before a type character, since blanks inside a
//   number never end it: "5 %" is 5 with the type character "%".
// - An exponent letter continues a number only after at least one mantissa
//   digit. A text with no mantissa digit ("", ".", "-", "E5") holds no
//   number: it reads as 0 and a type character after it is not looked at.
// - An exponent letter without digits still makes the number a non-integer
//   for "%" and "&", as a point does.
// - A sign before "&" applies to the hexadecimal or octal value: "-&H10" is
//   -16 and "-&HFFFF" is 1.
// - Inside a hexadecimal or octal number no blanks are skipped at all, and a
//   type character must follow its last digit directly. "%" then demands a
//   value from -32768 to 32767 and "&" one in the signed 32-bit range, the
//   same ranges as after a decimal integer; the value is always an integer.
// - More digits than 32 bits can hold after "&H" or "&O" is "Overflow".
#include "console/numbers/read_number.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "console/ending/ending.hpp"
#include "console/ending/errors.hpp"
#include "console/numbers/decimal_text.hpp"

namespace quorvel::console {

namespace {

constexpr char kAmpersand = '&';
constexpr char kPoint = '.';
constexpr char kPlus = '+';
constexpr char kMinus = '-';
constexpr char kTypeSingle = '!';
constexpr char kTypeDouble = '#';
constexpr char kTypeInteger = '%';
constexpr char kTypeLong = '&';

// Significant digits that take part in a decimal value exactly.
constexpr int kSignificantDigits = 18;

// Powers of ten beyond these lie far outside the double range whatever the
// digits are, so the exponent is held within them without changing the
// outcome (and never overflows while it is counted).
constexpr std::int64_t kExponentLimit = 1'000'000;

constexpr double kIntegerMin = -32768.0;
constexpr double kIntegerMax = 32767.0;
constexpr double kLongMin = -2147483648.0;
constexpr double kLongMax = 2147483647.0;

constexpr std::uint64_t kWordMax = 0xFFFF;
constexpr std::uint64_t kWordSignBit = 0x8000;
constexpr std::uint64_t kWordRange = 0x10000;
constexpr std::uint64_t kLongWordMax = 0xFFFFFFFF;
constexpr std::uint64_t kLongWordSignBit = 0x80000000;
constexpr std::uint64_t kLongWordRange = 0x100000000;

constexpr int kOctal = 8;
constexpr int kHexadecimal = 16;

bool is_leading_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

bool is_inner_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool is_decimal_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_exponent_letter(char c) {
    return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// The value of `c` as a digit of `base` (8 or 16), or -1.
int digit_value(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    }
    return value < base ? value : -1;
}

// Applies the sign without producing a negative zero.
double with_sign(double magnitude, bool negative) {
    return negative && magnitude != 0.0 ? -magnitude : magnitude;
}

// Checks a type character against the number read before it. `is_integer`
// is false when the number had a point or an exponent.
void check_type_character(std::string_view text, std::size_t at, double value, bool is_integer) {
    if (at >= text.size()) {
        return;
    }
    switch (text[at]) {
        case kTypeInteger:
            if (!is_integer || value < kIntegerMin || value > kIntegerMax) {
                fail(errors::kTypeMismatch);
            }
            break;
        case kTypeLong:
            if (!is_integer || value < kLongMin || value > kLongMax) {
                fail(errors::kTypeMismatch);
            }
            break;
        case kTypeSingle:
        case kTypeDouble:
        default:
            // "!" and "#" are accepted as they are, since every value is read
            // at double precision; anything else simply ends the number.
            break;
    }
}

// A hexadecimal or octal number; `at` is just past the ampersand.
double read_prefixed(std::string_view text, std::size_t at, bool negative) {
    int base = kOctal;
    if (at < text.size() && (text[at] == 'H' || text[at] == 'h')) {
        base = kHexadecimal;
        ++at;
    } else if (at < text.size() && (text[at] == 'O' || text[at] == 'o')) {
        ++at;
    }
    std::uint64_t bits = 0;
    while (at < text.size()) {
        const int digit = digit_value(text[at], base);
        if (digit < 0) {
            break;
        }
        bits = bits * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (bits > kLongWordMax) {
            fail(errors::kOverflow);
        }
        ++at;
    }
    // Read as a signed number of the narrowest width that holds the bits.
    auto signed_value = static_cast<std::int64_t>(bits);
    if (bits <= kWordMax) {
        if (bits >= kWordSignBit) {
            signed_value -= static_cast<std::int64_t>(kWordRange);
        }
    } else if (bits >= kLongWordSignBit) {
        signed_value -= static_cast<std::int64_t>(kLongWordRange);
    }
    const double value = with_sign(static_cast<double>(signed_value), negative);
    check_type_character(text, at, value, true);
    return value;
}

// The significant digits of a decimal number and the power of ten that
// scales them.
struct DecimalParts {
    std::array<char, kSignificantDigits> digits{};
    int digit_count = 0;
    std::int64_t power = 0;
};

// The double nearest to digits * 10^power; "Overflow" beyond the double
// range, 0 below the smallest value a double holds.
double decimal_value(const DecimalParts& parts) {
    if (parts.digit_count == 0) {
        return 0.0;
    }
    // "<digits>e<power>": at most 18 digits, the letter and a power within
    // the limit, so this buffer always holds it.
    std::array<char, kSignificantDigits + 16> buffer{};
    char* end = buffer.data();
    for (int i = 0; i < parts.digit_count; ++i) {
        *end++ = parts.digits[static_cast<std::size_t>(i)];
    }
    *end++ = 'e';
    end = std::to_chars(end, buffer.data() + buffer.size(), parts.power).ptr;

    // The text is a decimal number by construction, so it always reads.
    const std::optional<Decimal<double>> read = read_double_text(
        std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())));
    if (!read || read->range == DecimalRange::above) {
        fail(errors::kOverflow);
    }
    return read->value;
}

// Moves `at` past the blanks that may stand inside a number.
void skip_inner_blanks(std::string_view text, std::size_t& at) {
    while (at < text.size() && is_inner_blank(text[at])) {
        ++at;
    }
}

// The digits and point of a decimal number's mantissa from `at`, leaving
// `at` on the first character past them.
struct Mantissa {
    DecimalParts parts;
    bool any_digit = false;
    bool seen_point = false;
};

Mantissa read_mantissa(std::string_view text, std::size_t& at) {
    Mantissa mantissa;
    DecimalParts& parts = mantissa.parts;
    // Blanks are skipped after each character of the number, never before
    // its first one, so a leading carriage return still reads as no number.
    while (at < text.size()) {
        const char c = text[at];
        if (is_decimal_digit(c)) {
            mantissa.any_digit = true;
            if (c == '0' && parts.digit_count == 0) {
                // A leading zero: significant only as a place after the point.
                if (mantissa.seen_point) {
                    --parts.power;
                }
            } else if (parts.digit_count < kSignificantDigits) {
                parts.digits[static_cast<std::size_t>(parts.digit_count++)] = c;
                if (mantissa.seen_point) {
                    --parts.power;
                }
            } else if (!mantissa.seen_point) {
                // Beyond the kept digits a place before the point only scales.
                ++parts.power;
            }
        } else if (c == kPoint && !mantissa.seen_point) {
            mantissa.seen_point = true;
        } else {
            break;
        }
        ++at;
        skip_inner_blanks(text, at);
    }
    return mantissa;
}

// The signed exponent after an exponent letter; `at` is just past the
// letter and is left on the first character past the exponent.
std::int64_t read_exponent(std::string_view text, std::size_t& at) {
    skip_inner_blanks(text, at);
    bool exponent_negative = false;
    if (at < text.size() && (text[at] == kPlus || text[at] == kMinus)) {
        exponent_negative = text[at] == kMinus;
        ++at;
    }
    // The digits may have moved the power by up to one per character, so
    // an exponent is only cut off where no such move can bring it back
    // within the limit.
    const std::int64_t exponent_cap = kExponentLimit + static_cast<std::int64_t>(text.size());
    std::int64_t exponent = 0;
    for (;;) {
        skip_inner_blanks(text, at);
        if (at >= text.size() || !is_decimal_digit(text[at])) {
            break;
        }
        if (exponent < exponent_cap) {
            exponent = exponent * 10 + (text[at] - '0');
        }
        ++at;
    }
    return exponent_negative ? -exponent : exponent;
}

// A decimal number from `at`, with its sign already read.
double read_decimal(std::string_view text, std::size_t at, bool negative) {
    Mantissa mantissa = read_mantissa(text, at);
    if (!mantissa.any_digit) {
        return 0.0;
    }
    DecimalParts& parts = mantissa.parts;
    bool seen_exponent = false;
    if (at < text.size() && is_exponent_letter(text[at])) {
        seen_exponent = true;
        ++at;
        parts.power += read_exponent(text, at);
    }
    // The power may have grown by one for every digit of a long text; beyond
    // the limit the outcome no longer depends on it.
    if (parts.power > kExponentLimit) {
        parts.power = kExponentLimit;
    } else if (parts.power < -kExponentLimit) {
        parts.power = -kExponentLimit;
    }

    const double value = with_sign(decimal_value(parts), negative);
    check_type_character(text, at, value, !mantissa.seen_point && !seen_exponent);
    return value;
}

}  // namespace

double read_number(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && is_leading_blank(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == kPlus || text[at] == kMinus)) {
        negative = text[at] == kMinus;
        ++at;
        skip_inner_blanks(text, at);
    }
    if (at < text.size() && text[at] == kAmpersand) {
        return read_prefixed(text, at + 1, negative);
    }
    return read_decimal(text, at, negative);
}

}  // namespace quorvel::console
