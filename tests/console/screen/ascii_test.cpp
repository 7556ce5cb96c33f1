// Tests of the bounds of printable ASCII at each of their edges, and past
// the 7-bit range, where code points and bytes of the upper half are neither
// printable ASCII nor one of its control codes.
#include "console/screen/ascii.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quorvel::console::ascii {
namespace {

struct BoundCase {
    char32_t c;
    bool printable;
    bool control;
};

TEST(AsciiBounds, EachSideOfEachEdge) {
    const std::vector<BoundCase> cases = {
        {0x00, false, true},                           // NUL
        {0x1B, false, true},                           // Esc
        {0x1F, false, true},                           // the last control code below the blank
        {0x20, true, false},                           // the blank
        {0x41, true, false},                           // A
        {0x7E, true, false},                           // the tilde
        {0x7F, false, true},                           // Delete
        {0x80, false, false},                          // the upper half of a byte
        {0xFF, false, false}, {0x263A, false, false},  // a code point far past ASCII
    };
    for (const BoundCase& c : cases) {
        EXPECT_EQ(is_printable(c.c), c.printable) << static_cast<unsigned>(c.c);
        EXPECT_EQ(is_control(c.c), c.control) << static_cast<unsigned>(c.c);
    }
}

}  // namespace
}  // namespace quorvel::console::ascii
