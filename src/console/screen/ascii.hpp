// The bounds of printable ASCII, which every part of the program that sorts
// bytes or characters into shown and control ones uses: the blank (0x20) up
// to the tilde (0x7E). Below them lie the control codes, and Delete (0x7F)
// is one too.
#pragma once

namespace quorvel::console::ascii {

inline constexpr char32_t kFirstPrintable = 0x20;  // the blank
inline constexpr char32_t kDelete = 0x7F;

// Whether `c`, a byte (as unsigned char) or a code point, is printable
// ASCII, the blank included.
constexpr bool is_printable(char32_t c) {
    return c >= kFirstPrintable && c < kDelete;
}

// Whether `c` is one of ASCII's control codes: 0x00 to 0x1F, and Delete.
constexpr bool is_control(char32_t c) {
    return c < kFirstPrintable || c == kDelete;
}

}  // namespace quorvel::console::ascii
