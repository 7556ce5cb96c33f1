// Conversions between catalogue bytes (code page 437), UTF-8 and the
// screen's plain stand-ins.
#include "tools/shown_text.hpp"

#include <cstdint>
#include <optional>
#include <utility>

#include "console/screen/ascii.hpp"
#include "console/screen/cp437.hpp"
#include "console/screen/utf8.hpp"

namespace quorvel::tools {

namespace {

constexpr char kReplacement = '?';

}  // namespace

Charset locale_charset() {
    return console::utf8::environment_is_utf8() ? Charset::utf8 : Charset::ascii;
}

std::string shown(std::string_view bytes, Charset charset) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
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
    std::string out;
    out.reserve(file_name.size());  // a byte for each character, and each takes one or more
    while (!file_name.empty()) {
        const console::utf8::Decoded decoded = console::utf8::decode(file_name);
        file_name.remove_prefix(decoded.length);
        const char32_t c = decoded.code;
        const std::optional<std::uint8_t> byte =
            decoded.status != console::utf8::Decoded::Status::character ||
                    console::ascii::is_control(c)
                ? std::nullopt
                : console::cp437::byte_for(c);
        out.push_back(byte ? static_cast<char>(*byte) : kReplacement);
    }
    return out;
}

}  // namespace quorvel::tools
