// What the terminal delivers, as key strings.
#include "console/keys/key_decode.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace quorvel::console {
namespace {

struct DecodeCase {
    const char* name;
    TerminalInput first;
    std::optional<TerminalInput> next;
    Key key;
    bool used_next;
    bool refused;
};

const Key kNone;
Key ext(std::uint8_t scan) {
    return Key{'\0', static_cast<char>(scan)};
}
Key ch(char c) {
    return Key(1, c);
}

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, GivesTheKeyString) {
    const DecodeCase& c = GetParam();
    const DecodedKey decoded = decode_terminal_input(c.first, c.next);
    EXPECT_EQ(decoded.key, c.key);
    EXPECT_EQ(decoded.used_next, c.used_next);
    EXPECT_EQ(decoded.refused, c.refused);
}

using TI = TerminalInput;

INSTANTIATE_TEST_SUITE_P(
    Keys, DecodeTable,
    ::testing::Values(
        DecodeCase{"letter", TI::typed('a'), std::nullopt, ch('a'), false, false},
        DecodeCase{"ctrl_c_is_code_3", TI::typed(3), std::nullopt, ch(3), false, false},
        DecodeCase{"enter", TI::typed(13), std::nullopt, ch(13), false, false},
        DecodeCase{"keypad_enter", TI::special(NamedKey::enter), std::nullopt, ch(13), false,
                   false},
        DecodeCase{"del_char_is_backspace", TI::typed(0x7F), std::nullopt, ch(8), false, false},
        DecodeCase{"backspace_key", TI::special(NamedKey::backspace), std::nullopt, ch(8), false,
                   false},
        DecodeCase{"lone_esc", TI::typed(27), std::nullopt, ch(27), false, false},
        DecodeCase{"esc_then_esc_keeps_second", TI::typed(27), TI::typed(27), ch(27), false, false},
        DecodeCase{"alt_x", TI::typed(27), TI::typed('x'), ext(0x2D), true, false},
        DecodeCase{"alt_shift_q", TI::typed(27), TI::typed('Q'), ext(0x10), true, false},
        DecodeCase{"alt_1", TI::typed(27), TI::typed('1'), ext(0x78), true, false},
        DecodeCase{"alt_0", TI::typed(27), TI::typed('0'), ext(0x81), true, false},
        DecodeCase{"esc_then_bracket", TI::typed(27), TI::typed('['), ch(27), false, false},
        DecodeCase{"up", TI::special(NamedKey::up), std::nullopt, ext(0x48), false, false},
        DecodeCase{"down", TI::special(NamedKey::down), std::nullopt, ext(0x50), false, false},
        DecodeCase{"left", TI::special(NamedKey::left), std::nullopt, ext(0x4B), false, false},
        DecodeCase{"right", TI::special(NamedKey::right), std::nullopt, ext(0x4D), false, false},
        DecodeCase{"home", TI::special(NamedKey::home), std::nullopt, ext(0x47), false, false},
        DecodeCase{"end", TI::special(NamedKey::end), std::nullopt, ext(0x4F), false, false},
        DecodeCase{"page_up", TI::special(NamedKey::page_up), std::nullopt, ext(0x49), false,
                   false},
        DecodeCase{"page_down", TI::special(NamedKey::page_down), std::nullopt, ext(0x51), false,
                   false},
        DecodeCase{"insert", TI::special(NamedKey::insert), std::nullopt, ext(0x52), false, false},
        DecodeCase{"delete", TI::special(NamedKey::del), std::nullopt, ext(0x53), false, false},
        DecodeCase{"ctrl_left", TI::special(NamedKey::ctrl_left), std::nullopt, ext(0x73), false,
                   false},
        DecodeCase{"ctrl_right", TI::special(NamedKey::ctrl_right), std::nullopt, ext(0x74), false,
                   false},
        DecodeCase{"ctrl_end", TI::special(NamedKey::ctrl_end), std::nullopt, ext(0x75), false,
                   false},
        DecodeCase{"ctrl_home", TI::special(NamedKey::ctrl_home), std::nullopt, ext(0x77), false,
                   false},
        DecodeCase{"shift_tab", TI::special(NamedKey::shift_tab), std::nullopt, ext(0x0F), false,
                   false},
        DecodeCase{"f1", TI::special(NamedKey::f1), std::nullopt, ext(0x3B), false, false},
        DecodeCase{"f10", TI::special(NamedKey::f10), std::nullopt, ext(0x44), false, false},
        DecodeCase{"f11", TI::special(NamedKey::f11), std::nullopt, ext(0x85), false, false},
        DecodeCase{"f12", TI::special(NamedKey::f12), std::nullopt, ext(0x86), false, false},
        DecodeCase{"ctrl_break", TI::special(NamedKey::ctrl_break), std::nullopt, ext(0x00), false,
                   false},
        DecodeCase{"unknown_key_swallowed", TI::special(NamedKey::other), std::nullopt, kNone,
                   false, false},
        DecodeCase{"e_acute_is_0x82", TI::typed(U'\u00E9'), std::nullopt, ch('\x82'), false, false},
        DecodeCase{"full_block_is_0xdb", TI::typed(U'\u2588'), std::nullopt, ch('\xDB'), false,
                   false},
        DecodeCase{"typed_note_glyph_is_not_enter", TI::typed(U'\u266A'), std::nullopt, kNone,
                   false, true},
        DecodeCase{"no_cp437_byte_refused", TI::typed(U'\u20AC'), std::nullopt, kNone, false,
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel::console
