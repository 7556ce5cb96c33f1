// Tests of UTF-8 text in code page 437 by near letters: letters the code
// page has stay, those with a decomposition lose their marks, the few with
// none have a near letter by hand, other scripts and broken UTF-8 give "?";
// and each byte's letter without its accent.
#include "console/screen/near_letters.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::console::cp437 {
namespace {

struct TextCase {
    std::string utf8;
    std::string cp437;
};

TEST(NearLetters, TextInTheCodePage) {
    const std::vector<TextCase> cases = {
        {"Town", "Town"},
        // Letters the code page has keep their bytes: \u00e9 is 0x82, \u00c6 0x92,
        // \u00e6 0x91, \u00df 0xE1, \u00f1 0xA4.
        {"Caf\u00e9", "Caf\x82"},
        {"\u00c6sir \u00e6 Stra\u00dfe",
         "\x92sir \x91 Stra\xE1"
         "e"},
        {"Espa\u00f1a",
         "Espa\xA4"
         "a"},
        // Letters with a decomposition lose the marks the code page lacks,
        // and keep an accent it has: \u00f3 with its acute is 0xA2.
        {"\u0141\u00f3d\u017a",
         "L\xA2"
         "dz"},
        {"\u0160koda \u0158\u00ed\u010dany",
         "Skoda R\xA1"
         "cany"},
        {"Tr\u01b0\u1eddng", "Truong"},
        // Letters without one, by hand.
        {"Sm\u00f8rrebr\u00f8d", "Smorrebrod"},
        {"\u00d8resund \u0110akovo \u0126al \u0131", "Oresund Dakovo Hal i"},
        {"\u0152uvre \u0153il \u00de\u00f3r \u00fe \u014b", "OEuvre oeil TH\xA2r th n"},
        // Compatibility forms of letters: a ligature, full-width letters.
        {"\ufb01re \uff21\uff22", "fire AB"},
        // Typographic quotes and dashes.
        {"Zed\u2019s \u201cQuest\u201d \u2014 2", "Zed's \"Quest\" - 2"},
        // Scripts with no Latin form, and bytes that are not UTF-8.
        {"\u30bc\u30c3\u30c8\u5de5\u623f", "?????"},
        {"\u0416\u0443\u043a", "???"},
        {std::string("A\xFF"
                     "B\xC3",
                     4),
         "A?B?"},
        // A control character is no letter.
        {"A\tB", "A?B"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(from_utf8(c.utf8), c.cp437) << c.utf8;
    }
}

TEST(NearLetters, OfOneCharacter) {
    EXPECT_EQ(near_letters(U'\u0141'), "L");
    EXPECT_EQ(near_letters(U'\u00e9'), "\x82");
    EXPECT_EQ(near_letters(U'\u0152'), "OE");
    EXPECT_EQ(near_letters(U'\u30bc'), "");
    // A picture of a control byte is not typed as that byte.
    EXPECT_EQ(near_letters(U'\u266a'), "");
    EXPECT_EQ(near_letters(U'\n'), "");
}

struct AccentCase {
    std::uint8_t byte;
    std::uint8_t base;
};

TEST(NearLetters, WithoutAccent) {
    const std::vector<AccentCase> cases = {
        {'a', 'a'},   {'Z', 'Z'},   {0x80, 'C'},  {0x87, 'c'},  {0x82, 'e'},
        {0x8E, 'A'},  {0x99, 'O'},  {0xA4, 'n'},  {0xA5, 'N'},  {0x98, 'y'},
        {0x91, 0x91}, {0xE1, 0xE1}, {0xB3, 0xB3}, {0x01, 0x01},
    };
    for (const AccentCase& c : cases) {
        EXPECT_EQ(without_accent(c.byte), c.base) << "byte " << int{c.byte};
    }
}

}  // namespace
}  // namespace quorvel::console::cp437
