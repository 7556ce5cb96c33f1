// Scan codes of the Alt keys, which follow the keyboard's rows, not the
// alphabet.
#include "console/keys/keys.hpp"

#include <string_view>

namespace quorvel::console {

Scan alt_letter_scan(char letter) {
    // Scan codes of a to z, in the keyboard's layout: Q W E R T Y U I O P
    // from 0x10, A S D F G H J K L from 0x1E, Z X C V B N M from 0x2C.
    constexpr std::uint8_t kLetterScans[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
    };
    return static_cast<Scan>(kLetterScans[(letter | 0x20) - 'a']);
}

Scan alt_digit_scan(char digit) {
    // Alt-1 to Alt-9 are 0x78 to 0x80; Alt-0 follows them at 0x81.
    return digit == '0' ? Scan::alt_0
                        : static_cast<Scan>(static_cast<int>(Scan::alt_1) + (digit - '1'));
}

}  // namespace quorvel::console
