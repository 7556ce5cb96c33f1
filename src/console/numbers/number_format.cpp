// The number format: a value is turned into its exact decimal expansion,
// rounded half up to 16 significant digits (and, for a single, once more to 7
// digits judged by the eighth digit alone), and written in fixed form when its
// digits sit close enough to the point, otherwise in exponent form with "E"
// for a single and "D" for a double.
#include "console/numbers/number_format.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace quorvel::console {

namespace {

// Significant digits kept by the first rounding, for both precisions.
constexpr int kExpansionDigits = 16;
constexpr int kSingleDigits = 7;
constexpr int kDoubleDigits = 16;
constexpr char kSingleExponentLetter = 'E';
constexpr char kDoubleExponentLetter = 'D';

// Every finite double has an exact decimal expansion of at most 767
// significant digits, so printing 767 digits after the first one loses
// nothing and no rounding of the library's own takes part.
constexpr int kExactFractionDigits = 767;

// A positive value as significant digits and the power of ten of the first
// one: value = 0.d1 d2 d3 ... * 10^(exponent + 1).
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};

// The exact decimal expansion of a positive finite value.
DecimalDigits exact_expansion(double value) {
    std::array<char, kExactFractionDigits + 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific, kExactFractionDigits);
    DecimalDigits out;
    if (result.ec != std::errc()) {
        // Cannot happen with a buffer of this size; a lone zero digit keeps
        // the caller's rounding well defined if it ever does.
        out.digits.assign(1, '0');
        return out;
    }
    // The text is "d.ddd...e[+-]xx".
    const char* p = buffer.data();
    const char* end = result.ptr;
    out.digits.reserve(kExactFractionDigits + 1);
    while (p != end && *p != 'e') {
        if (*p != '.') {
            out.digits.push_back(*p);
        }
        ++p;
    }
    if (p != end) {
        ++p;  // the 'e'
        int exponent = 0;
        std::from_chars(*p == '+' ? p + 1 : p, end, exponent);
        out.exponent = exponent;
    }
    return out;
}

// Keeps the first `count` digits, rounding half up on the digit that
// follows them alone. A carry out of the first digit gives "1000..." one
// power of ten higher.
void round_half_up(DecimalDigits& number, int count) {
    const auto kept = static_cast<std::size_t>(count);
    if (number.digits.size() < kept) {
        number.digits.append(kept - number.digits.size(), '0');
    }
    const bool round_up = number.digits.size() > kept && number.digits[kept] >= '5';
    number.digits.resize(kept);
    if (!round_up) {
        return;
    }
    for (std::size_t i = kept; i-- > 0;) {
        if (number.digits[i] != '9') {
            ++number.digits[i];
            return;
        }
        number.digits[i] = '0';
    }
    number.digits.insert(number.digits.begin(), '1');
    number.digits.pop_back();
    ++number.exponent;
}

void drop_trailing_zeros(std::string& digits) {
    const auto last = digits.find_last_not_of('0');
    digits.resize(last == std::string::npos ? 1 : last + 1);
}

std::string format_value(double value, int max_digits, char exponent_letter) {
    if (std::isnan(value)) {
        return " NAN ";
    }
    if (value == 0.0) {
        return " 0 ";
    }
    std::string out(1, std::signbit(value) ? '-' : ' ');
    if (std::isinf(value)) {
        return out + "INF ";
    }

    DecimalDigits number = exact_expansion(std::fabs(value));
    round_half_up(number, kExpansionDigits);
    if (max_digits < kExpansionDigits) {
        round_half_up(number, max_digits);
    }
    drop_trailing_zeros(number.digits);

    const int digit_count = static_cast<int>(number.digits.size());
    // The power of ten of the last digit, and the digits before the point.
    const int last_power = number.exponent - digit_count + 1;
    const int whole_digits = last_power + digit_count;

    if (std::abs(last_power) <= max_digits && whole_digits <= max_digits) {
        if (whole_digits <= 0) {
            out += '.';
            out.append(static_cast<std::size_t>(-whole_digits), '0');
            out += number.digits;
        } else if (whole_digits >= digit_count) {
            out += number.digits;
            out.append(static_cast<std::size_t>(whole_digits - digit_count), '0');
        } else {
            out.append(number.digits, 0, static_cast<std::size_t>(whole_digits));
            out += '.';
            out.append(number.digits, static_cast<std::size_t>(whole_digits));
        }
    } else {
        out += number.digits[0];
        if (digit_count > 1) {
            out += '.';
            out.append(number.digits, 1);
        }
        out += exponent_letter;
        out += number.exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(number.exponent);
        if (magnitude < 10) {
            out += '0';
        }
        out += std::to_string(magnitude);
    }
    out += ' ';
    return out;
}

}  // namespace

std::string format_single(Single value) {
    return format_value(static_cast<double>(value), kSingleDigits, kSingleExponentLetter);
}

std::string format_double(Double value) {
    return format_value(value, kDoubleDigits, kDoubleExponentLetter);
}

}  // namespace quorvel::console
