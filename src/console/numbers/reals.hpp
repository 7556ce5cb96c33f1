// Conversions between the program's kinds of numbers: a double stored as a
// single-precision real, and a real made a 16-bit integer (rounded to
// nearest, ties to even). A value that does not fit is "Overflow".
#pragma once

#include <cstdint>

namespace quorvel::console {

float to_single(double value);
std::int16_t to_integer(double value);

}  // namespace quorvel::console
