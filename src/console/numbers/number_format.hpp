// The number format of everything the program prints as a number: a sign
// character (a blank or "-"), the digits in fixed or exponent form, and one
// trailing blank. Single precision shows at most 7 significant digits, double
// precision at most 16.
#pragma once

#include <string>

namespace quorvel::console {

std::string format_single(float value);
std::string format_double(double value);

}  // namespace quorvel::console
