// Reading and writing UTF-8 by its definition (RFC 3629): a lead byte tells
// the length, each further byte carries six bits. And the locale's codeset,
// asked of the environment's locale object. And file names made safe to
// print.
#include "console/screen/utf8.hpp"

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <string_view>

#include "console/screen/ascii.hpp"

namespace quorvel::console::utf8 {

namespace {

// Turns bytes into code points and back through one table of forms, so reading and writing agree
// on lengths and limits. decode() judges a single sequence at the front of its input and reports
// how many bytes it covers; the two loops over whole strings advance by that length, one stopping
// at the first bad sequence, the other escaping it and going on. append() walks the same table the
// other way, from code point to length. The locale query stands apart and shares nothing with
// these.
constexpr unsigned kContinuationBits = 6;
constexpr unsigned char kContinuationMark = 0x80;
constexpr unsigned char kContinuationMask = 0x3F;
// Keeps the top two bits, which must read 10 in a continuation byte.
constexpr unsigned char kContinuationTest = 0xC0;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

// One row per length: the lead byte's marker and payload, and the first
// code point that needs this many bytes (below it the form is overlong).
struct Form {
    unsigned char lead;
    unsigned char payload;
    char32_t smallest;
};
constexpr Form kForms[] = {
    {0x00, 0x7F, 0x0},      // 1 byte
    {0xC0, 0x1F, 0x80},     // 2 bytes
    {0xE0, 0x0F, 0x800},    // 3 bytes
    {0xF0, 0x07, 0x10000},  // 4 bytes
};

}  // namespace

Decoded decode(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    for (std::size_t n = 0; n < std::size(kForms); ++n) {
        // The complement of the payload mask leaves just the marker bits: 0xE2 & 0xF0 is 0xE0, so
        // three bytes. A stray 0x80 matches no row and leaves length at 0.
        if ((lead & static_cast<unsigned char>(~kForms[n].payload)) == kForms[n].lead) {
            length = n + 1;
            break;
        }
    }
    if (length == 0) {
        return {.status = Decoded::Status::invalid, .length = 1};
    }
    const Form& form = kForms[length - 1];
    char32_t code = lead & form.payload;
    for (std::size_t i = 1; i < length; ++i) {
        // Checked before bytes[i] is read. E2 82 at the end of the input gives truncated with
        // length 2.
        if (i == bytes.size()) {
            return {.status = Decoded::Status::truncated, .length = i};
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if ((byte & kContinuationTest) != kContinuationMark) {
            // The offending byte is not counted, so the caller's next decode starts on it.
            return {.status = Decoded::Status::invalid, .length = i};
        }
        code = (code << kContinuationBits) | (byte & kContinuationMask);
    }
    // Well-marked bytes can still be refused: C0 80 gives 0, below 0x80; ED A0 80 gives the
    // surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (code < form.smallest || code > kLastCodePoint ||
        (code >= kFirstSurrogate && code <= kLastSurrogate)) {
        return {.status = Decoded::Status::invalid, .length = length};
    }
    return {.status = Decoded::Status::character, .code = code, .length = length};
}

void append(std::string& out, char32_t code) {
    const auto continuation = [](char32_t bits) {
        return static_cast<char>(kContinuationMark | (bits & kContinuationMask));
    };
    std::size_t length = 1;
    // 0x20AC passes 0x80 and 0x800 but not 0x10000, so length is 3 and the bytes are E2 82 AC. The
    // bound is tested first, to stay inside the table.
    while (length < std::size(kForms) && code >= kForms[length].smallest) {
        ++length;
    }
    out.push_back(
        static_cast<char>(kForms[length - 1].lead | (code >> ((length - 1) * kContinuationBits))));
    for (std::size_t i = length - 1; i > 0; --i) {
        out.push_back(continuation(code >> ((i - 1) * kContinuationBits)));
    }
}

bool is_utf8_beyond_ascii(std::string_view bytes) {
    bool beyond_ascii = false;
    while (!bytes.empty()) {
        const Decoded decoded = decode(bytes);
        if (decoded.status != Decoded::Status::character) {
            return false;
        }
        beyond_ascii = beyond_ascii || decoded.length > 1;
        bytes.remove_prefix(decoded.length);
    }
    // False for empty or purely ASCII input, though both are valid UTF-8.
    return beyond_ascii;
}

bool environment_is_utf8() {
    locale_t named = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (named == static_cast<locale_t>(nullptr)) {
        return false;
    }
    const char* codeset = nl_langinfo_l(CODESET, named);
    // Compared before freelocale(), since the codeset text may belong to the locale object.
    const bool utf8 = codeset != nullptr && std::string_view(codeset) == "UTF-8";
    freelocale(named);
    return utf8;
}

std::string printable_file_name(std::string_view name) {
    constexpr char32_t kLastC1Control = 0x9F;
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    constexpr unsigned kNibble = 4;
    constexpr unsigned kLowNibble = 0xF;
    std::string out;
    out.reserve(name.size());
    while (!name.empty()) {
        const Decoded decoded = decode(name);
        const std::size_t length = std::max<std::size_t>(decoded.length, 1);
        const char32_t c = decoded.code;
        // The status comes first because code stays 0 unless a character was decoded. U+009B is
        // well formed but a C1 control, so it comes out as \xC2\x9B.
        const bool printable = decoded.status == Decoded::Status::character &&
                               !ascii::is_control(c) && (c < ascii::kDelete || c > kLastC1Control);
        if (printable) {
            out.append(name.substr(0, length));
        } else {
            for (const char byte : name.substr(0, length)) {
                // Where char is signed, a byte such as 0xC2 would be negative and index outside
                // kHexDigits.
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

}  // namespace quorvel::console::utf8
