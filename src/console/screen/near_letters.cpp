// Near letters looked up in the generated table, by binary search over its
// code points.
#include "console/screen/near_letters.hpp"

#include <algorithm>
#include <optional>

#include "console/screen/ascii.hpp"
#include "console/screen/cp437.hpp"
#include "console/screen/near_letters_table.hpp"
#include "console/screen/utf8.hpp"

namespace quorvel::console::cp437 {

std::string near_letters(char32_t c) {
    if (ascii::is_control(c)) {
        return {};
    }
    // Picture characters such as U+263A have bytes below 0x20 (here 1), which printed text could
    // take for control codes, so they go on to the table instead.
    if (const std::optional<std::uint8_t> byte = byte_for(c);
        byte && *byte >= ascii::kFirstPrintable) {
        return std::string(1, static_cast<char>(*byte));
    }
    // The search relies on the table being sorted by ascending code. It stops at the first entry
    // not below `c`, which may belong to a later character, hence the equality test after it.
    const auto row = std::lower_bound(
        kNearLetters.begin(), kNearLetters.end(), c,
        [](const NearLetters& entry, char32_t wanted) { return entry.code < wanted; });
    if (row == kNearLetters.end() || row->code != c) {
        return {};
    }
    std::string bytes;
    for (const std::uint8_t byte : row->bytes) {
        // A zero ends a form shorter than three bytes; a full one ends with the array.
        if (byte == 0) {
            break;
        }
        bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

std::string from_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());  // a byte or more for each character, which takes one or more
    while (!text.empty()) {
        const utf8::Decoded decoded = utf8::decode(text);
        // Dropping at least one byte keeps the loop moving even on a zero length, and the cap
        // keeps remove_prefix() within the text.
        text.remove_prefix(std::min(std::max<std::size_t>(decoded.length, 1), text.size()));
        const std::string near = decoded.status == utf8::Decoded::Status::character
                                     ? near_letters(decoded.code)
                                     : std::string();
        if (near.empty()) {
            out.push_back(kNoNearLetter);
        } else {
            out += near;
        }
    }
    return out;
}

std::string decoded_if_utf8(std::string_view bytes) {
    // UTF-8 C3 A9 becomes the single byte 0x82, for instance.
    return utf8::is_utf8_beyond_ascii(bytes) ? from_utf8(bytes) : std::string(bytes);
}

std::uint8_t without_accent(std::uint8_t byte) {
    return kWithoutAccent[byte];
}

}  // namespace quorvel::console::cp437
