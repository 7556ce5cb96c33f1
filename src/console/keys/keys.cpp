// Scan codes of the Alt keys, which follow the keyboard's rows, not the
// alphabet.
#include "console/keys/keys.hpp"

#include <string_view>

namespace quorvel::console {

Scan alt_letter_scan(char letter) {
    // The letters in the alphabet's order, named: the scan codes themselves
    // are kept once, in Scan, in the keyboard's order.
    constexpr Scan kLetterScans[26] = {
        Scan::alt_a, Scan::alt_b, Scan::alt_c, Scan::alt_d, Scan::alt_e, Scan::alt_f, Scan::alt_g,
        Scan::alt_h, Scan::alt_i, Scan::alt_j, Scan::alt_k, Scan::alt_l, Scan::alt_m, Scan::alt_n,
        Scan::alt_o, Scan::alt_p, Scan::alt_q, Scan::alt_r, Scan::alt_s, Scan::alt_t, Scan::alt_u,
        Scan::alt_v, Scan::alt_w, Scan::alt_x, Scan::alt_y, Scan::alt_z,
    };
    return kLetterScans[(letter | 0x20) - 'a'];
}

Scan alt_digit_scan(char digit) {
    // Alt-1 to Alt-9 are 0x78 to 0x80; Alt-0 follows them at 0x81.
    return digit == '0' ? Scan::alt_0
                        : static_cast<Scan>(static_cast<int>(Scan::alt_1) + (digit - '1'));
}

}  // namespace quorvel::console
