// Turning what the terminal delivers into key strings. Pure: the terminal
// backend names each special key it reads (one table there maps the curses
// codes onto these names), and this decides the key string, Alt keys typed
// as Esc and a letter, typed Unicode characters and Backspace included.
#pragma once

#include <cstdint>
#include <optional>

#include "console/keys/keys.hpp"

namespace quorvel::console {

enum class NamedKey {
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    ctrl_left,
    ctrl_right,
    ctrl_up,
    ctrl_down,
    ctrl_home,
    ctrl_end,
    ctrl_page_up,
    ctrl_page_down,
    ctrl_insert,
    ctrl_delete,
    backspace,
    enter,
    shift_tab,
    ctrl_break,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    other,  // a key that has no key string
};

// One thing the terminal delivered: a typed character (a Unicode code point,
// control characters included) or a special key.
struct TerminalInput {
    enum class Kind { character, special };
    Kind kind = Kind::character;
    char32_t character = 0;
    NamedKey key = NamedKey::other;

    static TerminalInput typed(char32_t c) { return {Kind::character, c, NamedKey::other}; }
    static TerminalInput special(NamedKey k) { return {Kind::special, 0, k}; }
};

struct DecodedKey {
    Key key;                 // empty: swallowed (a key with no key string)
    bool used_next = false;  // the following input was part of this key
    bool refused = false;    // a typed character with no byte on the screen
};

// Decodes `first`; `next` is the input that was already waiting right after
// it, if any: an Esc immediately followed by a letter or a digit is Alt with
// that key, as terminals send it.
DecodedKey decode_terminal_input(const TerminalInput& first,
                                 const std::optional<TerminalInput>& next);

}  // namespace quorvel::console
