// Text in UTF-8 (file names, typed keys) turned into code page 437 by near
// letters: a character the code page has stays itself, one it lacks becomes
// the letters nearest to it (L with a stroke to L, o with a stroke to o, the
// ligature fi to "fi", a curly quote to a straight one), and a character of
// a script with no Latin form becomes "?". The table is made once from the
// Unicode data and kept in the source, so every machine and every locale
// gives the same answer. And each byte's letter without its accent, by
// which the find ignores accents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::console::cp437 {

// The byte shown where a character has no near letters in the code page.
inline constexpr char kNoNearLetter = '?';

// The code-page bytes near `c`, none of them a control byte: its own byte
// when the code page has it, else its near letters (up to three bytes), else
// empty.
std::string near_letters(char32_t c);

// `text`, read as UTF-8, in code page 437: each character as its near
// letters, and "?" for one with none, for a control character and for each
// byte that is not UTF-8.
std::string from_utf8(std::string_view text);

// Bytes as the screen shows them: text that is UTF-8 beyond ASCII (a file
// name) as from_utf8() gives it, any other as it is, one byte per
// character.
std::string decoded_if_utf8(std::string_view bytes);

// The byte of the letter `byte` shows, without its accent (\u00e9 to e, \u00c7 to
// C), or `byte` itself.
std::uint8_t without_accent(std::uint8_t byte);

}  // namespace quorvel::console::cp437
