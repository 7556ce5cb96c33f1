// Key strings and their names. A key is a string of one character (its
// character code) or, for an extended key, of two: code 0 followed by the
// key's PC keyboard scan code. The empty string means no key is waiting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::console {

using Key = std::string;

// Character codes of ordinary keys.
namespace code {
inline constexpr char kNul = 0x00;
inline constexpr char kCtrlC = 0x03;
inline constexpr char kBell = 0x07;
inline constexpr char kBackspace = 0x08;
inline constexpr char kTab = 0x09;
inline constexpr char kLineFeed = 0x0A;  // also Ctrl-J
inline constexpr char kHome = 0x0B;      // cursor home on output
inline constexpr char kFormFeed = 0x0C;  // clear on output
inline constexpr char kEnter = 0x0D;
inline constexpr char kEsc = 0x1B;
inline constexpr char kCursorRight = 0x1C;
inline constexpr char kCursorLeft = 0x1D;
inline constexpr char kCursorUp = 0x1E;
inline constexpr char kCursorDown = 0x1F;
inline constexpr char kSpace = 0x20;
inline constexpr char kDelete = 0x7F;

// The code of Ctrl with a letter: 1 for A up to 26 for Z.
constexpr char ctrl(char letter) {
    return static_cast<char>(letter & 0x1F);
}
}  // namespace code

// PC keyboard scan codes of the extended keys.
enum class Scan : std::uint8_t {
    ctrl_break = 0x00,  // Ctrl-Break reaches field input only
    shift_tab = 0x0F,
    alt_q = 0x10,
    alt_w,
    alt_e,
    alt_r,
    alt_t,
    alt_y,
    alt_u,
    alt_i,
    alt_o,
    alt_p,  // 0x10-0x19
    alt_a = 0x1E,
    alt_s,
    alt_d,
    alt_f,
    alt_g,
    alt_h,
    alt_j,
    alt_k,
    alt_l,  // 0x1E-0x26
    alt_z = 0x2C,
    alt_x,
    alt_c,
    alt_v,
    alt_b,
    alt_n,
    alt_m,  // 0x2C-0x32
    f1 = 0x3B,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,  // 0x3B-0x44
    home = 0x47,
    up = 0x48,
    page_up = 0x49,
    left = 0x4B,
    right = 0x4D,
    end = 0x4F,
    down = 0x50,
    page_down = 0x51,
    insert = 0x52,
    del = 0x53,
    ctrl_left = 0x73,
    ctrl_right = 0x74,
    ctrl_end = 0x75,
    ctrl_page_down = 0x76,
    ctrl_home = 0x77,
    alt_1 = 0x78,
    alt_2,
    alt_3,
    alt_4,
    alt_5,
    alt_6,
    alt_7,
    alt_8,
    alt_9,
    alt_0,  // 0x78-0x81
    alt_minus = 0x82,
    alt_equals = 0x83,
    ctrl_page_up = 0x84,
    f11 = 0x85,
    f12 = 0x86,
    ctrl_up = 0x8D,
    ctrl_down = 0x91,
    ctrl_insert = 0x92,
    ctrl_delete = 0x93,
    // A whole bracketed paste, read as one key; its text goes with it (see
    // Console::pasted_text). A code no PC key has, which no menu command uses.
    paste = 0xFE,
    // A key the terminal sent that the program does not know: a code no PC
    // key has, so that it is an extended key that nothing uses.
    unknown = 0xFF,
};

inline Key ordinary_key(char c) {
    return Key(1, c);
}
inline Key extended_key(Scan scan) {
    return Key{code::kNul, static_cast<char>(scan)};
}
inline bool is_extended(std::string_view key) {
    return key.size() == 2 && key[0] == code::kNul;
}
inline Scan scan_of(std::string_view key) {
    return static_cast<Scan>(key[1]);
}

// The scan code of Alt with a letter (a to z) or a digit (0 to 9).
Scan alt_letter_scan(char letter);
Scan alt_digit_scan(char digit);

}  // namespace quorvel::console
