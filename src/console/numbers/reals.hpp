// The program's two kinds of real number, and the conversions between its
// kinds of numbers: a double stored as a single-precision real, and a real
// made a 16-bit integer (rounded to nearest, ties to even). A value that does
// not fit is "Overflow".
#pragma once

#include <cstdint>

namespace quorvel::console {

// Single precision, the type of every counter, position and category number
// the program keeps; and double precision, in which arithmetic on them and
// record counts are worked out.
using Single = float;
using Double = double;

Single to_single(Double value);
std::int16_t to_integer(Double value);

}  // namespace quorvel::console
