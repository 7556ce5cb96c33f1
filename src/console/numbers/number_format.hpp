// The number format of everything the program prints as a number: a sign
// character (a blank or "-"), the digits in fixed or exponent form, and one
// trailing blank. Single precision shows at most 7 significant digits, double
// precision at most 16.
#pragma once

#include <string>

#include "console/numbers/reals.hpp"

namespace quorvel::console {

std::string format_single(Single value);
std::string format_double(Double value);

}  // namespace quorvel::console
