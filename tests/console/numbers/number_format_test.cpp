// Tests of the number format: the sign character and trailing blank, the two
// half-up roundings of the exact binary value, and the choice between fixed
// and exponent form at the edges of each precision.
#include "console/numbers/number_format.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <string>
#include <vector>

namespace quorvel::console {
namespace {

struct SingleCase {
    float value;
    std::string expected;
};

struct DoubleCase {
    double value;
    std::string expected;
};

TEST(FormatSingle, WritesSignDigitsAndTrailingBlank) {
    const std::vector<SingleCase> cases = {
        {3.0f, " 3 "},
        {2.5f, " 2.5 "},
        {0.5f, " .5 "},
        {-0.75f, "-.75 "},
        {1.5f, " 1.5 "},
        {-1234.5f, "-1234.5 "},
        {0.0f, " 0 "},
        {-0.0f, " 0 "},
        // 0.100000001490116...: the eighth digit is 0, so seven digits
        // round down to 1000000 and the zeros are dropped.
        {0.1f, " .1 "},
        // Seven whole digits still fit the fixed form; eight do not.
        {1234567.0f, " 1234567 "},
        {9999999.0f, " 9999999 "},
        {1e7f, " 1E+07 "},
        {12345678.0f, " 1.234568E+07 "},
        // The literal becomes the float 10 itself.
        {9.9999999f, " 10 "},
        // 1.99999988079...: the eighth digit 8 carries through six nines.
        {1.9999999f, " 2 "},
        // 1.23456776...: the eighth digit 7 rounds the seventh up.
        {1.2345678f, " 1.234568 "},
        // Exact ties at the eighth digit go up, not to the even digit.
        {1000000.5f, " 1000001 "},
        {12345665.0f, " 1.234567E+07 "},
        // 1.0000000116860974e-7: power of the last digit -7, still fixed.
        {1e-7f, " .0000001 "},
        // 1.5000000530...e-7: the last digit's power -8 is too far out.
        {1.5e-7f, " 1.5E-07 "},
        // 9.99999993922529e-9: the carry of the seven-digit rounding lifts
        // the exponent to -8.
        {1e-8f, " 1E-08 "},
        // 3.40282346638528859...e38: 16 digits end ...5288|5 and round up to
        // ...5289, then the eighth digit 4 leaves 3402823.
        {FLT_MAX, " 3.402823E+38 "},
        // 1.40129846432481707...e-45, the smallest subnormal.
        {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_single(c.value), c.expected) << "value " << c.value;
    }
}

TEST(FormatDouble, WritesSignDigitsAndTrailingBlank) {
    const std::vector<DoubleCase> cases = {
        {3.0, " 3 "},
        {-2.5, "-2.5 "},
        {0.0, " 0 "},
        {-0.0, " 0 "},
        // 3.16666666666666651...: the 17th digit 5 rounds up.
        {95.0 / 30, " 3.166666666666667 "},
        // 0.29999999999999998889...: 16 nines and then 8 carry to .3.
        {0.3, " .3 "},
        // 0.66666666666666662966...: the 17th digit 2 leaves 16 sixes.
        {2.0 / 3, " .6666666666666666 "},
        // 0.1000000000000000055...: the 17th digit is 0.
        {0.1, " .1 "},
        // An exact tie at the 17th digit goes up.
        {1234567890123456.5, " 1234567890123457 "},
        // Sixteen whole digits still fit the fixed form; seventeen do not.
        {1e15, " 1000000000000000 "},
        {1e16, " 1D+16 "},
        // 123456789012345680: 17 digits, the last one 8 rounds up.
        {123456789012345678.0, " 1.234567890123457D+17 "},
        {1e-5, " .00001 "},
        // 9.99999999999999979...e-17: the rounding carries to 1e-16, whose
        // last digit's power -16 is still within the fixed form.
        {1e-16, " .0000000000000001 "},
        // 1.00000000000000007...e-17
        {1e-17, " 1D-17 "},
        {1e300, " 1D+300 "},
        {-1e300, "-1D+300 "},
        // 1.79769313486231570814...e308: the 17th digit 7 rounds up.
        {DBL_MAX, " 1.797693134862316D+308 "},
        // 4.94065645841246544...e-324, the smallest subnormal.
        {std::numeric_limits<double>::denorm_min(), " 4.940656458412465D-324 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_double(c.value), c.expected) << "value " << c.value;
    }
}

// Values the program never produces still give a short, signed text.
TEST(FormatDouble, WritesNonFiniteValuesAsWords) {
    const std::vector<DoubleCase> cases = {
        {std::numeric_limits<double>::infinity(), " INF "},
        {-std::numeric_limits<double>::infinity(), "-INF "},
        {std::numeric_limits<double>::quiet_NaN(), " NAN "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_double(c.value), c.expected);
        EXPECT_EQ(format_single(static_cast<float>(c.value)), c.expected);
    }
}

}  // namespace
}  // namespace quorvel::console
