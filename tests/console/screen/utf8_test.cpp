// Reading and writing UTF-8: well-formed characters of each length, and the
// forms that are not characters.
#include "console/screen/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::console::utf8 {
namespace {

using Status = Decoded::Status;

// One row of the decode table: the input bytes and what decode must report for them. The code is
// compared only in rows whose status is character, so the other rows leave it at its default.
struct DecodeCase {
    std::string_view name;
    std::string bytes;
    Status status;
    char32_t code = 0;
    // Bytes the result must cover, for failures too: E2 96 followed by 'x' gives 2, stopping
    // before the 'x', while F8 80 gives 1.
    std::size_t length;
};

TEST(Utf8, DecodesTheCharacterAtTheStart) {
    // A hex escape takes in every hex digit that follows it, so the plain characters after the
    // escapes are '!' and 'x'; a letter from a to f there would change the byte.
    const std::vector<DecodeCase> cases = {
        {.name = "ASCII", .bytes = "Ax", .status = Status::character, .code = 'A', .length = 1},
        {.name = "two bytes, e acute",
         .bytes = "\xC3\xA9!",
         .status = Status::character,
         .code = 0xE9,
         .length = 2},
        {.name = "three bytes, full block",
         .bytes = "\xE2\x96\x88",
         .status = Status::character,
         .code = 0x2588,
         .length = 3},
        {.name = "four bytes, the last code point",
         .bytes = "\xF4\x8F\xBF\xBF",
         .status = Status::character,
         .code = 0x10FFFF,
         .length = 4},
        {.name = "a continuation byte alone",
         .bytes = "\x80x",
         .status = Status::invalid,
         .length = 1},
        {.name = "a lead byte of no form",
         .bytes = "\xF8\x80",
         .status = Status::invalid,
         .length = 1},
        {.name = "cut by a byte that does not continue",
         .bytes = "\xE2\x96x",
         .status = Status::invalid,
         .length = 2},
        {.name = "overlong NUL", .bytes = "\xC0\x80", .status = Status::invalid, .length = 2},
        {.name = "overlong slash in three bytes",
         .bytes = "\xE0\x80\xAF",
         .status = Status::invalid,
         .length = 3},
        {.name = "a surrogate", .bytes = "\xED\xA0\x80", .status = Status::invalid, .length = 3},
        {.name = "past U+10FFFF",
         .bytes = "\xF4\x90\x80\x80",
         .status = Status::invalid,
         .length = 4},
        {.name = "ends inside a character",
         .bytes = "\xE2\x96",
         .status = Status::truncated,
         .length = 2},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded decoded = decode(c.bytes);
        EXPECT_EQ(decoded.status, c.status);
        EXPECT_EQ(decoded.length, c.length);
        if (c.status == Status::character) {
            EXPECT_EQ(decoded.code, c.code);
        }
    }
}

// Takes the first and last code point of each encoded length, so a bound off by one shows: 0x7FF
// must give the two bytes DF BF, and 0x800 the three bytes E0 A0 80.
TEST(Utf8, WritesEachLengthAtItsBounds) {
    // The NUL row builds its string by count, because one made from a plain literal would end at
    // the zero byte and be empty.
    const std::vector<std::pair<char32_t, std::string>> cases = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& [code, bytes] : cases) {
        SCOPED_TRACE(static_cast<unsigned>(code));
        // The "<" already in the string shows that append adds at the end and keeps what was
        // there.
        std::string out = "<";
        append(out, code);
        EXPECT_EQ(out, "<" + bytes);
    }
}

}  // namespace
}  // namespace quorvel::console::utf8
