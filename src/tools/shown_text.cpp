// Conversions between catalogue bytes (code page 437), UTF-8 and the
// screen's plain stand-ins.
#include "tools/shown_text.hpp"

#include <langinfo.h>

#include <clocale>
#include <cstdint>
#include <optional>
#include <utility>

#include "console/screen/cp437.hpp"

namespace quorvel::tools {

namespace {

constexpr char kReplacement = '?';
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

// UTF-8 sequences: lead-byte limits and payload masks.
constexpr char32_t kOneByteLimit = 0x80;
constexpr char32_t kTwoByteLimit = 0x800;
constexpr char32_t kThreeByteLimit = 0x10000;
constexpr unsigned kContinuationBits = 6;
constexpr unsigned char kContinuationMark = 0x80;
constexpr unsigned char kContinuationMask = 0x3F;
constexpr unsigned char kContinuationTest = 0xC0;
constexpr unsigned char kTwoByteLead = 0xC0;
constexpr unsigned char kThreeByteLead = 0xE0;
constexpr unsigned char kFourByteLead = 0xF0;
constexpr unsigned char kFiveByteLead = 0xF8;

void append_utf8(std::string& out, char32_t c) {
    const auto continuation = [](char32_t bits) {
        return static_cast<char>(kContinuationMark | (bits & kContinuationMask));
    };
    if (c < kOneByteLimit) {
        out.push_back(static_cast<char>(c));
    } else if (c < kTwoByteLimit) {
        out.push_back(static_cast<char>(kTwoByteLead | (c >> kContinuationBits)));
        out.push_back(continuation(c));
    } else if (c < kThreeByteLimit) {
        out.push_back(static_cast<char>(kThreeByteLead | (c >> (2 * kContinuationBits))));
        out.push_back(continuation(c >> kContinuationBits));
        out.push_back(continuation(c));
    } else {
        out.push_back(static_cast<char>(kFourByteLead | (c >> (3 * kContinuationBits))));
        out.push_back(continuation(c >> (2 * kContinuationBits)));
        out.push_back(continuation(c >> kContinuationBits));
        out.push_back(continuation(c));
    }
}

// The character at the start of `text` and its length in bytes; a byte that
// starts no well-formed sequence is a character of its own, reported as
// U+FFFF, which code page 437 has no byte for.
std::pair<char32_t, std::size_t> next_character(std::string_view text) {
    constexpr char32_t kInvalid = 0xFFFF;
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    char32_t c = lead;
    if (lead < kOneByteLimit) {
        return {c, 1};
    }
    if (lead >= kFiveByteLead || lead < kTwoByteLead) {
        return {kInvalid, 1};
    }
    if (lead >= kFourByteLead) {
        length = 4;
        c = lead & 0x07U;
    } else if (lead >= kThreeByteLead) {
        length = 3;
        c = lead & 0x0FU;
    } else {
        length = 2;
        c = lead & 0x1FU;
    }
    if (text.size() < length) {
        return {kInvalid, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & kContinuationTest) != kContinuationMark) {
            return {kInvalid, 1};
        }
        c = (c << kContinuationBits) | (byte & kContinuationMask);
    }
    return {c, length};
}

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
            append_utf8(out, console::cp437::glyph(byte));
        } else {
            out.push_back(console::cp437::ascii_stand_in(byte));
        }
    }
    return out;
}

std::string printable_file_name(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < kFirstPrintable || byte == kDelete) {
            c = kReplacement;
        }
    }
    return out;
}

std::string catalogue_text(std::string_view file_name) {
    std::string out;
    while (!file_name.empty()) {
        const auto [c, length] = next_character(file_name);
        file_name.remove_prefix(length);
        const std::optional<std::uint8_t> byte =
            c < kFirstPrintable || c == kDelete ? std::nullopt : console::cp437::byte_for(c);
        out.push_back(byte ? static_cast<char>(*byte) : kReplacement);
    }
    return out;
}

}  // namespace quorvel::tools
