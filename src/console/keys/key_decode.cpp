// Key strings for what the terminal delivers.
#include "console/keys/key_decode.hpp"

#include <array>
#include <utility>

#include "console/screen/cp437.hpp"

namespace quorvel::console {

namespace {

// The scan code of each special key that has one.
constexpr std::array<std::pair<NamedKey, Scan>, 32> kSpecialKeys = {{
    {NamedKey::up, Scan::up},
    {NamedKey::down, Scan::down},
    {NamedKey::left, Scan::left},
    {NamedKey::right, Scan::right},
    {NamedKey::home, Scan::home},
    {NamedKey::end, Scan::end},
    {NamedKey::page_up, Scan::page_up},
    {NamedKey::page_down, Scan::page_down},
    {NamedKey::insert, Scan::insert},
    {NamedKey::del, Scan::del},
    {NamedKey::ctrl_left, Scan::ctrl_left},
    {NamedKey::ctrl_right, Scan::ctrl_right},
    {NamedKey::ctrl_up, Scan::ctrl_up},
    {NamedKey::ctrl_down, Scan::ctrl_down},
    {NamedKey::ctrl_home, Scan::ctrl_home},
    {NamedKey::ctrl_end, Scan::ctrl_end},
    {NamedKey::ctrl_page_up, Scan::ctrl_page_up},
    {NamedKey::ctrl_page_down, Scan::ctrl_page_down},
    {NamedKey::ctrl_insert, Scan::ctrl_insert},
    {NamedKey::ctrl_delete, Scan::ctrl_delete},
    {NamedKey::shift_tab, Scan::shift_tab},
    {NamedKey::ctrl_break, Scan::ctrl_break},
    {NamedKey::f1, Scan::f1},
    {NamedKey::f2, Scan::f2},
    {NamedKey::f3, Scan::f3},
    {NamedKey::f4, Scan::f4},
    {NamedKey::f5, Scan::f5},
    {NamedKey::f6, Scan::f6},
    {NamedKey::f7, Scan::f7},
    {NamedKey::f8, Scan::f8},
    {NamedKey::f9, Scan::f9},
    {NamedKey::f10, Scan::f10},
}};

// Terminals send Backspace as DEL (127) or as Ctrl-H; both are Backspace.
constexpr char32_t kAsciiDelete = 0x7F;

bool is_ascii_letter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char32_t c) {
    return c >= '0' && c <= '9';
}

Key special_key(NamedKey named) {
    switch (named) {
        case NamedKey::backspace:
            return ordinary_key(code::kBackspace);
        case NamedKey::enter:
            return ordinary_key(code::kEnter);
        case NamedKey::f11:
            return extended_key(Scan::f11);
        case NamedKey::f12:
            return extended_key(Scan::f12);
        default:
            break;
    }
    for (const auto& [name, scan] : kSpecialKeys) {
        if (name == named) {
            return extended_key(scan);
        }
    }
    return Key();
}

}  // namespace

DecodedKey decode_terminal_input(const TerminalInput& first,
                                 const std::optional<TerminalInput>& next) {
    if (first.kind == TerminalInput::Kind::special) {
        return {special_key(first.key), false, false};
    }
    const char32_t c = first.character;
    if (c == static_cast<char32_t>(code::kEsc) && next &&
        next->kind == TerminalInput::Kind::character) {
        const char32_t n = next->character;
        if (is_ascii_letter(n)) {
            const char lower = static_cast<char>(n | 0x20);
            return {extended_key(alt_letter_scan(lower)), true, false};
        }
        if (is_ascii_digit(n)) {
            return {extended_key(alt_digit_scan(static_cast<char>(n))), true, false};
        }
    }
    if (c == kAsciiDelete) {
        return {ordinary_key(code::kBackspace), false, false};
    }
    if (c < 0x80) {
        return {ordinary_key(static_cast<char>(c)), false, false};
    }
    // A typed picture of a control byte (a note for 13, an arrow for 27) is
    // refused: it would act as Enter or Esc instead of showing.
    if (const std::optional<std::uint8_t> byte = cp437::byte_for(c); byte && *byte >= 0x20) {
        return {ordinary_key(static_cast<char>(*byte)), false, false};
    }
    return {Key(), false, true};
}

}  // namespace quorvel::console
