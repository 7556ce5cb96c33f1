// Decimal text through fast_float. fast_float gives infinity for a value
// above the type's range and 0 for one below it, in some versions without an
// error code, so the range is told from the value and the text's digits.
#include "console/numbers/decimal_text.hpp"

#include <fast_float/fast_float.h>

#include <cmath>
#include <system_error>

namespace quorvel::console {

namespace {

bool is_decimal_digit(char c) {
    return c >= '0' && c <= '9';
}

template <typename Real>
std::optional<Decimal<Real>> read_decimal_text(std::string_view text) {
    // fast_float also reads "inf" and "nan"; a decimal number starts with a
    // digit or a point after its sign.
    const std::string_view unsigned_part = text.starts_with('-') ? text.substr(1) : text;
    if (unsigned_part.empty() ||
        !(is_decimal_digit(unsigned_part.front()) || unsigned_part.front() == '.')) {
        return std::nullopt;
    }
    Decimal<Real> read;
    const fast_float::from_chars_result result =
        fast_float::from_chars(text.data(), text.data() + text.size(), read.value);
    // fast_float 3.9 reports no error out of range; later versions say
    // result_out_of_range, with the same infinity or 0 as the value.
    if ((result.ec != std::errc() && result.ec != std::errc::result_out_of_range) ||
        result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    if (std::isinf(read.value)) {
        read.range = DecimalRange::above;
    } else if (read.value == 0) {
        const std::string_view mantissa =
            unsigned_part.substr(0, unsigned_part.find_first_of("eE"));
        if (mantissa.find_first_of("123456789") != std::string_view::npos) {
            read.range = DecimalRange::below;
        }
    }
    return read;
}

}  // namespace

std::optional<Decimal<Single>> read_single_text(std::string_view text) {
    return read_decimal_text<Single>(text);
}

std::optional<Decimal<double>> read_double_text(std::string_view text) {
    return read_decimal_text<double>(text);
}

}  // namespace quorvel::console
