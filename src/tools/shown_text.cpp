// Conversions between catalogue bytes (code page 437), UTF-8 and the
// screen's plain stand-ins.
#include "tools/shown_text.hpp"

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <optional>
#include <utility>

#include "console/screen/cp437.hpp"
#include "console/screen/utf8.hpp"

namespace quorvel::tools {

namespace {

constexpr char kReplacement = '?';
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

}  // namespace

Charset locale_charset() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::string_view(codeset) == "UTF-8" ? Charset::utf8
                                                                      : Charset::ascii;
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

std::string printable_file_name(std::string_view name) {
    constexpr char32_t kLastC1Control = 0x9F;
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    constexpr unsigned kNibble = 4;
    constexpr unsigned kLowNibble = 0xF;
    std::string out;
    out.reserve(name.size());
    while (!name.empty()) {
        const console::utf8::Decoded decoded = console::utf8::decode(name);
        const std::size_t length = std::max<std::size_t>(decoded.length, 1);
        const char32_t c = decoded.code;
        const bool printable = decoded.status == console::utf8::Decoded::Status::character &&
                               c >= kFirstPrintable && c != kDelete &&
                               (c < kDelete || c > kLastC1Control);
        if (printable) {
            out.append(name.substr(0, length));
        } else {
            for (const char byte : name.substr(0, length)) {
                const auto value = static_cast<unsigned char>(byte);
                out.append("\\x")
                    .append(1, kHexDigits[value >> kNibble])
                    .append(1, kHexDigits[value & kLowNibble]);
            }
        }
        name.remove_prefix(std::min(length, name.size()));
    }
    return out;
}

std::string catalogue_text(std::string_view file_name) {
    std::string out;
    while (!file_name.empty()) {
        const console::utf8::Decoded decoded = console::utf8::decode(file_name);
        file_name.remove_prefix(decoded.length);
        const char32_t c = decoded.code;
        const std::optional<std::uint8_t> byte =
            decoded.status != console::utf8::Decoded::Status::character || c < kFirstPrintable ||
                    c == kDelete
                ? std::nullopt
                : console::cp437::byte_for(c);
        out.push_back(byte ? static_cast<char>(*byte) : kReplacement);
    }
    return out;
}

}  // namespace quorvel::tools
