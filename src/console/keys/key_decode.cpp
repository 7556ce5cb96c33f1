// The decoder of terminal input. One table names every special key a
// terminal can send with the forms it takes and its key strings; control
// sequences are split by the ECMA-48 grammar (CSI: parameter bytes 0x30 to
// 0x3F, intermediate bytes 0x20 to 0x2F, one final byte 0x40 to 0x7E; SS3:
// the same, though terminals send at most a modifier digit before its final
// byte) and then looked up.
//
// Choices made where terminals differ or say nothing:
// - Shift with a cursor or editing key is that key, as on a PC keyboard;
//   Ctrl with one is its Ctrl key where the key strings have one. Every
//   other combination (Alt or Meta with a special key, Shift or Ctrl with a
//   function key, Ctrl with PgUp...) is a known key with no key string of
//   its own and is swallowed, like the extended keys outside the key
//   strings.
// - The keypad's application-mode keys are the characters on their caps
//   (Enter, the digits, + - * / . , =) whatever the modifiers.
// - A sequence that is not known, or that stops before its final byte when
//   no more bytes come, is one unknown extended key; so is Esc with '[' and
//   nothing after it, which is either a sequence cut short or Alt with '['
//   (a key without a key string on the PC as well).
// - A bare CSI u or CSI v is unknown: the keypad's CSI forms always carry
//   the 1 and a modifier (CSI 1;5u); without them it is another protocol.
// - Focus reports and mouse reports are swallowed whole. The markers of a
//   bracketed paste are swallowed too, but marked, so that the reader can
//   make one key of the paste.
// - Control strings (DCS Esc P, SOS Esc X, OSC Esc ], PM Esc ^, APC Esc _),
//   the replies of terminals to queries, are one unknown key from their
//   introducer to their BEL or ST (Esc \); CAN and SUB end one as well, as
//   on terminals. An Esc inside one that is not the start of an ST ends it
//   there and begins the next key. Esc P, Esc X, Esc ], Esc ^ and Esc _
//   with nothing after them are Alt-P, Alt-X and Alt with ], ^ and _ (the
//   last three without a key string, swallowed).
// - The 8-bit introducers (C1 CSI 9b, SS3 8f, DCS 90, SOS 98, ST 9c, OSC 9d,
//   PM 9e, APC 9f), as a raw byte or in UTF-8 (c2 9b), are read as their
//   7-bit forms, except that an 8-bit SS3 or CSI alone is unknown rather
//   than an Alt key. No byte from 0x80 to 0x9F is ever a typed character in
//   either encoding read here (UTF-8, and ISO 8859-1, where they are the C1
//   controls); in UTF-8 one inside a character is that character's, and in
//   a string a raw 9c is its ST unless it continues a character.
// - Esc followed at once by a letter, a digit, '-' or '=' is Alt with it; by
//   any other printable byte that opens no sequence (Space, '+', ',', ...),
//   Alt with it, which has no key string (swallowed); by a whole control
//   sequence, Alt with that key (swallowed). Esc with a control byte or one
//   past ASCII is Esc, and the byte is the next key.
#include "console/keys/key_decode.hpp"

#include <algorithm>
#include <optional>

#include "console/screen/ascii.hpp"
#include "console/screen/cp437.hpp"
#include "console/screen/near_letters.hpp"
#include "console/screen/utf8.hpp"

namespace quorvel::console {

namespace {

constexpr char kCsiIntroducer = '[';
constexpr char kSs3Introducer = 'O';
constexpr char kStringTerminator = '\\';
// The second bytes of Esc that open a control string: DCS, SOS, OSC, PM, APC.
constexpr std::string_view kStringIntroducers = "PX]^_";

// A C1 control is Esc and the byte 0x40 below it (9b is Esc [).
constexpr unsigned char kC1Offset = 0x40;
constexpr unsigned char kUtf8C1Lead = 0xC2;  // U+0080 to U+009F are c2 80 to c2 9f
constexpr unsigned char kC1StringTerminator = 0x9C;
constexpr char32_t kStringTerminatorCode = 0x9C;
constexpr char kCancel = 0x18;      // CAN, which ends a control string
constexpr char kSubstitute = 0x1A;  // SUB, likewise

// xterm's modifier parameter is 1 plus these bits.
constexpr int kShiftBit = 1;
constexpr int kAltBit = 2;
constexpr int kCtrlBit = 4;
constexpr int kMetaBit = 8;
constexpr int kNoModifier = 1;

// The numbers of the bracketed paste's markers, CSI 200 ~ and CSI 201 ~.
constexpr int kPasteStart = 200;
constexpr int kPasteEnd = 201;

// An X10 mouse report is CSI M and three bytes of button and position.
constexpr std::size_t kX10MouseBytes = 3;

// The special keys. A key can take several rows when terminals number it
// differently (Home is CSI 1 ~ on VT220 and CSI 7 ~ on rxvt).
struct SpecialKey {
    const char* capability;       // its terminfo string; nullptr: none
    const char* ctrl_capability;  // that of Ctrl with it (xterm's extension)
    int number;                   // the form CSI number ~; 0: none
    char final;                   // the forms CSI 1;m final and SS3 final; 0: none
    Scan plain;
    std::optional<Scan> ctrl;  // a cursor or editing key: Ctrl with it
};

constexpr SpecialKey kSpecialKeys[] = {
    {"kcuu1", "kUP5", 0, 'A', Scan::up, Scan::ctrl_up},
    {"kcud1", "kDN5", 0, 'B', Scan::down, Scan::ctrl_down},
    {"kcuf1", "kRIT5", 0, 'C', Scan::right, Scan::ctrl_right},
    {"kcub1", "kLFT5", 0, 'D', Scan::left, Scan::ctrl_left},
    {"khome", "kHOM5", 1, 'H', Scan::home, Scan::ctrl_home},
    {nullptr, nullptr, 7, 0, Scan::home, Scan::ctrl_home},
    {"kend", "kEND5", 4, 'F', Scan::end, Scan::ctrl_end},
    {nullptr, nullptr, 8, 0, Scan::end, Scan::ctrl_end},
    {"kich1", "kIC5", 2, 0, Scan::insert, Scan::ctrl_insert},
    {"kdch1", "kDC5", 3, 0, Scan::del, Scan::ctrl_delete},
    {"kpp", "kPRV5", 5, 0, Scan::page_up, Scan::ctrl_page_up},
    {"knp", "kNXT5", 6, 0, Scan::page_down, Scan::ctrl_page_down},
    {"kf1", nullptr, 11, 'P', Scan::f1, std::nullopt},
    {"kf2", nullptr, 12, 'Q', Scan::f2, std::nullopt},
    {"kf3", nullptr, 13, 'R', Scan::f3, std::nullopt},
    {"kf4", nullptr, 14, 'S', Scan::f4, std::nullopt},
    {"kf5", nullptr, 15, 0, Scan::f5, std::nullopt},
    {"kf6", nullptr, 17, 0, Scan::f6, std::nullopt},
    {"kf7", nullptr, 18, 0, Scan::f7, std::nullopt},
    {"kf8", nullptr, 19, 0, Scan::f8, std::nullopt},
    {"kf9", nullptr, 20, 0, Scan::f9, std::nullopt},
    {"kf10", nullptr, 21, 0, Scan::f10, std::nullopt},
    {"kf11", nullptr, 23, 0, Scan::f11, std::nullopt},
    {"kf12", nullptr, 24, 0, Scan::f12, std::nullopt},
    {"kcbt", nullptr, 0, 'Z', Scan::shift_tab, std::nullopt},
};

// The keypad's Enter, whose terminfo string is "kent".
constexpr const char* kKeypadEnterCapability = "kent";

// The Linux console sends F1 to F5 as CSI [ A to CSI [ E.
constexpr Scan kLinuxFunctionKeys[] = {Scan::f1, Scan::f2, Scan::f3, Scan::f4, Scan::f5};

bool is_parameter_byte(unsigned char b) {
    return b >= 0x30 && b <= 0x3F;
}
bool is_intermediate_byte(unsigned char b) {
    return b >= 0x20 && b <= 0x2F;
}
bool is_final_byte(unsigned char b) {
    return b >= 0x40 && b <= 0x7E;
}
bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

Key unknown_key() {
    return extended_key(Scan::unknown);
}

bool is_string_introducer(char c) {
    return kStringIntroducers.find(c) != std::string_view::npos;
}

// The 8-bit introducers the decoder reads as their 7-bit forms.
bool is_c1_introducer(unsigned char b) {
    if (b < 0x80 || b > 0x9F) {
        return false;
    }
    const auto seven_bit = static_cast<char>(b - kC1Offset);
    return seven_bit == kCsiIntroducer || seven_bit == kSs3Introducer ||
           seven_bit == kStringTerminator || is_string_introducer(seven_bit);
}

// What starts a sequence: Esc and its second byte, or the 8-bit form of
// both. `kind` is that second byte ('[' for CSI whatever the form).
struct Introducer {
    char kind = 0;
    std::size_t length = 0;
    bool eight_bit = false;
};

// The 8-bit introducer at the start of `bytes`: the raw byte, or in UTF-8
// its character (c2 and the byte).
std::optional<Introducer> c1_introducer(std::string_view bytes, Encoding encoding) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (is_c1_introducer(lead)) {
        return Introducer{
            .kind = static_cast<char>(lead - kC1Offset), .length = 1, .eight_bit = true};
    }
    if (encoding == Encoding::utf8 && lead == kUtf8C1Lead && bytes.size() >= 2) {
        const auto second = static_cast<unsigned char>(bytes[1]);
        if (is_c1_introducer(second)) {
            return Introducer{
                .kind = static_cast<char>(second - kC1Offset), .length = 2, .eight_bit = true};
        }
    }
    return std::nullopt;
}

DecodedKey waiting_for(DecodedKey::Pending pending) {
    return {.pending = pending};
}

// The character of a keypad key in application mode, from its final byte.
std::optional<char> keypad_character(char final) {
    if (final >= 'p' && final <= 'y') {
        return static_cast<char>('0' + (final - 'p'));
    }
    switch (final) {
        case 'M':
            return code::kEnter;
        case 'X':
            return '=';
        case 'j':
            return '*';
        case 'k':
            return '+';
        case 'l':
            return ',';
        case 'm':
            return '-';
        case 'n':
            return '.';
        case 'o':
            return '/';
        default:
            return std::nullopt;
    }
}

const SpecialKey* key_by_number(int number) {
    for (const SpecialKey& key : kSpecialKeys) {
        if (key.number != 0 && key.number == number) {
            return &key;
        }
    }
    return nullptr;
}

const SpecialKey* key_by_final(char final) {
    for (const SpecialKey& key : kSpecialKeys) {
        if (key.final != 0 && key.final == final) {
            return &key;
        }
    }
    return nullptr;
}

// The key string of a special key under xterm's modifier parameter.
Key with_modifiers(const SpecialKey& key, int modifier_parameter) {
    const int bits = modifier_parameter > kNoModifier ? modifier_parameter - 1 : 0;
    if ((bits & (kAltBit | kMetaBit)) != 0) {
        return Key();
    }
    if ((bits & kCtrlBit) != 0) {
        return key.ctrl ? extended_key(*key.ctrl) : Key();
    }
    if ((bits & kShiftBit) != 0 && !key.ctrl) {
        return Key();
    }
    return extended_key(key.plain);
}

// A control sequence split by the grammar; `length` counts from the Esc.
struct Sequence {
    enum class State {
        complete,
        incomplete,  // the input ends before the final byte
        broken,      // a byte that cannot continue it ends it early
    };
    State state = State::incomplete;
    std::size_t length = 0;
    char introducer = 0;
    std::string_view parameters;
    std::string_view intermediates;
    char final = 0;
};

// Splits the sequence at the start of `bytes`, whose introducer (CSI or
// SS3) is `introducer`.
Sequence split_sequence(std::string_view bytes, const Introducer& introducer) {
    Sequence s;
    s.introducer = introducer.kind;
    const std::size_t start = introducer.length;
    std::size_t i = start;
    while (i < bytes.size() && is_parameter_byte(static_cast<unsigned char>(bytes[i]))) {
        ++i;
    }
    s.parameters = bytes.substr(start, i - start);
    // rxvt ends Shift with a cursor or editing key in '$' (CSI 5 $), which
    // the grammar would take for an intermediate byte.
    if (s.introducer == kCsiIntroducer && i < bytes.size() && bytes[i] == '$' &&
        !s.parameters.empty() &&
        std::all_of(s.parameters.begin(), s.parameters.end(), is_ascii_digit)) {
        s.state = Sequence::State::complete;
        s.final = '$';
        s.length = i + 1;
        return s;
    }
    const std::size_t intermediates_start = i;
    while (i < bytes.size() && is_intermediate_byte(static_cast<unsigned char>(bytes[i]))) {
        ++i;
    }
    s.intermediates = bytes.substr(intermediates_start, i - intermediates_start);
    if (i == bytes.size()) {
        s.state = Sequence::State::incomplete;
        s.length = i;
    } else if (is_final_byte(static_cast<unsigned char>(bytes[i]))) {
        s.state = Sequence::State::complete;
        s.final = bytes[i];
        s.length = i + 1;
    } else {
        s.state = Sequence::State::broken;
        s.length = i;
    }
    return s;
}

// The numbers of a parameter string of digits and ';' (an empty one is 0);
// nothing for one with other bytes (private markers, ':').
std::optional<std::vector<int>> numbers_of(std::string_view parameters) {
    std::vector<int> numbers;
    if (parameters.empty()) {
        return numbers;
    }
    int value = 0;
    for (const char c : parameters) {
        if (c == ';') {
            numbers.push_back(value);
            value = 0;
        } else if (is_ascii_digit(c)) {
            // Numbers past any key's are all unknown alike; keep them small.
            value = std::min(value * 10 + (c - '0'), 100000);
        } else {
            return std::nullopt;
        }
    }
    numbers.push_back(value);
    return numbers;
}

// The marker of a bracketed paste that a complete sequence is, if it is one.
DecodedKey::Marker paste_marker(const Sequence& s) {
    if (s.introducer != kCsiIntroducer || s.final != '~' || !s.intermediates.empty()) {
        return DecodedKey::Marker::none;
    }
    if (s.parameters == "200") {
        return DecodedKey::Marker::paste_start;
    }
    if (s.parameters == "201") {
        return DecodedKey::Marker::paste_end;
    }
    return DecodedKey::Marker::none;
}

// What a sequence that ends in a letter means, apart from the CSI forms
// above: the arrows and keys of rxvt's and xterm's letter forms, and the
// keypad's characters.
std::optional<Key> letter_meaning(const Sequence& s, const std::vector<int>& numbers) {
    const bool csi = s.introducer == kCsiIntroducer;
    const int first = numbers.empty() ? 0 : numbers[0];
    // rxvt's Shift (CSI a to d) and Ctrl (SS3 a to d) with the arrows.
    if (s.final >= 'a' && s.final <= 'd' && numbers.empty()) {
        const SpecialKey* arrow = key_by_final(static_cast<char>(s.final - 'a' + 'A'));
        return with_modifiers(*arrow, (csi ? kShiftBit : kCtrlBit) + 1);
    }
    // xterm's letter forms: CSI 1 ; modifier final, or the modifier alone
    // (older xterm, and SS3).
    const bool xterm_form = numbers.size() <= 1 || (numbers.size() == 2 && first == 1);
    // The keypad's CSI form always has the 1 and a modifier (a bare CSI u
    // or CSI 5 u is another protocol).
    const bool keypad_form = csi ? numbers.size() == 2 : numbers.size() <= 1;
    if (const std::optional<char> c = keypad_character(s.final); c && xterm_form && keypad_form) {
        return ordinary_key(*c);
    }
    if (const SpecialKey* key = key_by_final(s.final); key != nullptr && xterm_form) {
        const int modifier = numbers.size() == 2   ? numbers[1]
                             : numbers.size() == 1 ? numbers[0]
                                                   : kNoModifier;
        return with_modifiers(*key, modifier);
    }
    return std::nullopt;
}

// What a complete sequence means: a key string, the empty key for one that
// is swallowed, nothing for an unknown one.
std::optional<Key> meaning(const Sequence& s) {
    const bool csi = s.introducer == kCsiIntroducer;
    // The SGR mouse report, CSI < button ; column ; row M (or m on release).
    if (csi && s.parameters.starts_with('<') && s.intermediates.empty() &&
        (s.final == 'M' || s.final == 'm')) {
        return Key();
    }
    const std::optional<std::vector<int>> parsed = numbers_of(s.parameters);
    if (!parsed || !s.intermediates.empty()) {
        return std::nullopt;
    }
    const std::vector<int>& numbers = *parsed;
    const int first = numbers.empty() ? 0 : numbers[0];
    if (csi) {
        switch (s.final) {
            case '~':
                if (first == kPasteStart || first == kPasteEnd) {
                    return Key();
                }
                if (const SpecialKey* key = key_by_number(first)) {
                    return with_modifiers(*key, numbers.size() > 1 ? numbers[1] : kNoModifier);
                }
                return std::nullopt;
            // rxvt's Shift, Ctrl and Ctrl-Shift forms of CSI number ~.
            case '$':
            case '^':
            case '@':
                if (const SpecialKey* key = key_by_number(first);
                    key != nullptr && numbers.size() == 1) {
                    const int bits = s.final == '$'   ? kShiftBit
                                     : s.final == '^' ? kCtrlBit
                                                      : kCtrlBit | kShiftBit;
                    return with_modifiers(*key, bits + 1);
                }
                return std::nullopt;
            case 'I':  // focus in
            case 'O':  // focus out
                if (numbers.empty()) {
                    return Key();
                }
                return std::nullopt;
            case 'M':
                // The mouse report of rxvt's mode 1015: three numbers.
                if (numbers.size() >= 3) {
                    return Key();
                }
                break;
            default:
                break;
        }
    }
    return letter_meaning(s, numbers);
}

// Alt-O, for Esc O that no byte follows; an 8-bit SS3 alone is unknown.
DecodedKey lone_ss3(const Introducer& introducer) {
    if (introducer.eight_bit) {
        return {.key = unknown_key(), .length = introducer.length};
    }
    return {.key = extended_key(alt_letter_scan('o')), .length = introducer.length};
}

// The key of a control sequence (CSI or SS3) at the start of `bytes`, as a
// DecodedKey whose length 0 asks for more bytes.
DecodedKey decode_sequence(std::string_view bytes, const Introducer& introducer,
                           bool more_may_come) {
    const Sequence s = split_sequence(bytes, introducer);
    const bool introducer_only = s.length == introducer.length;
    if (s.state == Sequence::State::incomplete) {
        if (more_may_come) {
            return waiting_for(DecodedKey::Pending::sequence);
        }
        if (s.introducer == kSs3Introducer && introducer_only) {
            return lone_ss3(introducer);
        }
        return {.key = unknown_key(), .length = s.length};
    }
    if (s.state == Sequence::State::broken) {
        if (s.introducer == kSs3Introducer && introducer_only) {
            return lone_ss3(introducer);
        }
        return {.key = unknown_key(), .length = s.length};
    }
    const bool bare =
        s.introducer == kCsiIntroducer && s.parameters.empty() && s.intermediates.empty();
    if (bare && s.final == 'M') {
        // An X10 mouse report: its three bytes are swallowed with it.
        const std::size_t whole = s.length + kX10MouseBytes;
        if (bytes.size() < whole && more_may_come) {
            return waiting_for(DecodedKey::Pending::sequence);
        }
        return {.key = Key(), .length = std::min(bytes.size(), whole)};
    }
    if (bare && s.final == '[') {
        // The Linux console's CSI [ and a letter.
        if (bytes.size() < s.length + 1) {
            return more_may_come ? waiting_for(DecodedKey::Pending::sequence)
                                 : DecodedKey{.key = unknown_key(), .length = s.length};
        }
        const char letter = bytes[s.length];
        if (letter >= 'A' && letter <= 'E') {
            return {.key = extended_key(kLinuxFunctionKeys[letter - 'A']), .length = s.length + 1};
        }
        const bool takes_it = is_final_byte(static_cast<unsigned char>(letter));
        return {.key = unknown_key(), .length = s.length + (takes_it ? 1 : 0)};
    }
    if (const DecodedKey::Marker marker = paste_marker(s); marker != DecodedKey::Marker::none) {
        return {.key = Key(), .length = s.length, .marker = marker};
    }
    const std::optional<Key> key = meaning(s);
    return {.key = key ? *key : unknown_key(), .length = s.length};
}

// The key of a control string whose body starts at `start`: one unknown key
// up to and with its terminator.
DecodedKey decode_string(std::string_view bytes, std::size_t start, Encoding encoding,
                         bool more_may_come) {
    const DecodedKey whole{.key = unknown_key(), .length = bytes.size()};
    std::size_t i = start;
    while (i < bytes.size()) {
        const char c = bytes[i];
        const auto b = static_cast<unsigned char>(c);
        if (c == code::kBell || c == kCancel || c == kSubstitute || b == kC1StringTerminator) {
            return {.key = unknown_key(), .length = i + 1};
        }
        if (c == code::kEsc) {
            if (i + 1 == bytes.size()) {
                return more_may_come ? waiting_for(DecodedKey::Pending::string) : whole;
            }
            if (bytes[i + 1] == kStringTerminator) {
                return {.key = unknown_key(), .length = i + 2};
            }
            // Not an ST: the string ends here, and the Esc begins a key.
            return {.key = unknown_key(), .length = i};
        }
        if (encoding == Encoding::utf8 && b >= 0xC0) {
            const utf8::Decoded decoded = utf8::decode(bytes.substr(i));
            if (decoded.status == utf8::Decoded::Status::truncated) {
                return more_may_come ? waiting_for(DecodedKey::Pending::string) : whole;
            }
            if (decoded.status == utf8::Decoded::Status::character &&
                decoded.code == kStringTerminatorCode) {
                return {.key = unknown_key(), .length = i + decoded.length};
            }
            i += decoded.length;
            continue;
        }
        ++i;
    }
    return more_may_come ? waiting_for(DecodedKey::Pending::string) : whole;
}

bool starts_sequence(std::string_view bytes) {
    return bytes.size() >= 2 && bytes[0] == code::kEsc &&
           (bytes[1] == kCsiIntroducer || bytes[1] == kSs3Introducer);
}

constexpr Introducer kEscapeIntroducer(char kind) {
    return {.kind = kind, .length = 2};
}

// Esc and a string introducer with nothing after it: the Alt key.
DecodedKey alt_with_introducer(char introducer) {
    if (is_ascii_letter(introducer)) {
        return {.key = extended_key(alt_letter_scan(introducer)), .length = 2};
    }
    return {.key = Key(), .length = 2};
}

// The key of input that starts with Esc.
DecodedKey decode_escape(std::string_view bytes, Encoding encoding, bool more_may_come) {
    DecodedKey esc{.key = ordinary_key(code::kEsc), .length = 1};
    if (bytes.size() == 1) {
        return more_may_come ? waiting_for(DecodedKey::Pending::escape) : esc;
    }
    if (starts_sequence(bytes)) {
        return decode_sequence(bytes, kEscapeIntroducer(bytes[1]), more_may_come);
    }
    const char next = bytes[1];
    if (is_string_introducer(next)) {
        if (bytes.size() == 2) {
            return more_may_come ? waiting_for(DecodedKey::Pending::escape)
                                 : alt_with_introducer(next);
        }
        return decode_string(bytes, 2, encoding, more_may_come);
    }
    if (next == code::kEsc) {
        // Esc before a whole sequence is Alt with that key (rxvt, and
        // terminals set to send Alt as Esc), which has no key string.
        const std::string_view rest = bytes.substr(1);
        if (rest.size() == 1) {
            return more_may_come ? waiting_for(DecodedKey::Pending::escape) : esc;
        }
        if (starts_sequence(rest)) {
            const Sequence inner = split_sequence(rest, kEscapeIntroducer(rest[1]));
            if (inner.state == Sequence::State::incomplete && more_may_come) {
                return waiting_for(DecodedKey::Pending::sequence);
            }
            if (inner.state == Sequence::State::complete) {
                DecodedKey key = decode_sequence(rest, kEscapeIntroducer(rest[1]), more_may_come);
                if (key.length == 0) {
                    return key;
                }
                // No terminal sends Alt with a paste's marker: the Esc was
                // typed (or pasted) just before it, and the marker must stay
                // one, or the pasted text would run as keys.
                if (key.marker != DecodedKey::Marker::none) {
                    return esc;
                }
                return {.key = key.key == unknown_key() ? unknown_key() : Key(),
                        .length = 1 + key.length};
            }
        }
        return esc;
    }
    if (is_ascii_letter(next)) {
        return {.key = extended_key(alt_letter_scan(next)), .length = 2};
    }
    if (is_ascii_digit(next)) {
        return {.key = extended_key(alt_digit_scan(next)), .length = 2};
    }
    if (next == '-') {
        return {.key = extended_key(Scan::alt_minus), .length = 2};
    }
    if (next == '=') {
        return {.key = extended_key(Scan::alt_equals), .length = 2};
    }
    if (ascii::is_printable(static_cast<unsigned char>(next))) {
        // Alt with Space or a punctuation key: no key string of its own.
        return {.key = Key(), .length = 2};
    }
    return esc;
}

}  // namespace

KeyDecoder::KeyDecoder(Encoding encoding, const TerminfoLookup& terminfo) : encoding_(encoding) {
    if (!terminfo) {
        return;
    }
    const auto add = [&](const char* capability, const Key& key) {
        if (capability == nullptr) {
            return;
        }
        // Only sequences, in their 7-bit or 8-bit form: a key of one byte
        // is that byte anyway.
        std::string sequence = terminfo(capability);
        if (sequence.size() >= 2 && (sequence[0] == code::kEsc ||
                                     is_c1_introducer(static_cast<unsigned char>(sequence[0])))) {
            terminfo_keys_.emplace_back(std::move(sequence), key);
        }
    };
    for (const SpecialKey& key : kSpecialKeys) {
        add(key.capability, extended_key(key.plain));
        if (key.ctrl) {
            add(key.ctrl_capability, extended_key(*key.ctrl));
        }
    }
    add(kKeypadEnterCapability, ordinary_key(code::kEnter));
    // The longest string that matches wins, should one be a prefix of another.
    std::stable_sort(terminfo_keys_.begin(), terminfo_keys_.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

DecodedKey KeyDecoder::decode(std::string_view bytes, bool more_may_come) const {
    if (bytes.empty()) {
        return {};
    }
    for (const auto& [sequence, key] : terminfo_keys_) {
        if (bytes.starts_with(sequence)) {
            return {.key = key, .length = sequence.size()};
        }
    }
    if (more_may_come) {
        for (const auto& entry : terminfo_keys_) {
            if (entry.first.starts_with(bytes)) {
                return waiting_for(bytes == std::string_view(&code::kEsc, 1)
                                       ? DecodedKey::Pending::escape
                                       : DecodedKey::Pending::sequence);
            }
        }
    }
    if (bytes[0] == code::kEsc) {
        return decode_escape(bytes, encoding_, more_may_come);
    }
    if (c1_introducer(bytes, encoding_)) {
        return decode_introduced(bytes, more_may_come);
    }
    return decode_character(bytes, more_may_come);
}

DecodedKey KeyDecoder::decode_introduced(std::string_view bytes, bool more_may_come) const {
    const Introducer introducer = *c1_introducer(bytes, encoding_);
    if (introducer.kind == kCsiIntroducer || introducer.kind == kSs3Introducer) {
        return decode_sequence(bytes, introducer, more_may_come);
    }
    if (introducer.kind == kStringTerminator) {
        // An ST with no string before it.
        return {.key = Key(), .length = introducer.length};
    }
    return decode_string(bytes, introducer.length, encoding_, more_may_come);
}

DecodedKey KeyDecoder::decode_character(std::string_view bytes, bool more_may_come) const {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead == static_cast<unsigned char>(code::kDelete)) {
        // Terminals send Backspace as DEL (127) or as Ctrl-H; both are Backspace.
        return {.key = ordinary_key(code::kBackspace), .length = 1};
    }
    if (lead < 0x80) {
        return {.key = ordinary_key(static_cast<char>(lead)), .length = 1};
    }
    char32_t c = lead;
    std::size_t length = 1;
    if (encoding_ == Encoding::utf8) {
        const utf8::Decoded decoded = utf8::decode(bytes);
        switch (decoded.status) {
            case utf8::Decoded::Status::truncated:
                return more_may_come ? waiting_for(DecodedKey::Pending::character)
                                     : DecodedKey{.length = bytes.size(), .refused = true};
            case utf8::Decoded::Status::invalid:
                return {.length = decoded.length, .refused = true};
            case utf8::Decoded::Status::character:
                break;
        }
        c = decoded.code;
        length = decoded.length;
    }
    // A typed picture of a control byte (a note for 13, an arrow for 27) is
    // refused: it would act as Enter or Esc instead of showing. Where set, a
    // letter the code page lacks is typed as its near letter (\u0141 as L),
    // as names made from file names hold it; one that needs more letters is
    // refused.
    if (const std::string near = cp437::near_letters(c); near.size() == 1) {
        const bool itself = cp437::glyph(static_cast<std::uint8_t>(near[0])) == c;
        if (itself || near_letters_ == NearLetters::typed) {
            return {.key = ordinary_key(near[0]), .length = length};
        }
    }
    return {.length = length, .refused = true};
}

namespace {

// No key's sequence is this long. A longer one still unfinished (a control
// sequence of thousands of parameter bytes, pasted or sent by a faulty
// program) is an unknown key whatever its end: of its middle only enough is
// kept to go on reading it to that end, so holding and decoding it cost the
// same however long it grows.
constexpr std::size_t kLongestHeld = 64;

}  // namespace

void KeyReader::hold(char byte) {
    if (held_.size() == kLongestHeld) {
        // Drop a byte from the middle, with the rest of the character it
        // begins, so that no piece of a character is left to be read as
        // anything else (a lone 9c would end a string).
        constexpr std::size_t kMiddle = kLongestHeld / 2;
        std::size_t end = kMiddle + 1;
        while (end < held_.size() && (static_cast<unsigned char>(held_[end]) & 0xC0) == 0x80) {
            ++end;
        }
        held_.erase(kMiddle, end - kMiddle);
        dropped_ += end - kMiddle;
    }
    held_.push_back(byte);
}

std::chrono::milliseconds KeyReader::steady_milliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

KeyReader::Step KeyReader::step(int wait_ms, const KeyWaits& waits, const ReadByte& read) {
    for (;;) {
        if (held_.empty()) {
            const Got got = read(wait_ms);
            if (got.kind != Got::Kind::byte) {
                return {.kind = got.kind == Got::Kind::interrupted ? Step::Kind::interrupted
                                                                   : Step::Kind::timeout};
            }
            hold(got.byte);
            key_began_at_ = last_byte_at_;
            if (std::exchange(after_lone_esc_, false) &&
                last_byte_at_ - esc_at_ < std::chrono::milliseconds(waits.sequence_ms)) {
                if (std::optional<DecodedKey> tail = cut_tail(read)) {
                    return {.kind = Step::Kind::key, .key = std::move(*tail)};
                }
            }
            continue;
        }
        DecodedKey decoded = decoder_.decode(held_, true);
        std::optional<char> next_key_byte;
        if (decoded.length == 0) {
            // The start of a key: its rest follows within its gap, or it is
            // complete as it is.
            const DecodedKey::Pending pending = decoded.pending;
            Got got =
                read(pending == DecodedKey::Pending::escape ? waits.escape_ms : waits.sequence_ms);
            if (got.kind == Got::Kind::timeout && pending == DecodedKey::Pending::sequence &&
                !late_) {
                // The sequence stopped part-way; bytes of it that still come
                // within one more gap are its own, never keys.
                got = read(waits.sequence_ms);
                if (got.kind == Got::Kind::byte) {
                    const std::string with = held_ + got.byte;
                    const std::size_t taken = decoder_.decode(with, true).length;
                    if (taken == 0 || taken == with.size()) {
                        late_ = true;
                        hold(got.byte);
                        continue;
                    }
                    next_key_byte = got.byte;
                    got = {.kind = Got::Kind::timeout};
                }
            }
            if (got.kind == Got::Kind::byte) {
                hold(got.byte);
                continue;
            }
            if (got.kind == Got::Kind::interrupted) {
                return {.kind = Step::Kind::interrupted};
            }
            decoded = decoder_.decode(held_, false);
        }
        held_.erase(0, decoded.length);
        if (next_key_byte) {
            held_.push_back(*next_key_byte);
            key_began_at_ = last_byte_at_;
        }
        // The bytes dropped from the middle were part of this key.
        decoded.length += dropped_;
        dropped_ = 0;
        if (late_) {
            late_ = false;
            decoded = {.key = unknown_key(), .length = decoded.length};
        }
        if (tail_held_) {
            // The rest of a cut key, read from the Esc put back before it.
            tail_held_ = false;
            decoded = {.key = Key(), .length = decoded.length - 1, .marker = decoded.marker};
        }
        after_lone_esc_ =
            held_.empty() && decoded.length == 1 && decoded.key == ordinary_key(code::kEsc);
        esc_at_ = key_began_at_;
        return {.kind = Step::Kind::key, .key = std::move(decoded)};
    }
}

// The byte held after a lone Esc began a control sequence's or string's
// tail: when the whole tail is already waiting, it is read and dropped, as
// the rest of one key cut after its Esc.
std::optional<DecodedKey> KeyReader::cut_tail(const ReadByte& read) {
    constexpr std::string_view kTailIntroducers = "[OPX]^_";  // CSI, SS3, the strings
    if (kTailIntroducers.find(held_[0]) == std::string_view::npos) {
        return std::nullopt;
    }
    std::string with_esc(1, code::kEsc);
    with_esc += held_;
    for (;;) {
        const DecodedKey decoded = decoder_.decode(with_esc, true);
        if (decoded.length > 1) {
            held_.erase(0, decoded.length - 1);
            return DecodedKey{.key = Key(), .length = decoded.length - 1, .marker = decoded.marker};
        }
        if (decoded.length == 1) {
            return std::nullopt;
        }
        if (with_esc.size() == kLongestHeld) {
            // A long string, all waiting: it is read on to its end from the
            // Esc put back before it, as one key, and dropped then.
            held_.insert(held_.begin(), code::kEsc);
            tail_held_ = true;
            return std::nullopt;
        }
        const Got got = read(0);
        if (got.kind != Got::Kind::byte) {
            // Not whole: typed keys, which are kept.
            return std::nullopt;
        }
        held_.push_back(got.byte);
        with_esc.push_back(got.byte);
    }
}

bool KeyReader::more_waiting(const ReadByte& read) {
    if (!held_.empty()) {
        return true;
    }
    const Got got = read(0);
    if (got.kind != Got::Kind::byte) {
        return false;
    }
    hold(got.byte);
    key_began_at_ = last_byte_at_;
    return true;
}

void KeyReader::add_pasted(const DecodedKey& key) {
    if (key.key.size() != 1 || paste_.text.size() >= kPastedTextLimit) {
        return;
    }
    const char c = key.key[0];
    if (static_cast<unsigned char>(c) >= static_cast<unsigned char>(code::kSpace) ||
        c == code::kTab) {
        paste_.text.push_back(c);
    }
}

DecodedKey KeyReader::end_paste() {
    pasting_ = false;
    return std::exchange(paste_, DecodedKey{});
}

DecodedKey KeyReader::next(int wait_ms, const KeyWaits& waits, const ReadByte& read) {
    const ReadByte timed = [&](int wait) {
        const Got got = read(wait);
        if (got.kind == Got::Kind::byte) {
            last_byte_at_ = clock_();
        }
        return got;
    };
    const auto silent_long_enough = [&] {
        return clock_() - last_byte_at_ >= std::chrono::milliseconds(kPasteSilenceMs);
    };
    for (;;) {
        int wait = wait_ms;
        if (pasting_) {
            // A paste stays open across a pause, up to the long silence.
            const auto left =
                std::chrono::milliseconds(kPasteSilenceMs) - (clock_() - last_byte_at_);
            wait = static_cast<int>(
                std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, wait_ms));
        }
        Step step_taken = step(wait, waits, timed);
        if (step_taken.kind == Step::Kind::interrupted) {
            return {};
        }
        if (!pasting_) {
            if (step_taken.kind == Step::Kind::timeout) {
                return {};
            }
            if (step_taken.key.marker == DecodedKey::Marker::paste_start) {
                pasting_ = true;
                paste_ = {.key = extended_key(Scan::paste), .length = step_taken.key.length};
                continue;
            }
            return std::move(step_taken.key);
        }
        if (step_taken.kind == Step::Kind::timeout) {
            return silent_long_enough() ? end_paste() : DecodedKey{};
        }
        paste_.length += step_taken.key.length;
        // An end marker with more bytes right behind it is not the paste's
        // end (a pasted text can hold one).
        if (step_taken.key.marker == DecodedKey::Marker::paste_end && !more_waiting(timed)) {
            return end_paste();
        }
        add_pasted(step_taken.key);
    }
}

void KeyReader::discard() {
    held_.clear();
    dropped_ = 0;
    late_ = false;
    tail_held_ = false;
    after_lone_esc_ = false;
    pasting_ = false;
    paste_ = {};
}

}  // namespace quorvel::console
