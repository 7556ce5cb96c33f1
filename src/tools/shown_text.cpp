// Conversions between catalogue bytes (code page 437), UTF-8 and the
// screen's plain stand-ins.
#include "tools/shown_text.hpp"

#include <cstdint>
#include <optional>
#include <utility>

#include "console/screen/ascii.hpp"
#include "console/screen/cp437.hpp"
#include "console/screen/near_letters.hpp"
#include "console/screen/utf8.hpp"

namespace quorvel::tools {

Charset locale_charset() {
    return console::utf8::environment_is_utf8() ? Charset::utf8 : Charset::ascii;
}

std::string shown(std::string_view bytes, Charset charset) {
    std::string out;
    // One character comes out per byte, so this is the exact size for ascii and a lower bound for
    // utf8, where a glyph can take several bytes.
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // Where char is signed, bytes from 128 up are negative; the cast makes them 128 to 255.
        const auto byte = static_cast<std::uint8_t>(c);
        if (charset == Charset::utf8) {
            console::utf8::append(out, console::cp437::glyph(byte));
        } else {
            out.push_back(console::cp437::ascii_stand_in(byte));
        }
    }
    return out;
}

std::string catalogue_text(std::string_view file_name) {
    return console::cp437::from_utf8(file_name);
}

std::string header_text(std::string_view header_name) {
    return console::cp437::decoded_if_utf8(header_name);
}

}  // namespace quorvel::tools
