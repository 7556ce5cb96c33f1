// Fuzz target for the decoder of terminal input and the reading of keys
// from bytes that arrive with pauses between them.
//
// Input: the first byte's bit 0 picks the encoding (0 UTF-8, 1 single
// byte) and bit 1 whether letters the code page lacks are typed as their
// near letters (1) or refused (0); the rest are the terminal's bytes, where 0xFE stands for the Esc
// delay passing without a byte (so such a byte is never sent itself).
//
// Properties checked:
// - with no more bytes to come, every input gives a key of at least one and
//   at most all of its bytes;
// - with more to come, a key never takes more than there is, and one that
//   is given then is the same key as when nothing more comes;
// - a key read from a control sequence, from a control string's introducer
//   (Esc P, X, ], ^ or _) or from a C1 byte in lead position (raw, or in
//   UTF-8 c2 and the byte; never one inside a UTF-8 character) is never a
//   typed character other than the keypad's (Enter, = * + , - . / and the
//   digits);
// - reading the bytes as they arrive uses every byte and stops (a paste
//   left open by a false end marker ends after the silence that follows the
//   last byte), and a paste key's text holds no control byte but Tab and at
//   most 255 characters.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/keys/key_decode.hpp"
#include "fuzz_support.hpp"

namespace quorvel::fuzz {
namespace {

using console::DecodedKey;
using console::KeyDecoder;
using console::KeyReader;

constexpr unsigned char kDelayMarker = 0xFE;
constexpr std::string_view kKeypadCharacters = "\r=*+,-./0123456789";

constexpr std::string_view kStringIntroducers = "PX]^_";

bool is_c1(unsigned char b) {
    return b >= 0x80 && b <= 0x9F;
}

// Whether a C1 control starts `bytes`: its raw byte, or in UTF-8 its
// character.
bool starts_with_c1(std::string_view bytes, console::Encoding encoding) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (is_c1(lead)) {
        return true;
    }
    return encoding == console::Encoding::utf8 && lead == 0xC2 && bytes.size() >= 2 &&
           is_c1(static_cast<unsigned char>(bytes[1]));
}

void check_decoding(const KeyDecoder& decoder, console::Encoding encoding, std::string_view bytes) {
    while (!bytes.empty()) {
        const DecodedKey last = decoder.decode(bytes, false);
        require(last.length >= 1 && last.length <= bytes.size(),
                "a complete input gave no key or one longer than the input");
        const DecodedKey waiting = decoder.decode(bytes, true);
        require(waiting.length <= bytes.size(), "a key took more bytes than there are");
        if (waiting.length > 0) {
            require(waiting.key == last.key && waiting.length == last.length &&
                        waiting.refused == last.refused,
                    "a key given while more may come differs from the complete one");
        }
        const bool escape = bytes.size() >= 2 && bytes[0] == console::code::kEsc;
        const bool sequence = escape && (bytes[1] == '[' || bytes[1] == 'O') && last.length > 2;
        const bool string = escape && kStringIntroducers.find(bytes[1]) != std::string_view::npos;
        if ((sequence || string || starts_with_c1(bytes, encoding)) && last.key.size() == 1) {
            require(kKeypadCharacters.find(last.key[0]) != std::string_view::npos,
                    "a control sequence, string or C1 byte gave a typed character");
        }
        bytes.remove_prefix(last.length);
    }
}

void check_reading(const KeyDecoder& decoder, std::string_view script) {
    // The script's bytes all come at one moment; once they are used up, the
    // terminal stays quiet, and every look that finds no byte lets the
    // paste's silence pass. A paste whose end marker had more bytes right
    // behind it is still open then (those bytes are its text), and only that
    // silence ends it and gives its bytes back as its key.
    std::chrono::milliseconds now{0};
    KeyReader reader(decoder, [&] { return now; });
    std::size_t at = 0;
    std::size_t bytes_sent = 0;
    const KeyReader::ReadByte read = [&](int /*wait_ms*/) -> KeyReader::Got {
        if (at == script.size()) {
            now += std::chrono::milliseconds(console::kPasteSilenceMs);
            return {.kind = KeyReader::Got::Kind::timeout};
        }
        const auto c = static_cast<unsigned char>(script[at++]);
        if (c == kDelayMarker) {
            return {.kind = KeyReader::Got::Kind::timeout};
        }
        ++bytes_sent;
        return {.kind = KeyReader::Got::Kind::byte, .byte = static_cast<char>(c)};
    };
    std::size_t bytes_taken = 0;
    // Each call takes at least one arrival or ends the script's keys.
    for (std::size_t calls = 0; calls <= 2 * script.size() + 2; ++calls) {
        const DecodedKey key = reader.next(0, console::KeyWaits{}, read);
        bytes_taken += key.length;
        if (key.key == console::extended_key(console::Scan::paste)) {
            require(key.text.size() <= console::kPastedTextLimit, "a paste's text grew too long");
            for (const char c : key.text) {
                require(static_cast<unsigned char>(c) >= 0x20 || c == console::code::kTab,
                        "a paste's text holds a control byte");
            }
        }
    }
    require(at == script.size(), "reading stopped before the bytes ran out");
    require(bytes_taken == bytes_sent, "reading lost or invented bytes");
}

}  // namespace
}  // namespace quorvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    if (size == 0) {
        return 0;
    }
    const console::Encoding encoding =
        (data[0] & 1) != 0 ? console::Encoding::single_byte : console::Encoding::utf8;
    console::KeyDecoder decoder(encoding);
    decoder.set_near_letters((data[0] & 2) != 0 ? console::NearLetters::typed
                                                : console::NearLetters::refused);
    const std::string_view script(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string bytes;
    for (const char c : script) {
        if (static_cast<unsigned char>(c) != fuzz::kDelayMarker) {
            bytes.push_back(c);
        }
    }
    fuzz::check_decoding(decoder, encoding, bytes);
    fuzz::check_reading(decoder, script);
    return 0;
}
