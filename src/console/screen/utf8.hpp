// UTF-8, the encoding of a terminal in a UTF-8 locale and of most file
// names: reading one character from bytes, and writing one. The screen's
// glyphs go out through it, and typed text and file names come in through
// it, so that every part of the program agrees on what well-formed is. And
// the one answer to whether the environment's locale is a UTF-8 one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel::console::utf8 {

struct Decoded {
    enum class Status {
        character,  // `code` is the character; `length` its bytes
        invalid,    // the first `length` bytes form no character
        truncated,  // the bytes end inside a character that may go on
    };
    Status status = Status::invalid;
    char32_t code = 0;
    std::size_t length = 0;
};

// The character at the start of `bytes` (not empty). Overlong forms,
// surrogates and code points past U+10FFFF are invalid, as is a lead byte
// that starts no sequence (a length of 1) or a sequence cut by a byte that
// does not continue it (the length up to that byte, which starts afresh).
Decoded decode(std::string_view bytes);

// Appends the encoding of `code` (at most U+10FFFF) to `out`.
void append(std::string& out, char32_t code);

// Whether `bytes` is UTF-8 throughout, and holds a byte past ASCII: text
// that is read as UTF-8 rather than as one byte per character.
bool is_utf8_beyond_ascii(std::string_view bytes);

// Whether the locale the environment names for characters (LC_ALL, else
// LC_CTYPE, else LANG) uses UTF-8. It is asked of that locale itself,
// without loading it into the program, so the answer is the same before
// and after setlocale(LC_CTYPE, "").
bool environment_is_utf8();

// A file name (bytes of the file system, usually UTF-8) safe for a
// terminal: well-formed UTF-8 characters as they are, and every control
// character or byte that is not UTF-8 as "\x" and two hexadecimal digits.
std::string printable_file_name(std::string_view name);

}  // namespace quorvel::console::utf8
