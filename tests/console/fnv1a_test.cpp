// The hash against FNV-1a's published 64-bit values, hashed whole and in
// parts, and with a byte fold.
#include "console/fnv1a.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvel::console {
namespace {

TEST(Fnv1a, GivesThePublishedValues) {
    struct Case {
        std::string_view text;
        std::uint64_t hash;
    };
    const std::vector<Case> cases = {
        {"", 0xcbf29ce484222325ULL},
        {"a", 0xaf63dc4c8601ec8cULL},
        {"foobar", 0x85944171f73967e8ULL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fnv1a(c.text), c.hash) << c.text;
    }
    // In parts, each carried on from the one before: the same as whole.
    EXPECT_EQ(fnv1a("bar", fnv1a("foo")), 0x85944171f73967e8ULL);
    static_assert(fnv1a("a") == 0xaf63dc4c8601ec8cULL);
}

TEST(Fnv1a, HashesEachByteAfterItsFold) {
    const auto upper = [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    };
    EXPECT_EQ(fnv1a("Town.zzt", kFnv1aStart, upper), fnv1a("TOWN.ZZT"));
    EXPECT_NE(fnv1a("Town.zzt"), fnv1a("TOWN.ZZT"));
}

}  // namespace
}  // namespace quorvel::console
