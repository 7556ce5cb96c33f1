// The bytes a terminal sends, as key strings: every key's sequence one key,
// unknown sequences one unknown key to their last byte, reports swallowed,
// and the reading of keys whose bytes arrive in several parts.
#include "console/keys/key_decode.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel::console {
namespace {

// One key the decoder gives: its key string, or a refused character.
struct Out {
    // Empty both for bytes the decoder swallows and for a refused character, so it cannot tell
    // those two apart without `refused`.
    Key key;
    bool refused = false;
    // Compares both members. Without `refused` in the comparison a swallowed report would equal a
    // refused character, as both have an empty key.
    bool operator==(const Out&) const = default;
};

// GoogleTest finds this by argument lookup when an expectation fails. Key strings may hold control
// bytes and bytes past ASCII, so they are shown as numbers.
void PrintTo(const Out& out, std::ostream* os) {
    if (out.refused) {
        *os << "refused";
        return;
    }
    *os << "key{";
    // The step through unsigned char keeps bytes past 0x7f positive where char is signed: 0x82
    // prints as 130, not -126.
    for (const char c : out.key) {
        *os << ' ' << static_cast<int>(static_cast<unsigned char>(c));
    }
    *os << " }";
}

// The key string expected for a character the program takes as typed, given as its byte on the
// screen's character set: e acute is '\x82'.
Out ch(char c) {
    return {ordinary_key(c)};
}
// The key string expected for a key named by its Scan value, such as an arrow, a function key or
// Alt with a letter.
Out ext(Scan scan) {
    return {extended_key(scan)};
}
// Bytes that are used up but give the program nothing: mouse and focus reports, paste markers, and
// keys such as Alt-Up that have no key string.
const Out kSwallowed{Key()};
const Out kRefused{.key = Key(), .refused = true};
// Unlike a swallowed report, an unknown sequence does give a key string, so the program sees that
// something was pressed.
const Out kUnknown = ext(Scan::unknown);
const Out kEsc = ch(code::kEsc);

// Decodes all of `bytes` as input that is complete (no more bytes coming).
std::vector<Out> decode_all(const KeyDecoder& decoder, std::string_view bytes) {
    // Each turn takes one key off the front, and the rest is decoded afresh. For "\x1b[25~6" the
    // first turn uses five bytes and gives the unknown key, the second uses one and gives '6'.
    std::vector<Out> keys;
    while (!bytes.empty()) {
        // False says that no more bytes are coming, so an unfinished sequence has to be given as
        // some key and not as a wait.
        const DecodedKey decoded = decoder.decode(bytes, false);
        // A length of zero would repeat this loop for ever, and one past the end would break the
        // precondition of remove_prefix. Either is recorded as a failure, and the keys found so
        // far are still returned for the comparison.
        if (decoded.length == 0 || decoded.length > bytes.size()) {
            ADD_FAILURE() << "no progress at " << bytes.size() << " bytes from the end";
            break;
        }
        keys.push_back({.key = decoded.key, .refused = decoded.refused});
        bytes.remove_prefix(decoded.length);
    }
    return keys;
}

// One row of the tables below. The name becomes part of the test's name, so it may hold just
// letters, digits and underscores and must be unique within its table. The bytes come from a
// string literal without a length, so a row cannot hold a zero byte: the string would end there.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::vector<Out> keys;
};

// Without this GoogleTest would print the struct as a dump of its raw memory.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

// The decoder is built without terminfo strings, so these tables test the built-in forms alone.
// The whole list is compared, which also catches bytes of one sequence leaking out as further
// keys.
TEST_P(DecodeTable, GivesTheKeyStrings) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(decode_all(KeyDecoder(Encoding::utf8), c.bytes), c.keys);
}

// The number after the semicolon is one plus the modifier bits: Shift 1, Alt 2, Ctrl 4, Meta 8. So
// 5 is Ctrl, 6 is Ctrl with Shift, and 3 is Alt. On cursor and editing keys Shift is ignored and
// Ctrl picks another key string, while Alt or Meta leaves the key without one. The function keys
// here have no key string with Shift or Ctrl, so those are swallowed, not unknown.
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

// For the finals M and j to y the character is the final's code less 0x40: 'k' is 0x6b and gives
// 0x2b, '+'; 'v' is 0x76 and gives '6'. X for '=' is outside that pattern. Modifiers change
// nothing here, so Ctrl with keypad Enter is still Enter.
INSTANTIATE_TEST_SUITE_P(
    Keypad, DecodeTable,
    ::testing::Values(
        DecodeCase{"enter", "\x1bOM", {ch(code::kEnter)}},
        DecodeCase{"operators", "\x1bOk\x1bOm\x1bOj\x1bOo", {ch('+'), ch('-'), ch('*'), ch('/')}},
        DecodeCase{"point_comma_equals", "\x1bOn\x1bOl\x1bOX", {ch('.'), ch(','), ch('=')}},
        DecodeCase{"digits", "\x1bOp\x1bOq\x1bOu\x1bOy", {ch('0'), ch('1'), ch('5'), ch('9')}},
        DecodeCase{"with_modifier", "\x1bO2k\x1bO5M", {ch('+'), ch(code::kEnter)}},
        DecodeCase{"csi_forms", "\x1b[1;2M\x1b[1;5j", {ch(code::kEnter), ch('*')}},
        DecodeCase{"csi_form_six_with_ctrl", "\x1b[1;5v", {ch('6')}},
        // Without its 1 and modifier the CSI form is another protocol's.
        DecodeCase{"bare_csi_v_is_not_six", "\x1b[v", {kUnknown}},
        DecodeCase{"bare_csi_u_is_not_five", "\x1b[u", {kUnknown}},
        DecodeCase{"csi_with_one_number_is_not_the_keypad", "\x1b[2v", {kUnknown}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each sequence is used up to its final byte, so the '6' after "\x1b[25~" is a key and the digits
// within are not. A control byte cannot belong to a sequence: in "\x1b[6\r" it ends the unknown
// key and is then read as Enter.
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

// The 8-bit introducers, as raw bytes and in UTF-8 (c2 and the byte).
INSTANTIATE_TEST_SUITE_P(
    EightBit, DecodeTable,
    ::testing::Values(
        DecodeCase{"c1_page_down",
                   "\x9b"
                   "6~",
                   {ext(Scan::page_down)}},
        DecodeCase{"utf8_c1_page_down",
                   "\xc2\x9b"
                   "6~",
                   {ext(Scan::page_down)}},
        DecodeCase{"c1_f13",
                   "\x9b"
                   "25~",
                   {kUnknown}},
        DecodeCase{"c1_ctrl_up",
                   "\x9b"
                   "1;5A",
                   {ext(Scan::ctrl_up)}},
        DecodeCase{"c1_ss3_left",
                   "\x8f"
                   "D",
                   {ext(Scan::left)}},
        DecodeCase{"utf8_c1_ss3_f1",
                   "\xc2\x8f"
                   "P",
                   {ext(Scan::f1)}},
        DecodeCase{"c1_ss3_keypad_enter",
                   "\x8f"
                   "M",
                   {ch(code::kEnter)}},
        DecodeCase{"c1_csi_cut_short",
                   "\x9b"
                   "6",
                   {kUnknown}},
        DecodeCase{"c1_csi_alone", "\x9b", {kUnknown}},
        DecodeCase{"c1_ss3_alone_is_not_alt_o", "\x8f", {kUnknown}},
        DecodeCase{"c1_csi_then_control_byte",
                   "\x9b"
                   "6\r",
                   {kUnknown, ch(code::kEnter)}},
        DecodeCase{"c1_st_alone",
                   "\x9c"
                   "6",
                   {kSwallowed, ch('6')}},
        DecodeCase{"c1_inside_a_character_is_that_character", "\xc3\x9c", {ch('\x9a')}},
        DecodeCase{"other_c1_bytes_are_refused", "\x85\xc2\x85", {kRefused, kRefused}}),
    [](const auto& info) { return std::string(info.param.name); });

// Control strings: terminals' replies, read whole to their BEL or ST.
INSTANTIATE_TEST_SUITE_P(
    Strings, DecodeTable,
    ::testing::Values(
        DecodeCase{"osc_colour_reply_st", "\x1b]11;rgb:0000/0000/0000\x1b\\", {kUnknown}},
        DecodeCase{"osc_colour_reply_bel", "\x1b]11;rgb:6666/6666/6666\x07", {kUnknown}},
        DecodeCase{"dcs_version_reply", "\x1bP>|XTerm(390)\x1b\\", {kUnknown}},
        DecodeCase{"dcs_reply_then_a_key",
                   "\x1bP1$r0m\x1b\\"
                   "4",
                   {kUnknown, ch('4')}},
        DecodeCase{
            "apc_pm_sos", "\x1b_G6\x1b\\\x1b^66\x1b\\\x1bX6\x07", {kUnknown, kUnknown, kUnknown}},
        DecodeCase{"c1_osc_c1_st",
                   "\x9d"
                   "11;rgb:6/6/6\x9c",
                   {kUnknown}},
        DecodeCase{"utf8_c1_dcs_utf8_st",
                   "\xc2\x90"
                   "1$r6\xc2\x9c"
                   "5",
                   {kUnknown, ch('5')}},
        DecodeCase{"c1_apc_pm_sos_bel",
                   "\x9f"
                   "6\x07\x9e"
                   "6\x07\x98"
                   "6\x07",
                   {kUnknown, kUnknown, kUnknown}},
        DecodeCase{"utf8_character_holding_9c_does_not_end_it",
                   "\x1b]0;\xc5\x9c"
                   "6\x07",
                   {kUnknown}},
        DecodeCase{"esc_not_st_ends_it_and_starts_a_key",
                   "\x1b]0;6\x1b[6~",
                   {kUnknown, ext(Scan::page_down)}},
        DecodeCase{"cancelled",
                   "\x1bP66\x18"
                   "6",
                   {kUnknown, ch('6')}},
        DecodeCase{"cut_short_at_the_end", "\x1b]11;6", {kUnknown}},
        DecodeCase{"alt_shift_p", "\x1bP", {ext(Scan::alt_p)}},
        DecodeCase{"alt_shift_x", "\x1bX", {ext(Scan::alt_x)}},
        DecodeCase{"alt_bracket", "\x1b]", {kSwallowed}},
        DecodeCase{"alt_caret", "\x1b^", {kSwallowed}},
        DecodeCase{"alt_underscore", "\x1b_", {kSwallowed}}),
    [](const auto& info) { return std::string(info.param.name); });

// An old-style mouse report has three raw bytes after its M, which would turn into typed
// characters if they were not counted: in "\x1b[M#!!5" the bytes "#!!" belong to the report and
// '5' is a key. The decoder alone gives a paste's text as separate keys between two swallowed
// markers; joining them is the work of KeyReader.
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

// Esc before an ASCII letter or digit is Alt with that key, in either case of the letter. Before
// Enter or a byte past ASCII it stays an Esc of its own. UTF-8 characters become their code page
// 437 byte, so U+2588 gives 0xdb. The note U+266A is refused, because its glyph sits at 0x0d,
// which is the code of Enter. A malformed character is refused without taking the ASCII byte after
// it.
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
        // Alt with a key that has no key string of its own.
        DecodeCase{"alt_space", "\x1b ", {kSwallowed}},
        DecodeCase{
            "alt_plus_comma_backslash", "\x1b+\x1b,\x1b\\", {kSwallowed, kSwallowed, kSwallowed}},
        DecodeCase{"esc_then_byte_past_ascii", "\x1b\xc3\xa9", {kEsc, ch('\x82')}},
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

// In this encoding a byte past ASCII is a whole character and never the start of a longer one. It
// still goes through the screen's character set: Latin-1 0xe9 becomes 0x82 and 0xc7 becomes 0x80.
TEST(KeyDecoder, SingleByteEncodingTakesEachByteAsLatin1) {
    const KeyDecoder decoder(Encoding::single_byte);
    EXPECT_EQ(decode_all(decoder, "\xe9\xc7"), (std::vector<Out>{ch('\x82'), ch('\x80')}));
    // The C1 controls are introducers here too, never characters.
    EXPECT_EQ(decode_all(decoder,
                         "\x9b"
                         "6~\x8f"
                         "D"),
              (std::vector<Out>{ext(Scan::page_down), ext(Scan::left)}));
    // c2 is a character of its own (A with a circumflex, not on the screen).
    EXPECT_EQ(decode_all(decoder,
                         "\xc2\x9b"
                         "6~"),
              (std::vector<Out>{kRefused, ext(Scan::page_down)}));
}

// A typed character the code page lacks: refused as the original menu
// refuses it, or typed as its near letter where that is one letter; the
// code page's own characters are typed either way.
struct NearLetterCase {
    const char* name;
    Encoding encoding;
    std::string bytes;
    Out refused;  // with NearLetters::refused
    Out typed;    // with NearLetters::typed
};

void PrintTo(const NearLetterCase& c, std::ostream* os) {
    *os << c.name;
}

class NearLetterTable : public ::testing::TestWithParam<NearLetterCase> {};

TEST_P(NearLetterTable, IsTypedOnlyWhereSet) {
    const NearLetterCase& c = GetParam();
    KeyDecoder decoder(c.encoding);
    EXPECT_EQ(decode_all(decoder, c.bytes), std::vector<Out>{c.refused}) << "refused";
    decoder.set_near_letters(NearLetters::typed);
    EXPECT_EQ(decode_all(decoder, c.bytes), std::vector<Out>{c.typed}) << "typed";
}

INSTANTIATE_TEST_SUITE_P(
    Letters, NearLetterTable,
    ::testing::Values(
        NearLetterCase{"l_with_stroke", Encoding::utf8, "\xc5\x81", kRefused, ch('L')},
        NearLetterCase{"z_with_acute", Encoding::utf8, "\xc5\xba", kRefused, ch('z')},
        NearLetterCase{"o_with_stroke", Encoding::utf8, "\xc3\xb8", kRefused, ch('o')},
        // A circumflex A, one byte on a terminal of ISO 8859-1.
        NearLetterCase{"a_circumflex_single_byte", Encoding::single_byte, "\xc2", kRefused,
                       ch('A')},
        NearLetterCase{"o_acute_is_the_code_pages_own", Encoding::utf8, "\xc3\xb3", ch('\xa2'),
                       ch('\xa2')},
        NearLetterCase{"oe_ligature_needs_two_letters", Encoding::utf8, "\xc5\x92", kRefused,
                       kRefused},
        NearLetterCase{"kana_has_no_latin_form", Encoding::utf8, "\xe3\x82\xbc", kRefused,
                       kRefused},
        NearLetterCase{"note_glyph_is_not_enter", Encoding::utf8, "\xe2\x99\xaa", kRefused,
                       kRefused}),
    [](const auto& info) { return std::string(info.param.name); });

// In the decoder's key string the two markers look like any other swallowed sequence, so the
// marker field is what tells a reader where a paste starts and ends.
TEST(KeyDecoder, MarksTheMarkersOfAPaste) {
    const KeyDecoder decoder(Encoding::utf8);
    EXPECT_EQ(decoder.decode("\x1b[200~", false).marker, DecodedKey::Marker::paste_start);
    // The literal is in two pieces because a hex escape takes in every hex digit that follows:
    // "\x9b201" would be read as one escape, too large for a char. Other literals in these tests
    // are split for the same reason.
    EXPECT_EQ(decoder
                  .decode("\x9b"
                          "201~",
                          false)
                  .marker,
              DecodedKey::Marker::paste_end);
    // A neighbouring number must not count as a marker, or an unrelated sequence would start a
    // paste.
    EXPECT_EQ(decoder.decode("\x1b[202~", false).marker, DecodedKey::Marker::none);
}

TEST(KeyDecoder, EightBitTerminfoStringsAreLoaded) {
    // An entry for a terminal that sends 8-bit controls, with an Up no
    // built-in form knows.
    const KeyDecoder decoder(Encoding::utf8, [](const char* capability) -> std::string {
        // The function is asked by capability name; kcuu1 is terminfo's name for the Up key.
        return std::string(capability) == "kcuu1" ? "\x9b"
                                                    "x"
                                                  : "";
    });
    // The loaded string begins with an 8-bit introducer, so it has to be matched before the
    // general reading of such sequences, which would make it unknown.
    EXPECT_EQ(decode_all(decoder,
                         "\x9b"
                         "x"),
              (std::vector<Out>{ext(Scan::up)}));
    // The same bytes without the entry, to show that the Up above came from terminfo and not from
    // a built-in form.
    EXPECT_EQ(decode_all(KeyDecoder(Encoding::utf8),
                         "\x9b"
                         "x"),
              (std::vector<Out>{kUnknown}));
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
        // The one-byte string: were it taken, typing a capital Q would give F2.
        if (name == "kf2") {
            return "Q";
        }
        return "";
    });
    // Three keys in a row: Esc A matches the loaded string, "\x1b[A" is still known from the
    // built-in forms although terminfo names another Up, and Q stays a character.
    EXPECT_EQ(decode_all(decoder,
                         "\x1b"
                         "A\x1b[A"
                         "Q"),
              (std::vector<Out>{ext(Scan::up), ext(Scan::up), ch('Q')}));
    // Without the entry the same two bytes are Alt-A, so the order of the two lookups decides the
    // result.
    EXPECT_EQ(decode_all(KeyDecoder(Encoding::utf8),
                         "\x1b"
                         "A"),
              (std::vector<Out>{ext(Scan::alt_a)}));
}

// When more bytes may come, a length of zero means "ask again with more", and `pending` says what
// kind of thing is unfinished, so that a reader can choose how long to wait.
TEST(KeyDecoder, WaitsForTheRestOnlyWhileItMayCome) {
    const KeyDecoder decoder(Encoding::utf8);
    using Pending = DecodedKey::Pending;
    // Esc, or Esc with P or ], is `escape`, since it may already be a whole key: Esc, Alt-P or
    // Alt-]. Once a byte has followed the ] or P it is a `string`. A half-read character inside a
    // string, as in "\x1b]0;\xc5", counts as the string, and so does an Esc that may begin its
    // terminator.
    const std::pair<std::string_view, Pending> starts[] = {
        {"\x1b", Pending::escape},
        {"\x1b\x1b", Pending::escape},
        {"\x1bP", Pending::escape},
        {"\x1b]", Pending::escape},
        {"\x1b[", Pending::sequence},
        {"\x1bO", Pending::sequence},
        {"\x1b[6", Pending::sequence},
        {"\x1b[6;", Pending::sequence},
        {"\x1b[1 ", Pending::sequence},
        {"\x1b\x1b[", Pending::sequence},
        {"\x1b[M ", Pending::sequence},
        {"\x1b[[", Pending::sequence},
        {"\x9b", Pending::sequence},
        {"\xc2\x9b"
         "6",
         Pending::sequence},
        {"\x8f", Pending::sequence},
        {"\x1b]11;", Pending::string},
        {"\x1bP1", Pending::string},
        {"\x1b]0;a\x1b", Pending::string},
        {"\x9d"
         "0",
         Pending::string},
        {"\x1b]0;\xc5", Pending::string},
        {"\xe2\x96", Pending::character},
        {"\xc2", Pending::character},
    };
    for (const auto& [start, pending] : starts) {
        // The start is printed with its control bytes escaped; sent raw, they could act on the
        // terminal that shows the failure.
        SCOPED_TRACE(::testing::PrintToString(std::string(start)));
        // Each start is decoded twice. With more to come it must use nothing and name its wait;
        // with nothing to come it must use at least one byte, so that a reader whose wait has run
        // out can always go on.
        const DecodedKey waiting = decoder.decode(start, true);
        EXPECT_EQ(waiting.length, 0u);
        EXPECT_EQ(waiting.pending, pending);
        EXPECT_GT(decoder.decode(start, false).length, 0u);
    }
    // Complete keys need no more.
    EXPECT_EQ(decoder.decode("\x1bx", true).length, 2u);
    // More bytes are announced here, yet the final byte has ended the sequence. Waiting at this
    // point would delay each such key by a whole gap.
    EXPECT_EQ(decoder.decode("\x1b[6~", true).length, 4u);
    EXPECT_EQ(decoder.decode("a", true).length, 1u);
}

// A terminal's bytes arriving one by one, each some milliseconds after the
// one before it, or a read cut short by a signal.
struct Arrival {
    // A signal stands for a read that returns without a byte; its `byte` and `after_ms` are not
    // looked at.
    enum class Kind { byte, signal } kind;
    char byte = 0;
    // Counted from the arrival before it, not from the start of the script.
    int after_ms = 0;
};
// With no pause the byte is there even for a read that waits 0 ms.
Arrival byte(char b) {
    return {.kind = Arrival::Kind::byte, .byte = b};
}
Arrival after(int ms, char b) {
    return {.kind = Arrival::Kind::byte, .byte = b, .after_ms = ms};
}
const Arrival kSignal{Arrival::Kind::signal};

std::vector<Arrival> bytes_of(std::string_view text) {
    std::vector<Arrival> arrivals;
    for (const char c : text) {
        arrivals.push_back(byte(c));
    }
    return arrivals;
}

// `text` with a pause of `gap_ms` before its byte at `split`.
std::vector<Arrival> split_at(std::string_view text, std::size_t split, int gap_ms) {
    std::vector<Arrival> arrivals = bytes_of(text);
    // The split must be less than the text's length, as the index is not checked. With "\x1b[6~"
    // and a split of 2, Esc and [ come at once and the 6 is late.
    arrivals[split].after_ms = gap_ms;
    return arrivals;
}

// A terminal's bytes with time passing on a clock of its own: a read that
// waits as long as the next byte's pause gets it; a shorter one times out,
// and the time it waited is gone from the pause.
class ScriptedTerminal {
  public:
    explicit ScriptedTerminal(std::vector<Arrival> arrivals)
        : arrivals_(arrivals.begin(), arrivals.end()) {}

    KeyReader::Got operator()(int wait_ms) {
        if (arrivals_.empty()) {
            now_ += std::chrono::milliseconds(wait_ms);
            return {.kind = KeyReader::Got::Kind::timeout};
        }
        Arrival& next = arrivals_.front();
        if (next.kind == Arrival::Kind::signal) {
            arrivals_.pop_front();
            return {.kind = KeyReader::Got::Kind::interrupted};
        }
        if (next.after_ms > wait_ms) {
            next.after_ms -= wait_ms;
            now_ += std::chrono::milliseconds(wait_ms);
            return {.kind = KeyReader::Got::Kind::timeout};
        }
        now_ += std::chrono::milliseconds(next.after_ms);
        const char b = next.byte;
        arrivals_.pop_front();
        return {.kind = KeyReader::Got::Kind::byte, .byte = b};
    }

    // A reader of this terminal's keys, on its clock.
    KeyReader reader() {
        return KeyReader(KeyDecoder(Encoding::utf8), [this] { return now_; });
    }

    // A reader's way of reading this terminal.
    KeyReader::ReadByte read() {
        return [this](int wait) { return (*this)(wait); };
    }

  private:
    std::deque<Arrival> arrivals_;
    std::chrono::milliseconds now_{};
};

// The waits of the menu (no use for a lone Esc) and of a field, with the
// program's own figures.
const KeyWaits kMenuWaits{.escape_ms = kSequenceGapMs, .sequence_ms = kSequenceGapMs};
// Just the wait after a bare Esc differs. Once an introducer has followed, a field gives a
// sequence the same time as the menu does.
const KeyWaits kFieldWaits{.escape_ms = kEscapeDelayMs, .sequence_ms = kSequenceGapMs};

// Longer than any pause of a script: the wait for a key's first byte.
constexpr int kFirstByteWaitMs = 60000;

// The keys read until the script is used up, empty keys left out; a paste
// key is shown with its text.
std::vector<Out> read_all(std::vector<Arrival> arrivals, const KeyWaits& waits = kMenuWaits,
                          NearLetters near_letters = NearLetters::refused) {
    ScriptedTerminal terminal(std::move(arrivals));
    KeyReader reader = terminal.reader();
    reader.set_near_letters(near_letters);
    const KeyReader::ReadByte read = terminal.read();
    std::vector<Out> keys;
    for (int reads = 0; reads < 20; ++reads) {
        const DecodedKey decoded = reader.next(kFirstByteWaitMs, waits, read);
        if (!decoded.key.empty() || decoded.refused) {
            keys.push_back({.key = decoded.key + decoded.text, .refused = decoded.refused});
        }
    }
    return keys;
}

Out paste(std::string_view text) {
    return {extended_key(Scan::paste) + std::string(text)};
}

// Each byte comes in a read of its own but without a pause, so the reader has to collect them
// itself and stop at the final byte: the x after keypad Enter is the next key.
TEST(KeyReader, ASequenceSplitOverReadsIsOneKey) {
    EXPECT_EQ(read_all({byte('\x1b'), byte('['), byte('6'), byte('~')}),
              (std::vector<Out>{ext(Scan::page_down)}));
    EXPECT_EQ(read_all({byte('\x1b'), byte('O'), byte('M'), byte('x')}),
              (std::vector<Out>{ch(code::kEnter), ch('x')}));
}

// The bytes must make exactly one key, and one that has a Scan value, since both tests compare
// against ext().
struct SplitCase {
    const char* name;
    std::string bytes;
    Scan key;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class SplitKey : public ::testing::TestWithParam<SplitCase> {};

// A slow link: a pause of just under the gap anywhere in the key leaves it
// one key at the menu, and in a field anywhere after the Esc.
TEST_P(SplitKey, IsOneKeyWhenSplitByLessThanTheGap) {
    const SplitCase& c = GetParam();
    // Starts at 1, as a pause before the first byte is the wait for a key and not a split within
    // it.
    for (std::size_t split = 1; split < c.bytes.size(); ++split) {
        SCOPED_TRACE(split);
        const std::vector<Arrival> arrivals = split_at(c.bytes, split, kSequenceGapMs - 1);
        EXPECT_EQ(read_all(arrivals, kMenuWaits), (std::vector<Out>{ext(c.key)}));
        // At split 1 most of these keys have just their Esc read, and a field waits no longer than
        // its short escape delay for what follows. That case is left to the menu's waits.
        if (split >= 2) {
            EXPECT_EQ(read_all(arrivals, kFieldWaits), (std::vector<Out>{ext(c.key)}));
        }
    }
}

// A pause longer than the gap cuts the key: it is one unknown key whose late
// bytes, coming within a second gap, are its own.
TEST_P(SplitKey, IsOneUnknownKeyWhenItsRestComesLate) {
    const SplitCase& c = GetParam();
    // Starts at 2, because a cut after a bare Esc gives the Esc key and not an unknown sequence.
    for (std::size_t split = 2; split < c.bytes.size(); ++split) {
        SCOPED_TRACE(split);
        // One and a half gaps: the first wait runs out and cuts the key, and the remaining half
        // gap is within the second wait, so the late bytes are still recognised as the cut key's.
        // In "\x1b[6~" split at 2, neither '6' nor '~' turns up as a key.
        EXPECT_EQ(read_all(split_at(c.bytes, split, kSequenceGapMs * 3 / 2)),
                  (std::vector<Out>{kUnknown}));
    }
}

// Each entry goes through both tests above. It needs at least three bytes, or the loop of the late
// test, which starts at 2, would check nothing.
INSTANTIATE_TEST_SUITE_P(SlowLink, SplitKey,
                         ::testing::Values(SplitCase{"page_down", "\x1b[6~", Scan::page_down},
                                           SplitCase{"f12", "\x1b[24~", Scan::f12},
                                           SplitCase{"ctrl_up", "\x1b[1;5A", Scan::ctrl_up},
                                           SplitCase{"ctrl_page_down", "\x1b[6;5~",
                                                     Scan::ctrl_page_down},
                                           SplitCase{"c1_page_down",
                                                     "\x9b"
                                                     "6~",
                                                     Scan::page_down}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyReader, BytesLaterThanBothGapsAreKeysOfTheirOwn) {
    // More than the gap that cuts the sequence and the gap in which late bytes are still claimed,
    // put together, but well below the wait for a key's first byte, so the byte is read as a new
    // key.
    const int well_over = kSequenceGapMs * 2 + 500;
    EXPECT_EQ(read_all(split_at("\x1b[6~", 3, well_over)), (std::vector<Out>{kUnknown, ch('~')}));
    // A late byte that cannot continue the sequence is the next key.
    EXPECT_EQ(read_all(split_at("\x1b[6\r", 3, kSequenceGapMs * 3 / 2)),
              (std::vector<Out>{kUnknown, ch(code::kEnter)}));
}

TEST(KeyReader, EscAloneIsEscOnceItsDelayPasses) {
    // In a field the delay is short: Esc has a meaning there.
    EXPECT_EQ(read_all({byte('\x1b'), after(kEscapeDelayMs + 5, 'x')}, kFieldWaits),
              (std::vector<Out>{kEsc, ch('x')}));
    // Five milliseconds to either side of the delay decide between two keys, Esc and then x, or
    // one, Alt-X.
    EXPECT_EQ(read_all({byte('\x1b'), after(kEscapeDelayMs - 5, 'x')}, kFieldWaits),
              (std::vector<Out>{ext(Scan::alt_x)}));
    // At the menu a lone Esc waits as long as a sequence's bytes.
    EXPECT_EQ(read_all({byte('\x1b'), after(60, '['), byte('6'), byte('~')}),
              (std::vector<Out>{ext(Scan::page_down)}));
    // The menu's longer wait has an end too: past the gap, Esc and x are two keys.
    EXPECT_EQ(read_all({byte('\x1b'), after(kSequenceGapMs + 5, 'x')}),
              (std::vector<Out>{kEsc, ch('x')}));
}

TEST(KeyReader, AnIntroducerWithNothingAfterItIsItsAltKey) {
    // The script ends after the P, so the wait runs out with no string begun, and the two bytes
    // are taken as Alt-P.
    EXPECT_EQ(read_all(bytes_of("\x1bP")), (std::vector<Out>{ext(Scan::alt_p)}));
    // Alt-] has no key string, so it gives an empty key, which read_all leaves out; just the late
    // 6 is seen. It is not taken as the string's first byte.
    EXPECT_EQ(read_all({byte('\x1b'), byte(']'), after(kSequenceGapMs + 5, '6')}),
              (std::vector<Out>{ch('6')}));
}

TEST(KeyReader, AStringIsReadWhileItsBytesKeepComing) {
    // The pause is one millisecond short of the gap, so the 6 is still part of the string; the BEL
    // then closes it and the 4 is a key.
    EXPECT_EQ(read_all({byte('\x1b'), byte(']'), byte('1'), byte('1'), byte(';'),
                        after(kSequenceGapMs - 1, '6'), byte('\x07'), byte('4')}),
              (std::vector<Out>{kUnknown, ch('4')}));
    // One that never ends is one key once its bytes stop.
    EXPECT_EQ(read_all({byte('\x1b'), byte('P'), byte('1'), after(kSequenceGapMs + 5, '6')}),
              (std::vector<Out>{kUnknown, ch('6')}));
}

// `text` as its bytes, then `later` after a pause: keys typed after it.
std::vector<Arrival> then_after(std::string_view text, int pause_ms, std::string_view later) {
    std::vector<Arrival> arrivals = bytes_of(text);
    const std::vector<Arrival> rest = bytes_of(later);
    arrivals.insert(arrivals.end(), rest.begin(), rest.end());
    arrivals[text.size()].after_ms = pause_ms;
    return arrivals;
}

// A paste's characters are decoded as typed ones: letters the code page
// lacks are dropped, or become their near letters where that is set.
TEST(KeyReader, APastesLettersFollowTheNearLetterSetting) {
    const std::vector<Arrival> lodz = bytes_of(
        "\x1b[200~\xc5\x81\xc3\xb3"
        "d\xc5\xba\x1b[201~");
    EXPECT_EQ(read_all(lodz, kMenuWaits, NearLetters::refused), (std::vector<Out>{paste("\xa2"
                                                                                        "d")}));
    EXPECT_EQ(read_all(lodz, kMenuWaits, NearLetters::typed), (std::vector<Out>{paste("L\xa2"
                                                                                      "dz")}));
}

TEST(KeyReader, APasteIsOneKeyWithItsText) {
    EXPECT_EQ(read_all(then_after("\x1b[200~hi 6\x1b[201~", 1, "5")),
              (std::vector<Out>{paste("hi 6"), ch('5')}));
    // Line ends and control bytes dropped, Tab kept; characters as typed.
    EXPECT_EQ(read_all(bytes_of("\x1b[200~Pasted\nPASTED\r\n6\ta\x7f\x03\xc3\xa9\x1b[201~")),
              (std::vector<Out>{paste("PastedPASTED6\ta\x82")}));
    // Sequences inside it are not keys either.
    EXPECT_EQ(read_all(bytes_of("\x1b[200~a\x1b[6~\x1bOPb\x1b[201~")),
              (std::vector<Out>{paste("ab")}));
    EXPECT_EQ(read_all(bytes_of("\x1b[200~\x1b[201~")), (std::vector<Out>{paste("")}));
}

// The paste ends at the end marker after which the input is quiet; markers
// with more bytes waiting right behind them are the pasted text's own.
struct PasteCase {
    const char* name;
    std::vector<Arrival> arrivals;
    std::vector<Out> keys;
};

void PrintTo(const PasteCase& c, std::ostream* os) {
    *os << c.name;
}

class PasteEnd : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteEnd, IsTheQuietEndMarker) {
    EXPECT_EQ(read_all(GetParam().arrivals), GetParam().keys);
    EXPECT_EQ(read_all(GetParam().arrivals, kFieldWaits), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Markers, PasteEnd,
    ::testing::Values(
        PasteCase{"false_end_marker",
                  then_after("\x1b[200~x\x1b[201~ 4\x1b[201~", 5, "4"),
                  {paste("x 4"), ch('4')}},
        PasteCase{"nested_markers",
                  then_after("\x1b[200~a\x1b[200~5\x1b[201~6\x1b[201~", 5, "4"),
                  {paste("a56"), ch('4')}},
        PasteCase{
            "pause_of_1200_ms", then_after("\x1b[200~a ", 1200, "4\x1b[201~"), {paste("a 4")}},
        PasteCase{"pause_just_short_of_the_silence",
                  then_after("\x1b[200~a", kPasteSilenceMs - 1, " 4\x1b[201~"),
                  {paste("a 4")}},
        // A lost end marker: the long silence ends it as the text it has.
        PasteCase{"silence_ends_it",
                  then_after("\x1b[200~a", kPasteSilenceMs + 1, "4"),
                  {paste("a"), ch('4')}},
        // The limit that remains: a false end marker at the very end of
        // what has arrived, its rest coming later, ends the paste there.
        PasteCase{"false_end_marker_at_the_end_of_a_read",
                  then_after("\x1b[200~x\x1b[201~", 5, " 4"),
                  {paste("x"), ch(' '), ch('4')}},
        // Typed right behind the paste, with no pause, a key is the text's.
        PasteCase{"key_right_behind_it", bytes_of("\x1b[200~ab\x1b[201~4"), {paste("ab4")}},
        // An Esc typed just before a paste, or pasted just before its end
        // marker, is an Esc of its own and leaves the marker a marker.
        PasteCase{"esc_just_before_the_start_marker",
                  then_after("\x1b", 30, "\x1b[200~ 6 4\x1b[201~"),
                  {kEsc, paste(" 6 4")}},
        PasteCase{"esc_with_the_start_marker",
                  bytes_of("\x1b\x1b[200~ 6 4\x1b[201~"),
                  {kEsc, paste(" 6 4")}},
        PasteCase{"esc_just_before_the_end_marker",
                  then_after("\x1b[200~ab\x1b\x1b[201~", 5, "4"),
                  {paste("ab"), ch('4')}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyReader, APasteIsBoundedInTextAndTime) {
    const std::string long_text(300, 'x');
    EXPECT_EQ(read_all(bytes_of("\x1b[200~" + long_text + "\x1b[201~")),
              (std::vector<Out>{paste(std::string(kPastedTextLimit, 'x'))}));
    // A long paste with a false end marker and commands inside is one key
    // with the first of its text.
    const std::string big(100000, 'y');
    EXPECT_EQ(read_all(then_after("\x1b[200~" + big + "\x1b[201~5 4" + big + "\x1b[201~", 5, "4")),
              (std::vector<Out>{paste(std::string(kPastedTextLimit, 'y')), ch('4')}));
    // A signal in the middle leaves it whole.
    EXPECT_EQ(read_all({byte('\x1b'), byte('['), byte('2'), byte('0'), byte('0'), byte('~'),
                        byte('a'), kSignal, byte('b'), byte('\x1b'), byte('['), byte('2'),
                        byte('0'), byte('1'), byte('~')}),
              (std::vector<Out>{paste("ab")}));
}

// While a paste is open and quiet, the reader gives no key, and the paste
// goes on at the next call.
TEST(KeyReader, AnOpenPasteGivesNoKeyWhileItPauses) {
    ScriptedTerminal terminal(then_after("\x1b[200~a", 1200, "b\x1b[201~"));
    KeyReader reader = terminal.reader();
    const KeyReader::ReadByte read = terminal.read();
    EXPECT_EQ(reader.next(100, kMenuWaits, read).key, Key());
    const DecodedKey pasted = reader.next(5000, kMenuWaits, read);
    EXPECT_EQ(pasted.key, extended_key(Scan::paste));
    EXPECT_EQ(pasted.text, "ab");
}

// In a field a lone Esc acts after 25 ms; the rest of a key cut after it,
// coming whole within the key wait, is dropped and never typed.
struct TailCase {
    const char* name;
    std::string tail;
    std::vector<Out> after_esc;  // the keys after Esc when the tail is dropped
};

void PrintTo(const TailCase& c, std::ostream* os) {
    *os << c.name;
}

class CutKeyTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(CutKeyTail, IsDroppedWhenItComesWholeWithinTheWait) {
    const TailCase& c = GetParam();
    for (const int pause : {30, 900}) {
        SCOPED_TRACE(pause);
        std::vector<Out> keys = {kEsc};
        keys.insert(keys.end(), c.after_esc.begin(), c.after_esc.end());
        keys.push_back(ch('z'));
        std::vector<Arrival> arrivals = then_after("\x1b", pause, c.tail);
        arrivals.push_back(after(5, 'z'));
        EXPECT_EQ(read_all(arrivals, kFieldWaits), keys);
    }
}

// After the key wait the bytes are typed keys again (the limit that
// remains), and so are those typed one by one.
TEST_P(CutKeyTail, IsTypedWhenLateOrTypedKeyByKey) {
    const TailCase& c = GetParam();
    std::vector<Arrival> key_by_key = {byte('\x1b')};
    for (const char b : c.tail) {
        key_by_key.push_back(after(kEscapeDelayMs + 50, b));
    }
    const std::vector<Out> late =
        read_all(then_after("\x1b", kSequenceGapMs + 5, c.tail), kFieldWaits);
    ASSERT_GE(late.size(), 2u);
    EXPECT_EQ(late[0], kEsc);
    EXPECT_EQ(late[1], ch(c.tail[0]));
    const std::vector<Out> slow = read_all(key_by_key, kFieldWaits);
    ASSERT_GE(slow.size(), 2u);
    EXPECT_EQ(slow[1], ch(c.tail[0]));
}

INSTANTIATE_TEST_SUITE_P(
    Field, CutKeyTail,
    ::testing::Values(TailCase{"left", "[D", {}}, TailCase{"page_down", "[6~", {}},
                      TailCase{"x10_mouse", "[M 44", {}}, TailCase{"ss3_unknown", "Ou", {}},
                      TailCase{"dcs_reply", "P1$r0;1m\x1b\\", {}},
                      TailCase{"osc_reply_by_bel", "]11;rgb:0/0/0\x07", {}},
                      TailCase{"long_osc_reply", "]0;" + std::string(100, '6') + "\x07", {}},
                      // A dropped paste start still opens the paste.
                      TailCase{"paste", "[200~a 4\x1b[201~", {paste("a 4")}}),
    [](const auto& info) { return std::string(info.param.name); });

// What a tail is not: Alt keys and a lone '[' stay typed, and at the menu a
// key cut after its Esc within the wait is one key.
TEST(KeyReader, OnlyACutKeysTailIsDropped) {
    EXPECT_EQ(read_all(then_after("\x1b", 30, "ab"), kFieldWaits),
              (std::vector<Out>{kEsc, ch('a'), ch('b')}));
    EXPECT_EQ(read_all(then_after("\x1b", 30, "["), kFieldWaits),
              (std::vector<Out>{kEsc, ch('[')}));
    EXPECT_EQ(read_all(then_after("\x1b", 900, "[6~"), kMenuWaits),
              (std::vector<Out>{ext(Scan::page_down)}));
    // Only right after the Esc: a key between them keeps the rest typed.
    EXPECT_EQ(read_all(then_after("\x1b", 30, "a[D"), kFieldWaits),
              (std::vector<Out>{kEsc, ch('a'), ch('['), ch('D')}));
}

TEST(KeyReader, APasteKeyAccountsForAllItsBytes) {
    const std::string bytes = "\x1b[200~" + std::string(500, '6') + "\r\x1b[201~";
    ScriptedTerminal terminal(bytes_of(bytes));
    KeyReader reader = terminal.reader();
    const KeyReader::ReadByte read = terminal.read();
    EXPECT_EQ(reader.next(0, kMenuWaits, read).length, bytes.size());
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
    ScriptedTerminal terminal(arrivals);
    KeyReader reader = terminal.reader();
    const KeyReader::ReadByte read = terminal.read();
    EXPECT_EQ(reader.next(0, kMenuWaits, read).length, 2u + 5000u + 1u);
}

// A long string of UTF-8 text holding 9c bytes inside its characters: the
// bytes dropped to keep it short never leave a lone 9c to end it early.
TEST(KeyReader, AVeryLongStringKeepsItsCharactersWhole) {
    std::string osc = "\x1b]0;";
    for (int n = 0; n < 200; ++n) {
        // Five bytes a turn, two of them 9c, so the string grows by 1000 bytes and a cut at a
        // wrong place is likely to leave a 9c without its lead byte. Alone, that byte is a string
        // terminator, and the rest of the text would come out as keys.
        osc += "\xc5\x9c\xe2\x9c\x93";  // U+015C and U+2713
    }
    EXPECT_EQ(read_all(bytes_of(osc + "\x07" + "6")), (std::vector<Out>{kUnknown, ch('6')}));
}

TEST(KeyReader, ASignalKeepsTheBytesReadSoFar) {
    // The interrupted read gives an empty key, which read_all leaves out, and the next call goes
    // on from the Esc and [ the reader has kept.
    EXPECT_EQ(read_all({byte('\x1b'), byte('['), kSignal, byte('6'), byte('~')}),
              (std::vector<Out>{ext(Scan::page_down)}));
}

TEST(KeyReader, DiscardDropsAHalfReadKey) {
    ScriptedTerminal first({byte('\x1b'), byte('['), kSignal});
    KeyReader reader = first.reader();
    const KeyReader::ReadByte read_first = first.read();
    EXPECT_EQ(reader.next(0, kMenuWaits, read_first).key, Key());
    reader.discard();
    ScriptedTerminal second({byte('6'), byte('~')});
    const KeyReader::ReadByte read_second = second.read();
    EXPECT_EQ(reader.next(0, kMenuWaits, read_second).key, ordinary_key('6'));
}

}  // namespace
}  // namespace quorvel::console
