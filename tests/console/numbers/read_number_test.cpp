// Tests of reading a number from text: decimal and exponent forms with blanks
// inside, the hexadecimal and octal prefixes with their 16- and 32-bit
// readings, the type characters, the 18-digit precision and the failures.
#include "console/numbers/read_number.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "console/ending/ending.hpp"
#include "console/ending/errors.hpp"
#include "support/ending.hpp"

namespace quorvel::console {
namespace {

struct ValueCase {
    std::string text;
    double expected;
};

struct FailureCase {
    std::string text;
    std::string_view error;
};

void expect_values(const std::vector<ValueCase>& cases) {
    for (const auto& c : cases) {
        double value = 0;
        const std::optional<Ending> ending =
            testing::ending_of([&] { value = read_number(c.text); });
        if (ending) {
            ADD_FAILURE() << "text \"" << c.text << "\" ended with " << ending->text;
            continue;
        }
        EXPECT_EQ(value, c.expected) << "text \"" << c.text << "\"";
        EXPECT_FALSE(value == 0.0 && std::signbit(value)) << "negative zero from " << c.text;
    }
}

void expect_failures(const std::vector<FailureCase>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(testing::failure_text([&] { read_number(c.text); }), c.error)
            << "text \"" << c.text << "\"";
    }
}

TEST(ReadNumber, ReadsDecimalForms) {
    expect_values({
        {"", 0.0},        {"abc", 0.0},    {"3a", 3.0},
        {"42", 42.0},     {"+7", 7.0},     {"-12", -12.0},
        {"1.5", 1.5},     {".5", 0.5},     {"5.", 5.0},
        {"-.25", -0.25},  {"1.2.3", 1.2},  {"12-3", 12.0},
        {"+-5", 0.0},     {".", 0.0},      {"-", 0.0},
        {"0000", 0.0},    {"-0", 0.0},     {"-0.000", 0.0},
        {"1D2", 100.0},   {"1e3", 1000.0}, {"2d+1", 20.0},
        {"1E-2", 0.01},   {"25e-1", 2.5},  {"1E", 1.0},
        {"1E+", 1.0},     {"1E-x", 1.0},   {"1E2.5", 100.0},
        {"1E2E3", 100.0}, {"E5", 0.0},     {"0E999999999999999999999", 0.0},
    });
}

TEST(ReadNumber, SkipsBlanksBeforeAndInsideTheNumber) {
    expect_values({
        {"  \t\n42", 42.0},
        // A carriage return is not skipped before the number starts.
        {"\r5", 0.0},
        {"1 2", 12.0},
        {"1\t2\r\n3", 123.0},
        {"- 5", -5.0},
        {"1 . 5", 1.5},
        {"1 E 2", 100.0},
        {"1E - 2", 0.01},
        {"1E1 2", 1e12},
        {"  7  x", 7.0},
    });
}

TEST(ReadNumber, StopsAtBytesThatCannotContinueTheNumber) {
    expect_values({
        {"\xff"
         "5",
         0.0},
        {"5\xff"
         "7",
         5.0},
        {std::string("5\0"
                     "7",
                     3),
         5.0},
        {"1,5", 1.0},
    });
}

TEST(ReadNumber, ReadsHexadecimalAndOctal) {
    expect_values({
        {"&H", 0.0},
        {"&H10", 16.0},
        {"&h1f", 31.0},
        {"  &HA", 10.0},
        {"&H7FFF", 32767.0},
        {"&H8000", -32768.0},
        {"&HFFFF", -1.0},
        {"&H10000", 65536.0},
        {"&H7FFFFFFF", 2147483647.0},
        {"&H80000000", -2147483648.0},
        {"&HFFFFFFFF", -1.0},
        {"&H00000000000010", 16.0},
        {"&O17", 15.0},
        {"&o777", 511.0},
        {"&17", 15.0},
        {"&177777", -1.0},
        {"&O8", 0.0},
        {"&9", 0.0},
        {"&", 0.0},
        {"&HG", 0.0},
        {"&H1G", 1.0},
        // No blanks are skipped once the ampersand is read.
        {"& H10", 0.0},
        {"&H 10", 0.0},
        {"&H1 0", 1.0},
        // A sign before the prefix applies to the value read after it.
        {"-&H10", -16.0},
        {"-&HFFFF", 1.0},
        {"- &O10", -8.0},
        {"-&H", 0.0},
    });
}

TEST(ReadNumber, AcceptsSuitableTypeCharacters) {
    expect_values({
        {"5#", 5.0},
        {"5!", 5.0},
        {"2.5#", 2.5},
        {"1E2!", 100.0},
        {"5%", 5.0},
        {"5 %", 5.0},
        {"5%3", 5.0},
        {"32767%", 32767.0},
        {"-32768%", -32768.0},
        {"000032767%", 32767.0},
        {"5&", 5.0},
        {"5&H10", 5.0},
        {"2147483647&", 2147483647.0},
        {"-2147483648&", -2147483648.0},
        // Without a mantissa digit there is no number to type.
        {".%", 0.0},
        {"&HFFFF%", -1.0},
        {"&H7FFF%", 32767.0},
        {"&HFFFFFFFF&", -1.0},
        {"&H10#", 16.0},
        // A type character must follow a hexadecimal number directly.
        {"&H10000 %", 65536.0},
    });
}

TEST(ReadNumber, RejectsUnsuitableTypeCharacters) {
    expect_failures({
        {"32768%", errors::kTypeMismatch},
        {"-32769%", errors::kTypeMismatch},
        {"1.0%", errors::kTypeMismatch},
        {"5.%", errors::kTypeMismatch},
        {"1E2%", errors::kTypeMismatch},
        {"1E%", errors::kTypeMismatch},
        {"0.0%", errors::kTypeMismatch},
        {"2147483648&", errors::kTypeMismatch},
        {"-2147483649&", errors::kTypeMismatch},
        {"1.5&", errors::kTypeMismatch},
        {"1D3&", errors::kTypeMismatch},
        {"&H10000%", errors::kTypeMismatch},
        {"-&H80000000&", errors::kTypeMismatch},
    });
}

TEST(ReadNumber, UsesEighteenSignificantDigitsExactly) {
    expect_values({
        // The nearest double to an 18-digit value.
        {"123456789012345678", 123456789012345678.0},
        // 9007199254740993 lies halfway between two doubles. Its digits
        // after the 18th are dropped, so the tie goes to the even one below
        // although the whole text lies above it.
        {"9007199254740993.000001", 9007199254740992.0},
        // The same with digits before the point: the last four only scale.
        {"9007199254740993000001E-6", 9007199254740992.0},
        // Leading zeros, before and after the point, are not significant.
        {"0000000000000000000042", 42.0},
        {".0000000000000000000042", 4.2e-21},
        {"1" + std::string(308, '0'), 1e308},
        {"0." + std::string(400, '0') + "1E+401", 1.0},
        // Digits far beyond the 18th move the power a long way, and an
        // exponent just as long brings it back.
        {"1" + std::string(2'000'000, '0') + "E-2000000", 1.0},
        {"4.9e-324", 4.9406564584124654e-324},
        {"1e-400", 0.0},
        {"2e-324", 0.0},
        {"1e-99999999999999999999", 0.0},
        {"-1e-400", 0.0},
    });
}

TEST(ReadNumber, FailsBeyondTheDoubleRange) {
    expect_failures({
        {"1e309", errors::kOverflow},
        {"-1e309", errors::kOverflow},
        {"1.8e308", errors::kOverflow},
        {"1e99999999999999999999999", errors::kOverflow},
        {"1" + std::string(400, '0'), errors::kOverflow},
        {"&H100000000", errors::kOverflow},
        {"&H123456789", errors::kOverflow},
        {"&O40000000000", errors::kOverflow},
    });
}

// No text of one or two bytes can fail, so every one of them reads as a
// finite value; a fault in the bounds of the scan shows up here under the
// sanitizers.
TEST(ReadNumber, ReadsEveryShortTextWithoutFailing) {
    for (int first = 0; first < 256; ++first) {
        for (int second = -1; second < 256; ++second) {
            std::string text(1, static_cast<char>(first));
            if (second >= 0) {
                text += static_cast<char>(second);
            }
            EXPECT_TRUE(std::isfinite(read_number(text))) << first << " " << second;
        }
    }
}

}  // namespace
}  // namespace quorvel::console
