// Tests of the code-page-437 tables: known glyphs of the control range, the
// house, accented letters and line drawing; the way back from a code point
// to its byte for every byte; and the ASCII stand-ins.
#include "console/screen/cp437.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorvel::console::cp437 {
namespace {

struct GlyphCase {
    std::uint8_t byte;
    char32_t glyph;
};

TEST(Cp437Glyph, KnownBytes) {
    const std::vector<GlyphCase> cases = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x03, U'\u2665'},
        {0x07, U'\u2022'}, {0x08, U'\u25D8'}, {0x09, U'\u25CB'}, {0x0A, U'\u25D9'},
        {0x0D, U'\u266A'}, {0x0F, U'\u263C'}, {0x10, U'\u25BA'}, {0x13, U'\u203C'},
        {0x14, U'\u00B6'}, {0x15, U'\u00A7'}, {0x18, U'\u2191'}, {0x1B, U'\u2190'},
        {0x1C, U'\u221F'}, {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},
        {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x81, U'\u00FC'},
        {0x9E, U'\u20A7'}, {0xA8, U'\u00BF'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'},
        {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'},
        {0xE0, U'\u03B1'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xFE, U'\u25A0'},
        {0xFF, U'\u00A0'},
    };
    for (const GlyphCase& c : cases) {
        EXPECT_EQ(glyph(c.byte), c.glyph) << "byte " << int{c.byte};
    }
}

// Every byte but 0 comes back as itself, which also shows that no two bytes
// share a glyph; byte 0 shares the blank with 0x20, and a blank is 0x20.
TEST(Cp437ByteFor, EveryGlyphLeadsBackToItsByte) {
    for (int value = 1; value <= 0xFF; ++value) {
        const auto byte = static_cast<std::uint8_t>(value);
        EXPECT_EQ(byte_for(glyph(byte)), std::optional<std::uint8_t>(byte)) << "byte " << value;
    }
    EXPECT_EQ(byte_for(U' '), std::optional<std::uint8_t>(0x20));
}

TEST(Cp437ByteFor, CodePointsWithoutAGlyph) {
    const std::vector<char32_t> cases = {
        U'\0', U'\a', U'\x1B', U'\x7F', U'\u00C0', U'\u03B2', U'\u4E00', U'\U0001F600',
    };
    for (const char32_t c : cases) {
        EXPECT_EQ(byte_for(c), std::nullopt) << "U+" << std::hex << static_cast<int>(c);
    }
}

TEST(Cp437AsciiStandIn, PrintableAsciiIsItself) {
    for (int value = 0x20; value <= 0x7E; ++value) {
        EXPECT_EQ(ascii_stand_in(static_cast<std::uint8_t>(value)), static_cast<char>(value));
    }
}

TEST(Cp437AsciiStandIn, OtherBytes) {
    struct StandInCase {
        std::uint8_t byte;
        char stand_in;
    };
    const std::vector<StandInCase> cases = {
        {0x00, ' '}, {0xFF, ' '}, {0x01, '?'}, {0x10, '>'}, {0x18, '^'}, {0x19, 'v'},
        {0x7F, '?'}, {0x80, 'C'}, {0x82, 'e'}, {0x8E, 'A'}, {0x99, 'O'}, {0xA4, 'n'},
        {0xB0, '#'}, {0xB3, '|'}, {0xBA, '|'}, {0xC4, '-'}, {0xCD, '='}, {0xC5, '+'},
        {0xDA, '+'}, {0xD9, '+'}, {0xDB, '#'}, {0xDF, '#'}, {0xFE, '#'},
    };
    for (const StandInCase& c : cases) {
        EXPECT_EQ(ascii_stand_in(c.byte), c.stand_in) << "byte " << int{c.byte};
    }
}

// A terminal without UTF-8 must get printable ASCII for every cell.
TEST(Cp437AsciiStandIn, AlwaysPrintableAscii) {
    for (int value = 0; value <= 0xFF; ++value) {
        const char c = ascii_stand_in(static_cast<std::uint8_t>(value));
        EXPECT_GE(c, 0x20) << "byte " << value;
        EXPECT_LE(c, 0x7E) << "byte " << value;
    }
}

// Upper-case letters fold to the lower-case letter the code page shows,
// where it has one; everything else stays.
TEST(Cp437FoldCase, LettersFoldAsTheScreenShowsThem) {
    struct FoldCase {
        std::uint8_t byte;
        std::uint8_t folded;
    };
    const std::vector<FoldCase> cases = {
        {'A', 'a'},   {'Z', 'z'},   {'a', 'a'},   {'@', '@'},
        {'[', '['},   {'5', '5'},   {0x80, 0x87},  // Ç to ç
        {0x90, 0x82},                              // É to é
        {0x8E, 0x84},                              // Ä to ä
        {0x8F, 0x86},                              // Å to å
        {0x92, 0x91},                              // Æ to æ
        {0x99, 0x94},                              // Ö to ö
        {0x9A, 0x81},                              // Ü to ü
        {0xA5, 0xA4},                              // Ñ to ñ
        {0xE4, 0xE5},                              // Σ to σ
        {0xE8, 0xED},                              // Φ to φ
        {0xE2, 0xE2},                              // Γ: the code page has no γ
        {0xE1, 0xE1},                              // ß has no capital here
        {0x9E, 0x9E},                              // ₧ is no letter
        {0x01, 0x01}, {0xFF, 0xFF},
    };
    for (const FoldCase& c : cases) {
        EXPECT_EQ(fold_case(c.byte), c.folded) << "byte " << static_cast<int>(c.byte);
    }
}

}  // namespace
}  // namespace quorvel::console::cp437
