// Text of the catalogue made fit to print on a terminal or into a file:
// catalogue bytes as the screen shows them (their code-page-437 glyphs in
// UTF-8, or plain stand-ins without a UTF-8 locale), so that no control byte
// reaches the output raw; and file names turned into catalogue text.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::tools {

enum class Charset {
    utf8,   // the glyphs themselves
    ascii,  // the screen's plain stand-ins
};

// The character set of the locale the environment names for characters.
Charset locale_charset();

// Catalogue bytes as the screen shows them.
std::string shown(std::string_view bytes, Charset charset);

// A file name turned into catalogue bytes, for a link's or a category's
// name: each UTF-8 character becomes the code-page-437 byte of the same
// glyph or its near letters (\u0141 to L), and a character with none, a
// control character or a byte that is not UTF-8 becomes "?".
std::string catalogue_text(std::string_view file_name);

// A world header's name as catalogue bytes: as it is, one byte per
// character, unless it is UTF-8 beyond ASCII (a world saved by a newer
// editor), which is turned as a file name is.
std::string header_text(std::string_view header_name);

}  // namespace quorvel::tools
