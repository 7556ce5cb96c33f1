// Code page 437 as tables: the Unicode code point each byte is drawn as on a
// UTF-8 terminal, the way back from a typed code point to its byte, and a
// plain ASCII stand-in for terminals that cannot show the glyphs.
#include "console/screen/cp437.hpp"

#include <array>
#include <cstddef>
#include <string_view>

#include "console/screen/ascii.hpp"

namespace quorvel::console::cp437 {

namespace {

constexpr std::uint8_t kHouse = 0x7F;
constexpr std::uint8_t kUpperHalf = 0x80;

// Bytes 0x00 to 0x1F. Byte 0 has no picture and shows as a blank.
constexpr std::array<char32_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00  ☺☻♥♦♣♠•
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 0x08 ◘○◙♂♀♪♫☼
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10 ►◄↕‼¶§▬↨
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 0x18 ↑↓→←∟↔▲▼
};

// Byte 0x7F, the "house".
constexpr char32_t kHouseGlyph = 0x2302;

// Bytes 0x80 to 0xFF. Byte 0xFF is the code page's no-break space, which a
// terminal shows as a blank; keeping it distinct from U+0020 lets a typed
// no-break space come back as 0xFF and an ordinary blank as 0x20.
constexpr std::array<char32_t, 128> kUpperGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80 Çüéâäàåç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88 êëèïîìÄÅ
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90 ÉæÆôöòûù
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 0x98 ÿÖÜ¢£¥₧ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0 áíóúñÑªº
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8 ¿⌐¬½¼¡«»
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0 ░▒▓│┤╡╢╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 0xB8 ╕╣║╗╝╜╛┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0 └┴┬├─┼╞╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 0xC8 ╚╔╩╦╠═╬╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0 ╨╤╥╙╘╒╓╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 0xD8 ╪┘┌█▄▌▐▀
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0 αßΓπΣσµτ
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 0xE8 ΦΘΩδ∞φε∩
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0 ≡±≥≤⌠⌡÷≈
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 0xF8 °∙·√ⁿ²■
};

// ASCII stand-ins, one character per byte, for the bytes outside printable
// ASCII. Accented letters lose their accents, Greek letters become the
// Latin letter they look or sound most like, box drawing becomes '|', '-',
// '=' and '+', shading and blocks '#', arrows and triangles the ASCII sign
// pointing the same way; the pictures without a fair stand-in give '?'.
// The two blank bytes (0x00 and 0xFF) stay blank. ("\?" keeps two question
// marks from reading as a trigraph.)
constexpr std::string_view kControlStandIns =
    " ??????*#o#????*"    // 0x00
    "><|!?\?-|^v><+-^v";  // 0x10
constexpr char kHouseStandIn = '?';
constexpr std::string_view kUpperStandIns =
    "CueaaaaceeeiiiAA"   // 0x80
    "EaAooouuyOUcLYPf"   // 0x90
    "aiounNao?--?\?!<>"  // 0xA0
    "###|++++++|+++++"   // 0xB0
    "++++-++++++++=++"   // 0xC0
    "+++++++++++#####"   // 0xD0
    "aBGpSsutFOOd?fe?"   // 0xE0
    "=+><||/~o..vn2# ";  // 0xF0

static_assert(kControlStandIns.size() == kControlGlyphs.size());
static_assert(kUpperStandIns.size() == kUpperGlyphs.size());

}  // namespace

char32_t glyph(std::uint8_t byte) {
    if (byte < ascii::kFirstPrintable) {
        return kControlGlyphs[byte];
    }
    if (byte == kHouse) {
        return kHouseGlyph;
    }
    if (byte >= kUpperHalf) {
        return kUpperGlyphs[byte - kUpperHalf];
    }
    return static_cast<char32_t>(byte);
}

std::optional<std::uint8_t> byte_for(char32_t c) {
    if (ascii::is_printable(c)) {
        return static_cast<std::uint8_t>(c);
    }
    // Byte 0 also shows as a blank, but a typed blank is always byte 0x20,
    // which the test above has answered; so the search starts at byte 1.
    for (std::size_t i = 1; i < kControlGlyphs.size(); ++i) {
        if (kControlGlyphs[i] == c) {
            return static_cast<std::uint8_t>(i);
        }
    }
    if (c == kHouseGlyph) {
        return kHouse;
    }
    for (std::size_t i = 0; i < kUpperGlyphs.size(); ++i) {
        if (kUpperGlyphs[i] == c) {
            return static_cast<std::uint8_t>(kUpperHalf + i);
        }
    }
    return std::nullopt;
}

char ascii_stand_in(std::uint8_t byte) {
    if (byte < ascii::kFirstPrintable) {
        return kControlStandIns[byte];
    }
    if (byte == kHouse) {
        return kHouseStandIn;
    }
    if (byte >= kUpperHalf) {
        return kUpperStandIns[byte - kUpperHalf];
    }
    return static_cast<char>(byte);
}

namespace {

// The lower-case letter of an upper-case code point among those the code
// page shows, or the code point itself.
char32_t lower_case(char32_t c) {
    constexpr char32_t kCaseOffset = 0x20;
    constexpr char32_t kGreekCaseOffset = 0x20;
    const bool ascii_capital = c >= U'A' && c <= U'Z';
    const bool latin_capital = c >= 0x00C0 && c <= 0x00DE && c != 0x00D7;  // not the times sign
    if (ascii_capital || latin_capital) {
        return c + kCaseOffset;
    }
    const bool greek_capital = c >= 0x0391 && c <= 0x03A9;
    return greek_capital ? c + kGreekCaseOffset : c;
}

std::array<std::uint8_t, 256> make_fold_table() {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(i);
        const std::optional<std::uint8_t> lower = byte_for(lower_case(glyph(byte)));
        table[i] = lower.value_or(byte);
    }
    return table;
}

}  // namespace

std::uint8_t fold_case(std::uint8_t byte) {
    static const std::array<std::uint8_t, 256> kFolded = make_fold_table();
    return kFolded[byte];
}

}  // namespace quorvel::console::cp437
