// The one reading of a decimal floating-point text into a float or a double,
// shared by the number reader and the --resume state. It goes through
// fast_float, which is exact (the nearest value, ties to even), takes no
// notice of the locale, and works the same with every standard library.
#pragma once

#include <optional>
#include <string_view>

#include "console/numbers/reals.hpp"

namespace quorvel::console {

// Where a decimal text's value lies against the type's range.
enum class DecimalRange {
    within,  // the value is the nearest one the type holds
    above,   // too large for the type
    below,   // not 0, but too small for the type to hold anything but 0
};

template <typename Real>
struct Decimal {
    Real value = 0;
    DecimalRange range = DecimalRange::within;
};

// Reads the whole of `text` as a decimal number in std::from_chars' general
// form: an optional minus sign, digits with an optional point, an optional
// exponent ("-1.5", "2e-3", ".5"). Anything else (a blank, a plus sign, "inf",
// "nan", a hexadecimal number, more text after the number) is no number.
// Out of range, `value` is infinity (above) or 0 (below).
std::optional<Decimal<Single>> read_single_text(std::string_view text);
std::optional<Decimal<double>> read_double_text(std::string_view text);

}  // namespace quorvel::console
