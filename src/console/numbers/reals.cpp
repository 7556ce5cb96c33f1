// Number conversions that fail with "Overflow" instead of wrapping.
#include "console/numbers/reals.hpp"

#include <cmath>
#include <limits>

#include "console/ending/ending.hpp"
#include "console/ending/errors.hpp"

namespace quorvel::console {

Single to_single(Double value) {
    // Halfway between the largest single and the next power of two: from
    // here on a double rounds to infinity as a single.
    const double kLimit = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
    if (!(std::fabs(value) < kLimit)) {
        fail(errors::kOverflow);
    }
    return static_cast<Single>(value);
}

std::int16_t to_integer(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= std::numeric_limits<std::int16_t>::min() &&
          rounded <= std::numeric_limits<std::int16_t>::max())) {
        fail(errors::kOverflow);
    }
    return static_cast<std::int16_t>(rounded);
}

}  // namespace quorvel::console
