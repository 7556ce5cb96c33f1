// The bytes a terminal sends, as key strings: every key's sequence one key,
// unknown sequences one unknown key to their last byte, reports swallowed,
// and the reading of keys whose bytes arrive in several parts.
#include "console/keys/key_decode.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel::console {
namespace {

// One key the decoder gives: its key string, or a refused character.
struct Out {
    Key key;
    bool refused = false;
    bool operator==(const Out&) const = default;
};

void PrintTo(const Out& out, std::ostream* os) {
    if (out.refused) {
        *os << "refused";
        return;
    }
    *os << "key{";
    for (const char c : out.key) {
        *os << ' ' << static_cast<int>(static_cast<unsigned char>(c));
    }
    *os << " }";
}

Out ch(char c) {
    return {ordinary_key(c)};
}
Out ext(Scan scan) {
    return {extended_key(scan)};
}
const Out kSwallowed{Key()};
const Out kRefused{.key = Key(), .refused = true};
const Out kUnknown = ext(Scan::unknown);
const Out kEsc = ch(code::kEsc);

// Decodes all of `bytes` as input that is complete (no more bytes coming).
std::vector<Out> decode_all(const KeyDecoder& decoder, std::string_view bytes) {
    std::vector<Out> keys;
    while (!bytes.empty()) {
        const DecodedKey decoded = decoder.decode(bytes, false);
        if (decoded.length == 0 || decoded.length > bytes.size()) {
            ADD_FAILURE() << "no progress at " << bytes.size() << " bytes from the end";
            break;
        }
        keys.push_back({.key = decoded.key, .refused = decoded.refused});
        bytes.remove_prefix(decoded.length);
    }
    return keys;
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::vector<Out> keys;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, GivesTheKeyStrings) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(decode_all(KeyDecoder(Encoding::utf8), c.bytes), c.keys);
}

INSTANTIATE_TEST_SUITE_P(
    Known, DecodeTable,
    ::testing::Values(
        DecodeCase{"csi_up", "\x1b[A", {ext(Scan::up)}},
        DecodeCase{"ss3_up", "\x1bOA", {ext(Scan::up)}},
        DecodeCase{"ss3_down_right_left",
                   "\x1bOB\x1bOC\x1bOD",
                   {ext(Scan::down), ext(Scan::right), ext(Scan::left)}},
        DecodeCase{"xterm_ctrl_up", "\x1b[1;5A", {ext(Scan::ctrl_up)}},
        DecodeCase{"xterm_shift_up_is_up", "\x1b[1;2A", {ext(Scan::up)}},
        DecodeCase{"xterm_ctrl_shift_left_is_ctrl_left", "\x1b[1;6D", {ext(Scan::ctrl_left)}},
        DecodeCase{"xterm_alt_up_has_no_key_string", "\x1b[1;3A", {kSwallowed}},
        DecodeCase{"xterm_meta_right_has_no_key_string", "\x1b[1;9C", {kSwallowed}},
        DecodeCase{"old_xterm_ctrl_right", "\x1b[5C", {ext(Scan::ctrl_right)}},
        DecodeCase{"ss3_modifier_ctrl_left", "\x1bO5D", {ext(Scan::ctrl_left)}},
        DecodeCase{"xterm_home_end", "\x1b[H\x1b[F", {ext(Scan::home), ext(Scan::end)}},
        DecodeCase{"xterm_ctrl_home_end",
                   "\x1b[1;5H\x1b[1;5F",
                   {ext(Scan::ctrl_home), ext(Scan::ctrl_end)}},
        DecodeCase{"vt220_home_end", "\x1b[1~\x1b[4~", {ext(Scan::home), ext(Scan::end)}},
        DecodeCase{"rxvt_home_end", "\x1b[7~\x1b[8~", {ext(Scan::home), ext(Scan::end)}},
        DecodeCase{"insert_delete", "\x1b[2~\x1b[3~", {ext(Scan::insert), ext(Scan::del)}},
        DecodeCase{"ctrl_insert_delete",
                   "\x1b[2;5~\x1b[3;5~",
                   {ext(Scan::ctrl_insert), ext(Scan::ctrl_delete)}},
        DecodeCase{"page_up_down", "\x1b[5~\x1b[6~", {ext(Scan::page_up), ext(Scan::page_down)}},
        DecodeCase{"ctrl_page_down", "\x1b[6;5~", {ext(Scan::ctrl_page_down)}},
        DecodeCase{"shift_page_down_is_page_down", "\x1b[6;2~", {ext(Scan::page_down)}},
        DecodeCase{"ctrl_alt_shift_page_down_has_no_key_string", "\x1b[6;8~", {kSwallowed}},
        DecodeCase{"rxvt_ctrl_page_up", "\x1b[5^", {ext(Scan::ctrl_page_up)}},
        DecodeCase{"rxvt_shift_page_down", "\x1b[6$", {ext(Scan::page_down)}},
        DecodeCase{"rxvt_ctrl_shift_delete", "\x1b[3@", {ext(Scan::ctrl_delete)}},
        DecodeCase{"rxvt_shift_up", "\x1b[a", {ext(Scan::up)}},
        DecodeCase{"rxvt_ctrl_left", "\x1bOd", {ext(Scan::ctrl_left)}},
        DecodeCase{"ss3_f1_to_f4",
                   "\x1bOP\x1bOQ\x1bOR\x1bOS",
                   {ext(Scan::f1), ext(Scan::f2), ext(Scan::f3), ext(Scan::f4)}},
        DecodeCase{"vt220_f1_f5_f6_f10",
                   "\x1b[11~\x1b[15~\x1b[17~\x1b[21~",
                   {ext(Scan::f1), ext(Scan::f5), ext(Scan::f6), ext(Scan::f10)}},
        DecodeCase{"f11_f12", "\x1b[23~\x1b[24~", {ext(Scan::f11), ext(Scan::f12)}},
        DecodeCase{"xterm_shift_f1_has_no_key_string", "\x1b[1;2P", {kSwallowed}},
        DecodeCase{"ctrl_f12_has_no_key_string", "\x1b[24;5~", {kSwallowed}},
        DecodeCase{"linux_f1_f5", "\x1b[[A\x1b[[E", {ext(Scan::f1), ext(Scan::f5)}},
        DecodeCase{"shift_tab", "\x1b[Z", {ext(Scan::shift_tab)}},
        DecodeCase{"alt_up_as_esc_prefix", "\x1b\x1b[A", {kSwallowed}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Keypad, DecodeTable,
    ::testing::Values(
        DecodeCase{"enter", "\x1bOM", {ch(code::kEnter)}},
        DecodeCase{"operators", "\x1bOk\x1bOm\x1bOj\x1bOo", {ch('+'), ch('-'), ch('*'), ch('/')}},
        DecodeCase{"point_comma_equals", "\x1bOn\x1bOl\x1bOX", {ch('.'), ch(','), ch('=')}},
        DecodeCase{"digits", "\x1bOp\x1bOq\x1bOu\x1bOy", {ch('0'), ch('1'), ch('5'), ch('9')}},
        DecodeCase{"with_modifier", "\x1bO2k\x1bO5M", {ch('+'), ch(code::kEnter)}},
        DecodeCase{"csi_forms", "\x1b[1;2M\x1b[1;5j", {ch(code::kEnter), ch('*')}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Unknown, DecodeTable,
    ::testing::Values(DecodeCase{"vt220_f13", "\x1b[25~", {kUnknown}},
                      DecodeCase{"vt220_f20_with_modifier", "\x1b[34;2~", {kUnknown}},
                      DecodeCase{"digit_after_it_is_its_own_key", "\x1b[25~6", {kUnknown, ch('6')}},
                      DecodeCase{"big_number_u", "\x1b[57427;5u", {kUnknown}},
                      DecodeCase{"private_question", "\x1b[?1;2c", {kUnknown}},
                      DecodeCase{"private_greater", "\x1b[>0;95;0c", {kUnknown}},
                      DecodeCase{"private_equals", "\x1b[=5u", {kUnknown}},
                      DecodeCase{"private_less_not_mouse", "\x1b[<1x", {kUnknown}},
                      DecodeCase{"colon_parameters", "\x1b[6:2~", {kUnknown}},
                      DecodeCase{"intermediate_space", "\x1b[2 q", {kUnknown}},
                      DecodeCase{"intermediates_then_final", "\x1b[1!\"p7", {kUnknown, ch('7')}},
                      DecodeCase{"no_parameters", "\x1b[`", {kUnknown}},
                      DecodeCase{"ss3_unknown_final", "\x1bO~", {kUnknown}},
                      DecodeCase{"ss3_keypad_centre", "\x1bOE", {kUnknown}},
                      DecodeCase{"ss3_with_parameters", "\x1bO1;2z", {kUnknown}},
                      DecodeCase{"linux_form_unknown_letter", "\x1b[[Z6", {kUnknown, ch('6')}},
                      DecodeCase{"cut_short_at_the_end", "\x1b[6;5", {kUnknown}},
                      DecodeCase{"csi_introducer_alone", "\x1b[", {kUnknown}},
                      DecodeCase{"control_byte_ends_it", "\x1b[6\r", {kUnknown, ch(code::kEnter)}},
                      DecodeCase{"esc_before_unknown", "\x1b\x1b[25~", {kUnknown}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Reports, DecodeTable,
    ::testing::Values(DecodeCase{"focus_in_out", "\x1b[I\x1b[O", {kSwallowed, kSwallowed}},
                      DecodeCase{"x10_mouse_with_its_bytes", "\x1b[M 66", {kSwallowed}},
                      DecodeCase{"x10_mouse_then_a_key", "\x1b[M#!!5", {kSwallowed, ch('5')}},
                      DecodeCase{"sgr_mouse_press_release",
                                 "\x1b[<0;12;6M\x1b[<0;12;6m",
                                 {kSwallowed, kSwallowed}},
                      DecodeCase{"rxvt_mouse", "\x1b[32;12;6M", {kSwallowed}},
                      DecodeCase{"bracketed_paste",
                                 "\x1b[200~a6\r\x1b[201~",
                                 {kSwallowed, ch('a'), ch('6'), ch(code::kEnter), kSwallowed}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    EscAndCharacters, DecodeTable,
    ::testing::Values(
        DecodeCase{"lone_esc", "\x1b", {kEsc}}, DecodeCase{"esc_esc", "\x1b\x1b", {kEsc, kEsc}},
        DecodeCase{"alt_x", "\x1bx", {ext(Scan::alt_x)}},
        DecodeCase{"alt_shift_q", "\x1bQ", {ext(Scan::alt_q)}},
        DecodeCase{"alt_1_alt_0",
                   "\x1b"
                   "1\x1b"
                   "0",
                   {ext(Scan::alt_1), ext(Scan::alt_0)}},
        DecodeCase{"alt_minus_equals", "\x1b-\x1b=", {ext(Scan::alt_minus), ext(Scan::alt_equals)}},
        DecodeCase{"esc_o_alone_is_alt_o", "\x1bO", {ext(Scan::alt_o)}},
        DecodeCase{"esc_then_comma", "\x1b,", {kEsc, ch(',')}},
        DecodeCase{"esc_then_enter", "\x1b\r", {kEsc, ch(code::kEnter)}},
        DecodeCase{"letter_digit", "a6", {ch('a'), ch('6')}},
        DecodeCase{"ctrl_c_is_code_3", "\x03", {ch(code::kCtrlC)}},
        DecodeCase{"del_and_ctrl_h_are_backspace",
                   "\x7f\x08",
                   {ch(code::kBackspace), ch(code::kBackspace)}},
        DecodeCase{"e_acute_is_0x82", "\xc3\xa9", {ch('\x82')}},
        DecodeCase{"full_block_is_0xdb", "\xe2\x96\x88", {ch('\xdb')}},
        DecodeCase{"note_glyph_is_not_enter", "\xe2\x99\xaa", {kRefused}},
        DecodeCase{"no_cp437_byte", "\xe2\x82\xac", {kRefused}},
        DecodeCase{"lone_continuation_byte", "\xa9x", {kRefused, ch('x')}},
        DecodeCase{"lead_byte_cut_short", "\xc3", {kRefused}},
        DecodeCase{"lead_byte_then_ascii",
                   "\xc3"
                   "A",
                   {kRefused, ch('A')}},
        DecodeCase{"overlong_slash", "\xe0\x80\xaf", {kRefused}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyDecoder, SingleByteEncodingTakesEachByteAsLatin1) {
    const KeyDecoder decoder(Encoding::single_byte);
    EXPECT_EQ(decode_all(decoder, "\xe9\xc7"), (std::vector<Out>{ch('\x82'), ch('\x80')}));
    // U+009B is a control character, not a glyph of the screen.
    EXPECT_EQ(decode_all(decoder, "\x9b"), (std::vector<Out>{kRefused}));
}

TEST(KeyDecoder, TerminfoStringsComeFirst) {
    // A VT52-style entry: Up is Esc A, which would otherwise be Alt-A. A
    // string of one byte is not taken: that byte is its own key anyway.
    const KeyDecoder decoder(Encoding::utf8, [](const char* capability) -> std::string {
        const std::string name = capability;
        if (name == "kcuu1") {
            return "\x1b"
                   "A";
        }
        if (name == "kf2") {
            return "Q";
        }
        return "";
    });
    EXPECT_EQ(decode_all(decoder,
                         "\x1b"
                         "A\x1b[A"
                         "Q"),
              (std::vector<Out>{ext(Scan::up), ext(Scan::up), ch('Q')}));
    EXPECT_EQ(decode_all(KeyDecoder(Encoding::utf8),
                         "\x1b"
                         "A"),
              (std::vector<Out>{ext(Scan::alt_a)}));
}

TEST(KeyDecoder, WaitsForTheRestOnlyWhileItMayCome) {
    const KeyDecoder decoder(Encoding::utf8);
    for (const std::string_view start :
         {"\x1b", "\x1b[", "\x1bO", "\x1b[6", "\x1b[6;", "\x1b[1 ", "\x1b\x1b", "\x1b\x1b[",
          "\x1b[M ", "\x1b[[", "\xe2\x96"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(start)));
        EXPECT_EQ(decoder.decode(start, true).length, 0u);
        EXPECT_GT(decoder.decode(start, false).length, 0u);
    }
    // Complete keys need no more.
    EXPECT_EQ(decoder.decode("\x1bx", true).length, 2u);
    EXPECT_EQ(decoder.decode("\x1b[6~", true).length, 4u);
    EXPECT_EQ(decoder.decode("a", true).length, 1u);
}

// A terminal's bytes arriving one by one: a byte, the Esc delay passing
// without one, or a read cut short by a signal.
struct Arrival {
    enum class Kind { byte, delay, signal } kind;
    char byte = 0;
};
Arrival byte(char b) {
    return {Arrival::Kind::byte, b};
}
const Arrival kDelay{Arrival::Kind::delay};
const Arrival kSignal{Arrival::Kind::signal};

class ScriptedTerminal {
  public:
    explicit ScriptedTerminal(std::vector<Arrival> arrivals)
        : arrivals_(arrivals.begin(), arrivals.end()) {}

    KeyReader::Got operator()(int /*wait_ms*/) {
        if (arrivals_.empty()) {
            return {.kind = KeyReader::Got::Kind::timeout};
        }
        const Arrival next = arrivals_.front();
        arrivals_.pop_front();
        switch (next.kind) {
            case Arrival::Kind::byte:
                return {.kind = KeyReader::Got::Kind::byte, .byte = next.byte};
            case Arrival::Kind::delay:
                return {.kind = KeyReader::Got::Kind::timeout};
            case Arrival::Kind::signal:
                break;
        }
        return {.kind = KeyReader::Got::Kind::interrupted};
    }

  private:
    std::deque<Arrival> arrivals_;
};

// The keys read until the script is used up, empty keys left out.
std::vector<Out> read_all(std::vector<Arrival> arrivals) {
    KeyReader reader{KeyDecoder(Encoding::utf8)};
    ScriptedTerminal terminal(std::move(arrivals));
    const KeyReader::ReadByte read = [&](int wait) { return terminal(wait); };
    std::vector<Out> keys;
    for (int reads = 0; reads < 20; ++reads) {
        const DecodedKey decoded = reader.next(0, read);
        if (!decoded.key.empty() || decoded.refused) {
            keys.push_back({.key = decoded.key, .refused = decoded.refused});
        }
    }
    return keys;
}

TEST(KeyReader, ASequenceSplitOverReadsIsOneKey) {
    EXPECT_EQ(read_all({byte('\x1b'), byte('['), byte('6'), byte('~')}),
              (std::vector<Out>{ext(Scan::page_down)}));
    EXPECT_EQ(read_all({byte('\x1b'), byte('O'), byte('M'), byte('x')}),
              (std::vector<Out>{ch(code::kEnter), ch('x')}));
}

TEST(KeyReader, EscAloneIsEscOnceTheDelayPasses) {
    EXPECT_EQ(read_all({byte('\x1b'), kDelay, byte('x')}), (std::vector<Out>{kEsc, ch('x')}));
    EXPECT_EQ(read_all({byte('\x1b'), byte('x')}), (std::vector<Out>{ext(Scan::alt_x)}));
}

TEST(KeyReader, APartLaterThanTheDelayEndsTheSequence) {
    // The cut sequence is one unknown key; what comes later is read anew.
    EXPECT_EQ(read_all({byte('\x1b'), byte('['), byte('6'), kDelay, byte('~')}),
              (std::vector<Out>{kUnknown, ch('~')}));
}

// Thousands of parameter bytes are read to the sequence's end as one
// unknown key; none of them becomes a key of its own.
TEST(KeyReader, AVeryLongSequenceIsOneUnknownKey) {
    std::vector<Arrival> arrivals = {byte('\x1b'), byte('[')};
    for (int n = 0; n < 5000; ++n) {
        arrivals.push_back(byte(n % 2 == 0 ? '6' : ';'));
    }
    arrivals.push_back(byte('z'));  // a final byte no key ends with
    arrivals.push_back(byte('x'));
    EXPECT_EQ(read_all(arrivals), (std::vector<Out>{kUnknown, ch('x')}));
    // The key accounts for every byte it was made of.
    KeyReader reader{KeyDecoder(Encoding::utf8)};
    ScriptedTerminal terminal(arrivals);
    const KeyReader::ReadByte read = [&](int wait) { return terminal(wait); };
    EXPECT_EQ(reader.next(0, read).length, 2u + 5000u + 1u);
}

TEST(KeyReader, ASignalKeepsTheBytesReadSoFar) {
    EXPECT_EQ(read_all({byte('\x1b'), byte('['), kSignal, byte('6'), byte('~')}),
              (std::vector<Out>{ext(Scan::page_down)}));
}

TEST(KeyReader, DiscardDropsAHalfReadKey) {
    KeyReader reader{KeyDecoder(Encoding::utf8)};
    ScriptedTerminal first({byte('\x1b'), byte('['), kSignal});
    const KeyReader::ReadByte read_first = [&](int wait) { return first(wait); };
    EXPECT_EQ(reader.next(0, read_first).key, Key());
    reader.discard();
    ScriptedTerminal second({byte('6'), byte('~')});
    const KeyReader::ReadByte read_second = [&](int wait) { return second(wait); };
    EXPECT_EQ(reader.next(0, read_second).key, ordinary_key('6'));
}

}  // namespace
}  // namespace quorvel::console
