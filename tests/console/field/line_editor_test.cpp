// Tests of the line editor as a state machine: key sequences are fed in and
// the resulting line, cursor, insert mode, beeps and result of the last key
// are compared with the values worked out from the key rules. A seeded run of
// arbitrary keys checks that the line and cursor always stay in bounds.
#include "console/field/line_editor.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "console/keys/keys.hpp"

namespace quorvel::console {
namespace {

using Keys = std::vector<Key>;
using Result = LineEditor::Result;

// One key for each byte, so bytes above 127 can be typed as well. The text must not stand for
// extended keys; those come from ext.
Keys typed(const std::string& text) {
    Keys keys;
    for (const char c : text) {
        keys.push_back(ordinary_key(c));
    }
    return keys;
}

// The parentheses select the vector's count-and-value constructor: ext(Scan::left, 3) is three
// presses of Left. The count must not be negative, since the cast would turn it into a huge size.
Keys ext(Scan scan, int times = 1) {
    return Keys(static_cast<std::size_t>(times), extended_key(scan));
}

// Takes the capital letter: A gives byte 1 and Z gives byte 26, as the written control letters
// below show.
Keys ctrl(char letter, int times = 1) {
    return Keys(static_cast<std::size_t>(times), ordinary_key(code::ctrl(letter)));
}

Keys key(char c) {
    return {ordinary_key(c)};
}

// Joins the parts in order. The parts are copied, so a named sequence such as line in the word
// tests can be used in many cases.
Keys seq(std::initializer_list<Keys> parts) {
    Keys all;
    for (const Keys& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The editor's mode after the keys.
enum class Mode { overwrite, insert };

// One row of a table: the keys to press and the full state expected after the last of them.
struct EditCase {
    std::string name;
    Keys keys;
    std::string text;
    std::size_t cursor;
    Mode mode;
    // The total over the whole key sequence, not the beeps of the last key.
    int beeps;
    Result result;  // of the last key
};

void run_cases(const std::vector<EditCase>& cases) {
    for (const auto& c : cases) {
        // A new editor for every case, so no text, mode or beep count carries over from the case
        // before.
        LineEditor editor;
        // A case without keys keeps this value, which lets the table also check the state of an
        // untouched editor.
        Result result = Result::editing;
        for (const Key& k : c.keys) {
            // Only the last result is kept. A key that ends the line does not stop the loop, so an
            // ending key has to come last in its case.
            result = editor.handle(k);
        }
        // These are EXPECT checks, so a failing case names itself and the remaining cases still
        // run.
        EXPECT_EQ(editor.text(), c.text) << c.name;
        EXPECT_EQ(editor.cursor(), c.cursor) << c.name;
        EXPECT_EQ(editor.insert_mode(), c.mode == Mode::insert) << c.name;
        EXPECT_EQ(editor.take_beeps(), c.beeps) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
}

// A line at its limit, which the expected cursors below take to be 255.
const std::string kFull(LineEditor::kMaxLength, 'a');

// Overwriting replaces while there is text under the cursor and appends after it: ab, Left, then
// XYZ puts X over b and adds YZ, giving aXYZ with the cursor at 4. Inserting pushes the rest
// along: abcd, Left twice, Ctrl-R and Z gives abZcd with the cursor at 3. The eleven control
// letters in the table have no editing function and enter the line as bytes.
TEST(LineEditor, WritingInOverwriteAndInsertMode) {
    run_cases({
        {"starts empty in overwrite mode", {}, "", 0, Mode::overwrite, 0, Result::editing},
        {"typing appends", typed("abc"), "abc", 3, Mode::overwrite, 0, Result::editing},
        {"overwrite replaces", seq({typed("abcd"), ext(Scan::home), typed("XY")}), "XYcd", 2,
         Mode::overwrite, 0, Result::editing},
        {"overwrite past the end appends", seq({typed("ab"), ext(Scan::left), typed("XYZ")}),
         "aXYZ", 4, Mode::overwrite, 0, Result::editing},
        {"Ins then typing inserts",
         seq({typed("abcd"), ext(Scan::home), ext(Scan::insert), typed("XY")}), "XYabcd", 2,
         Mode::insert, 0, Result::editing},
        {"Ctrl-R inserts in the middle",
         seq({typed("abcd"), ext(Scan::left, 2), ctrl('R'), typed("Z")}), "abZcd", 3, Mode::insert,
         0, Result::editing},
        {"Ins twice is overwrite again",
         seq({typed("ab"), ext(Scan::home), ext(Scan::insert, 2), typed("X")}), "Xb", 1,
         Mode::overwrite, 0, Result::editing},
        {"Ctrl letters that are written",
         seq({ctrl('A'), ctrl('D'), ctrl('O'), ctrl('P'), ctrl('Q'), ctrl('S'), ctrl('V'),
              ctrl('W'), ctrl('X'), ctrl('Y'), ctrl('Z')}),
         "\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A", 11, Mode::overwrite, 0, Result::editing},
        {"bytes 127 and above are written", typed("\x7F\x80\xE9\xFF"), "\x7F\x80\xE9\xFF", 4,
         Mode::overwrite, 0, Result::editing},
    });
}

// The limit is on length, not on typing: at 255 characters an insert is refused even at the start
// of the line, while overwriting still works because the length stays the same. Each refused key
// beeps once. Right at the end would add a blank, so it is refused too. Tab from 250 aims at 256:
// five blanks fit and the sixth causes the beep.
TEST(LineEditor, LineLimit) {
    run_cases({
        {"a full line refuses one more", seq({typed(kFull), typed("bc")}), kFull, 255,
         Mode::overwrite, 2, Result::editing},
        {"a full line refuses an insert",
         seq({typed(kFull), ext(Scan::home), ext(Scan::insert), typed("b")}), kFull, 0,
         Mode::insert, 1, Result::editing},
        {"a full line still takes overwriting", seq({typed(kFull), ext(Scan::home), typed("b")}),
         "b" + kFull.substr(1), 1, Mode::overwrite, 0, Result::editing},
        {"Right at the end of a full line", seq({typed(kFull), ext(Scan::right)}), kFull, 255,
         Mode::overwrite, 1, Result::editing},
        {"Tab stops at a full line", seq({typed(std::string(250, 'a')), key(code::kTab)}),
         std::string(250, 'a') + "     ", 255, Mode::overwrite, 1, Result::editing},
    });
}

// A paste typed into the line, after the keys.
struct PasteCase {
    std::string name;
    Keys keys;
    // The raw text, control bytes included; the editor does the filtering.
    std::string pasted;
    // The whole line after both the keys and the paste.
    std::string text;
    std::size_t cursor;
    int beeps;
};

// Carriage return, line feed, Esc and Ctrl-C inside a paste are dropped instead of acting as keys,
// so pasted text cannot accept, erase or break the line. Tab still acts: after ab it fills to
// column 8, and c leaves the cursor at 9. At 253 characters only b and c of bcde fit; d and e
// together beep once, whereas two refused typed keys beep twice.
TEST(LineEditor, PastedTextIsTypedAsItsKeysWouldBe) {
    const std::vector<PasteCase> cases = {
        {"appended", typed("ab"), "cd", "abcd", 4, 0},
        {"control bytes dropped, Tab kept", {}, "a\r\nb\x1b\x03\tc", "ab      c", 9, 0},
        {"over the text in overwrite mode", seq({typed("abcd"), ext(Scan::home)}), "XY", "XYcd", 2,
         0},
        {"into the text in insert mode", seq({typed("abcd"), ext(Scan::home), ext(Scan::insert)}),
         "XY", "XYabcd", 2, 0},
        {"what does not fit is dropped with one beep", typed(std::string(253, 'a')), "bcde",
         std::string(253, 'a') + "bc", 255, 1},
    };
    for (const auto& c : cases) {
        LineEditor editor;
        for (const Key& k : c.keys) {
            editor.handle(k);
        }
        // The paste comes after the keys because it depends on the cursor and the mode they leave
        // behind.
        editor.paste(c.pasted);
        EXPECT_EQ(editor.text(), c.text) << c.name;
        EXPECT_EQ(editor.cursor(), c.cursor) << c.name;
        EXPECT_EQ(editor.take_beeps(), c.beeps) << c.name;
    }
}

// Backspace and Del keep insert mode, while Esc and Ctrl-E end it. Backspace at column 0 has
// nothing to its left and deletes under the cursor instead, so abc becomes bc. Deleting where
// there is nothing to delete is silent. Ctrl-End keeps what lies before the cursor: abcdef with
// the cursor at 3 becomes abc.
TEST(LineEditor, Deleting) {
    run_cases({
        {"Backspace at the end", seq({typed("abc"), key(code::kBackspace)}), "ab", 2,
         Mode::overwrite, 0, Result::editing},
        {"Backspace in the middle", seq({typed("abc"), ext(Scan::left), key(code::kBackspace)}),
         "ac", 1, Mode::overwrite, 0, Result::editing},
        {"Backspace at the start deletes under the cursor",
         seq({typed("abc"), ext(Scan::home), key(code::kBackspace)}), "bc", 0, Mode::overwrite, 0,
         Result::editing},
        {"Backspace on an empty line", key(code::kBackspace), "", 0, Mode::overwrite, 0,
         Result::editing},
        {"Backspace keeps insert mode",
         seq({typed("abc"), ext(Scan::insert), key(code::kBackspace)}), "ab", 2, Mode::insert, 0,
         Result::editing},
        {"Del under the cursor", seq({typed("abc"), ext(Scan::home), ext(Scan::del)}), "bc", 0,
         Mode::overwrite, 0, Result::editing},
        {"Del at the end", seq({typed("abc"), ext(Scan::del)}), "abc", 3, Mode::overwrite, 0,
         Result::editing},
        {"Del keeps insert mode",
         seq({typed("abc"), ext(Scan::left), ext(Scan::insert), ext(Scan::del)}), "ab", 2,
         Mode::insert, 0, Result::editing},
        {"Esc erases the line",
         seq({typed("abc"), ext(Scan::left), ext(Scan::insert), key(code::kEsc)}), "", 0,
         Mode::overwrite, 0, Result::editing},
        {"Ctrl-U erases the line", seq({typed("abc"), ctrl('U')}), "", 0, Mode::overwrite, 0,
         Result::editing},
        {"Ctrl-End deletes to the end",
         seq({typed("abcdef"), ext(Scan::left, 3), ext(Scan::ctrl_end)}), "abc", 3, Mode::overwrite,
         0, Result::editing},
        {"Ctrl-E deletes to the end and ends insert mode",
         seq({typed("abcdef"), ext(Scan::home), ext(Scan::insert), ctrl('E')}), "", 0,
         Mode::overwrite, 0, Result::editing},
    });
}

// Cursor keys end insert mode, even Right and Home. Right is the one move here that can change the
// text: at the end of the line it appends a blank, so two presses on an empty line leave two
// blanks and the cursor at 2. Left at the start stays put without a beep.
TEST(LineEditor, CursorMoves) {
    run_cases({
        {"Left at the start", ext(Scan::left), "", 0, Mode::overwrite, 0, Result::editing},
        {"Left ends insert mode", seq({typed("ab"), ext(Scan::insert), ext(Scan::left)}), "ab", 1,
         Mode::overwrite, 0, Result::editing},
        {"Right inside the line",
         seq({typed("abc"), ext(Scan::home), ext(Scan::insert), ext(Scan::right)}), "abc", 1,
         Mode::overwrite, 0, Result::editing},
        {"Right at the end appends a blank", seq({typed("ab"), ext(Scan::right)}), "ab ", 3,
         Mode::overwrite, 0, Result::editing},
        {"Right on an empty line", ext(Scan::right, 2), "  ", 2, Mode::overwrite, 0,
         Result::editing},
        {"Home and End", seq({typed("abc"), ext(Scan::home), ext(Scan::right), ext(Scan::end)}),
         "abc", 3, Mode::overwrite, 0, Result::editing},
        {"Ctrl-K goes home", seq({typed("abc"), ext(Scan::insert), ctrl('K')}), "abc", 0,
         Mode::overwrite, 0, Result::editing},
        {"Ctrl-N goes to the end",
         seq({typed("abc"), ext(Scan::home), ext(Scan::insert), ctrl('N')}), "abc", 3,
         Mode::overwrite, 0, Result::editing},
        {"Ctrl-J ends insert mode and nothing else",
         seq({typed("abc"), ext(Scan::left), ext(Scan::insert), ctrl('J')}), "abc", 2,
         Mode::overwrite, 0, Result::editing},
    });
}

// Positions in "ab, cd.ef  12": words start at 0, 4, 7 and 11; the line ends
// at 13.
TEST(LineEditor, WordMoves) {
    // Typing leaves the cursor at 13, behind the last character, which is where the cases begin
    // unless Home follows.
    const Keys line = typed("ab, cd.ef  12");
    // Word moves never change the line, so the cases on this line expect the same text.
    const std::string text = "ab, cd.ef  12";
    // Comma, blank, point and bytes above 127 separate words. Ctrl-Left from inside a word goes to
    // that word's own start: from 5 to 4. From the blank at 10 it goes back to 7. Ctrl-Right from
    // the last word stays at 11 and does not run on to the end at 13. In the case with byte E9,
    // the letters c and d are written as escapes because a hex escape would otherwise swallow them
    // as further digits.
    run_cases({
        {"Ctrl-Left from the end", seq({line, ext(Scan::ctrl_left)}), text, 11, Mode::overwrite, 0,
         Result::editing},
        {"Ctrl-Left across the point", seq({line, ext(Scan::ctrl_left, 2)}), text, 7,
         Mode::overwrite, 0, Result::editing},
        {"Ctrl-B across comma and blank", seq({line, ctrl('B', 3)}), text, 4, Mode::overwrite, 0,
         Result::editing},
        {"Ctrl-Left to the first word", seq({line, ext(Scan::ctrl_left, 4)}), text, 0,
         Mode::overwrite, 0, Result::editing},
        {"Ctrl-Left with no word before", seq({line, ext(Scan::ctrl_left, 5)}), text, 0,
         Mode::overwrite, 0, Result::editing},
        {"Ctrl-Left from inside a word",
         seq({line, ext(Scan::home), ext(Scan::right, 5), ext(Scan::ctrl_left)}), text, 4,
         Mode::overwrite, 0, Result::editing},
        {"Ctrl-Left from a blank after a word",
         seq({line, ext(Scan::left, 3), ext(Scan::ctrl_left)}), text, 7, Mode::overwrite, 0,
         Result::editing},
        {"Ctrl-Right from the start", seq({line, ext(Scan::home), ext(Scan::ctrl_right)}), text, 4,
         Mode::overwrite, 0, Result::editing},
        {"Ctrl-F across the point", seq({line, ext(Scan::home), ctrl('F', 2)}), text, 7,
         Mode::overwrite, 0, Result::editing},
        {"Ctrl-Right to the last word", seq({line, ext(Scan::home), ext(Scan::ctrl_right, 3)}),
         text, 11, Mode::overwrite, 0, Result::editing},
        {"Ctrl-Right with no word after", seq({line, ext(Scan::home), ext(Scan::ctrl_right, 4)}),
         text, 11, Mode::overwrite, 0, Result::editing},
        {"Ctrl-Right from inside a word",
         seq({line, ext(Scan::home), ext(Scan::right), ext(Scan::ctrl_right)}), text, 4,
         Mode::overwrite, 0, Result::editing},
        {"bytes above 127 separate words", seq({typed("ab\xE9\x63\x64"), ext(Scan::ctrl_left)}),
         "ab\xE9\x63\x64", 3, Mode::overwrite, 0, Result::editing},
        {"word keys end insert mode", seq({line, ext(Scan::insert), ext(Scan::ctrl_left)}), text,
         11, Mode::overwrite, 0, Result::editing},
    });
}

// Tab stops lie every eight characters, counted from the start of the line, and a cursor already
// on a stop goes on to the next: 3 to 8, but 8 to 16. The blanks follow the mode. Overwriting from
// 1 blanks out seven characters and leaves ij, while inserting after x pushes abc along to 8.
TEST(LineEditor, Tab) {
    run_cases({
        {"Tab on an empty line", key(code::kTab), "        ", 8, Mode::overwrite, 0,
         Result::editing},
        {"Tab after three characters", seq({typed("abc"), key(code::kTab)}), "abc     ", 8,
         Mode::overwrite, 0, Result::editing},
        {"Tab from a tab stop", seq({typed("abcdefgh"), key(code::kTab)}), "abcdefgh        ", 16,
         Mode::overwrite, 0, Result::editing},
        {"Tab overwrites",
         seq({typed("abcdefghij"), ext(Scan::home), ext(Scan::right), key(code::kTab)}),
         "a       ij", 8, Mode::overwrite, 0, Result::editing},
        {"Tab inserts in insert mode",
         seq({typed("abc"), ext(Scan::home), ext(Scan::insert), typed("x"), key(code::kTab)}),
         "x       abc", 8, Mode::insert, 0, Result::editing},
    });
}

// Enter leaves the cursor where it is but ends insert mode. The breaking keys keep the text and
// move the cursor to its end, which the console relies on to write *Break* after the text.
TEST(LineEditor, EndingKeys) {
    run_cases({
        {"Enter accepts wherever the cursor is",
         seq({typed("ab"), ext(Scan::left), ext(Scan::insert), key(code::kEnter)}), "ab", 1,
         Mode::overwrite, 0, Result::accepted},
        {"Enter on an empty line", key(code::kEnter), "", 0, Mode::overwrite, 0, Result::accepted},
        {"Ctrl-C breaks, cursor to the end", seq({typed("ab"), ext(Scan::home), key(code::kCtrlC)}),
         "ab", 2, Mode::overwrite, 0, Result::broke},
        {"Ctrl-Break breaks", seq({typed("ab"), ext(Scan::ctrl_break)}), "ab", 2, Mode::overwrite,
         0, Result::broke},
    });
}

// Function keys are ignored silently, while the other unused keys beep once each, eleven in the
// second case; neither kind ends insert mode. An empty key is no error and makes no sound, but a
// key of an unexpected shape beeps. The length 3 is given for the last key because its leading
// zero byte would otherwise end the string at once.
TEST(LineEditor, IgnoredAndUnusedKeys) {
    run_cases({
        {"F1 to F12 are ignored",
         seq({typed("ab"), ext(Scan::insert), ext(Scan::f1), ext(Scan::f10), ext(Scan::f11),
              ext(Scan::f12)}),
         "ab", 2, Mode::insert, 0, Result::editing},
        {"unused keys beep and keep the mode",
         seq({typed("ab"), ext(Scan::insert), ext(Scan::up), ext(Scan::down), ext(Scan::page_up),
              ext(Scan::page_down), ext(Scan::alt_x), ext(Scan::alt_1), ext(Scan::shift_tab),
              ext(Scan::ctrl_home), ctrl('G'), ctrl('L'), ctrl('T')}),
         "ab", 2, Mode::insert, 11, Result::editing},
        {"control codes without a use beep",
         seq({key(code::kNul), key(code::kCursorRight), key(code::kCursorDown)}), "", 0,
         Mode::overwrite, 3, Result::editing},
        {"an empty key does nothing", {Key{}}, "", 0, Mode::overwrite, 0, Result::editing},
        {"a malformed key beeps",
         {Key{"ab"}, Key{"\0ab", 3}},
         "",
         0,
         Mode::overwrite,
         2,
         Result::editing},
    });
}

TEST(LineEditor, TakeBeepsResetsTheCount) {
    LineEditor editor;
    editor.handle(extended_key(Scan::up));
    editor.handle(extended_key(Scan::down));
    // Taking the count also clears it, so beeps are reported once only.
    EXPECT_EQ(editor.take_beeps(), 2);
    EXPECT_EQ(editor.take_beeps(), 0);
}

// Arbitrary keys, with writing keys weighted up so that the line often
// reaches its limit: the line stays within 255 characters and the cursor
// within the line.
TEST(LineEditor, StaysInBoundsUnderArbitraryKeys) {
    // The fixed seed makes a run repeatable, so a reported step can be reached again.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> kind(0, 9);
    // One editor lives through the whole run, so each key meets whatever state the earlier ones
    // left.
    LineEditor editor;
    for (int step = 0; step < 200000; ++step) {
        Key k;
        // Of ten equally likely values, two give extended keys, one a control byte, one a pair of
        // bytes and the other six a single byte.
        switch (kind(random)) {
            case 0:
            case 1:
                // Any byte is used as a scan code, including values that Scan does not name.
                k = extended_key(static_cast<Scan>(byte(random)));
                break;
            case 2:
                // Bytes 0 to 31 include Enter and Ctrl-C. The result is not looked at, so the
                // editor must also keep its bounds when keys follow an ending key.
                k = Key(1, static_cast<char>(byte(random) % 32));
                break;
            case 3:
                // Braces make a key of these two bytes; parentheses would read the first as a
                // count.
                k = Key{static_cast<char>(byte(random)), static_cast<char>(byte(random))};
                break;
            default:
                k = ordinary_key(static_cast<char>(byte(random)));
                break;
        }
        editor.handle(k);
        // ASSERT ends the run at the first violation, since later steps would only repeat the
        // damage.
        ASSERT_LE(editor.text().size(), LineEditor::kMaxLength) << "step " << step;
        // The cursor may equal the size: that is the place behind the last character.
        ASSERT_LE(editor.cursor(), editor.text().size()) << "step " << step;
        ASSERT_GE(editor.take_beeps(), 0);
    }
}

}  // namespace
}  // namespace quorvel::console
