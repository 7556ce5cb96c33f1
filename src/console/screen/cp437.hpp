// Code page 437, the character set of the screen: the Unicode glyph each byte
// shows as, and the way back for typed characters.
#pragma once

#include <cstdint>
#include <optional>

namespace quorvel::console::cp437 {

// The Unicode code point shown for a byte. Every byte has a visible glyph,
// control bytes included (1 is a smiling face, 27 a left arrow); byte 0 and
// byte 255 show as blanks.
char32_t glyph(std::uint8_t byte);

// The byte whose glyph is `c`, if there is one. Blank (U+0020) gives 0x20.
std::optional<std::uint8_t> byte_for(char32_t c);

// The byte of the lower-case letter of the glyph `byte` shows as, when the
// code page has one (A to a, \u00c9 to \u00e9, \u03a3 to \u03c3), and `byte` itself
// for every other byte: case folding as the screen shows the letters.
std::uint8_t fold_case(std::uint8_t byte);

// A stand-in of plain ASCII for the glyph of a byte, for terminals without
// a UTF-8 locale: the byte itself for printable ASCII, a close letter for
// accented ones, '#', '-', '|', '+' and similar for the line drawing, '?'
// for the rest.
char ascii_stand_in(std::uint8_t byte);

}  // namespace quorvel::console::cp437
