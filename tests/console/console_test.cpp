// The console over scripted keys: field input with its editor and its
// redirected-line form, "Redo from start", break, and the final report.
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "support/ending.hpp"
#include "support/fake_devices.hpp"
#include "support/text.hpp"

namespace quorvel::console {
namespace {

using testing::RecordingDisplay;
using testing::ScriptedKeys;
using testing::StringOutput;
using testing::trimmed;

// Rows go through trimmed, so expectations can leave out the blanks that pad a row to the screen's
// full width.
std::vector<std::string> rows(const Screen& screen, int first, int count) {
    std::vector<std::string> out;
    for (int r = first; r < first + count; ++r)
        out.push_back(trimmed(screen.row_text(r)));
    return out;
}

const Key kEnterKey(1, code::kEnter);
const Key kCtrlCKey(1, code::kCtrlC);

// The order of the members matters: console is built from keys and display, so both must be
// declared before it. Destruction runs in reverse, so they also outlive it.
struct Fixture {
    ScriptedKeys keys;
    RecordingDisplay display;
    // This is the terminal setup, with a display and no output sink. The redirected tests pass a
    // null display and, where they check the text, a StringOutput.
    Console console{{keys, &display, nullptr}};
};

TEST(ConsoleFieldInput, EditsAndFitsTheAnswer) {
    Fixture f;
    f.keys.add_text("ab");
    f.keys.add(kEnterKey);
    // Two characters typed into a field five wide come back with three blanks added.
    EXPECT_EQ(f.console.input_field("Name :", 5), "ab   ");
    EXPECT_EQ(rows(f.console.screen(), 0, 2), (std::vector<std::string>{"Name :ab", ""}));
    EXPECT_EQ(f.console.screen().cursor_row(), 1);
    EXPECT_EQ(f.console.screen().cursor_column(), 0);
}

TEST(ConsoleFieldInput, CommaAsksAgainWithRedoFromStart) {
    Fixture f;
    f.keys.add_text("a,b");
    f.keys.add(kEnterKey);
    f.keys.add_text("\"x,y\"");
    f.keys.add(kEnterKey);
    // The comma in a,b stands outside quotes, so that line is refused. The quoted second line
    // keeps its comma, loses its quotes and is exactly three characters wide.
    EXPECT_EQ(f.console.input_field("Name :", 3), "x,y");
    EXPECT_EQ(rows(f.console.screen(), 0, 5),
              (std::vector<std::string>{"Name :a,b", "", "Redo from start", "Name :\"x,y\"", ""}));
}

// Esc on an empty field: erased as ever, or the command left where the
// console is told so; on typed text Esc always erases and the field goes on.
TEST(ConsoleFieldInput, EscInAnEmptyFieldLeavesWhereSetSo) {
    const Key esc(1, code::kEsc);
    struct Case {
        const char* label;
        EmptyFieldEscape escape;
        std::vector<Key> keys;
        std::optional<std::string> answer;  // nothing: the command is left
    };
    const std::vector<Case> cases = {
        {"erases", EmptyFieldEscape::erases, {esc, "a", "b", kEnterKey}, "ab  "},
        {"leaves", EmptyFieldEscape::leaves_command, {esc, "a"}, std::nullopt},
        {"erasesTypedText",
         EmptyFieldEscape::leaves_command,
         {"a", "b", esc, "c", kEnterKey},
         "c   "},
        {"leavesOnceErased", EmptyFieldEscape::leaves_command, {"a", esc, esc, "c"}, std::nullopt},
        {"leavesAfterRedo",
         EmptyFieldEscape::leaves_command,
         {"a", ",", kEnterKey, esc},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        for (const Key& key : c.keys)
            f.keys.add(key);
        f.console.set_empty_field_escape(c.escape);
        if (c.answer) {
            EXPECT_EQ(f.console.input_field("Name :", 4), *c.answer);
        } else {
            EXPECT_THROW(f.console.input_field("Name :", 4), CommandLeft);
        }
    }
}

TEST(ConsoleFieldInput, CursorIsShownOnlyWhileTyping) {
    Fixture f;
    f.keys.add(extended_key(Scan::insert));
    f.keys.add(kEnterKey);
    // This key is left over for read_key below, because the field stops reading at Enter.
    f.keys.add(Key(1, 'z'));
    f.console.input_field("N :", 1);
    EXPECT_EQ(f.display.last_cursor, CursorShape::block);  // shown before Enter, after Ins
    f.console.read_key();
    EXPECT_EQ(f.display.last_cursor, CursorShape::hidden);
}

TEST(ConsoleFieldInput, BreakWritesBreakAfterTheTextAndEnds) {
    Fixture f;
    f.keys.add_text("abc");
    // Home puts the cursor on the a. The break must move it to the end of the text first, or
    // *Break* would be written over abc.
    f.keys.add(extended_key(Scan::home));
    f.keys.add(kCtrlCKey);
    EXPECT_EQ(testing::ending_kind([&] { f.console.input_field("Name :", 30); }),
              EndingKind::user_break);
    EXPECT_EQ(trimmed(f.console.screen().row_text(0)), "Name :abc*Break*");
}

TEST(ConsoleFieldInput, LongAnswerOnTheLastRowScrollsTheScreen) {
    Fixture f;
    for (int i = 0; i < 23; ++i)
        f.console.print_line(std::to_string(i));
    f.keys.add_text(std::string(100, 'x'));
    f.keys.add(kEnterKey);
    EXPECT_EQ(f.console.input_field("P :", 200), std::string(100, 'x') + std::string(100, ' '));
    const Screen& s = f.console.screen();
    // The prompt and 77 x fill the last text row and the other 23 x need
    // one more, so the text area moves up one row while typing; Enter on the
    // last row moves it up once more.
    EXPECT_EQ(trimmed(s.row_text(21)), "P :" + std::string(77, 'x'));
    EXPECT_EQ(trimmed(s.row_text(22)), std::string(23, 'x'));
    EXPECT_EQ(trimmed(s.row_text(0)), "2");
    EXPECT_EQ(s.cursor_row(), 23);
}

TEST(ConsoleFieldInput, RedirectedInputReadsALineAndShowsIt) {
    ScriptedKeys keys({}, /*stream=*/true);
    StringOutput out;
    Console console({keys, nullptr, &out});
    // The item does not begin with a quote, so its comma makes the whole line be asked for again.
    keys.add_line("Town, \"x\"");
    keys.add_line("  Town  ");
    EXPECT_EQ(console.input_field("Name :", 6), "Town  ");
    EXPECT_THROW(console.read_key(), Ending);  // shows the screen, then the keys run out
    // The output shows the lines as they were read, blanks included, while the returned field has
    // lost its leading blanks and is filled to six.
    EXPECT_EQ(out.text, "Name :Town, \"x\"\r\n\r\nRedo from start\r\nName :  Town  \r\n");
}

TEST(ConsoleFieldInput, RedirectedInputAtItsEndIsInputPastEnd) {
    ScriptedKeys keys({}, /*stream=*/true);
    Console console({keys, nullptr, nullptr});
    // No line was added, so the first read already finds the end.
    EXPECT_EQ(testing::failure_text([&] { console.input_field("Name :", 6); }),
              "Input past end of file");
}

TEST(ConsoleKeys, CtrlBreakIsNoKeyOutsideAField) {
    Fixture f;
    f.keys.add(extended_key(Scan::ctrl_break));
    // The key is consumed but reported like no key at all; read_key below passes over it and
    // returns the next one. Ctrl-C is then an ordinary key, whereas in a field it breaks.
    EXPECT_EQ(f.console.poll_key(), "");
    f.keys.add(extended_key(Scan::ctrl_break));
    f.keys.add(kCtrlCKey);
    EXPECT_EQ(f.console.read_key(), kCtrlCKey);
}

TEST(ConsoleKeys, APasteIsOneKeyWithItsTextWithoutControlBytes) {
    Fixture f;
    f.keys.add_paste("a\tb6");
    EXPECT_EQ(f.console.read_key(), extended_key(Scan::paste));
    // The Tab is dropped here, while a field that receives a paste acts on it.
    EXPECT_EQ(f.console.pasted_text(), "ab6");
    f.keys.add_paste("x");
    EXPECT_EQ(f.console.poll_key(), extended_key(Scan::paste));
    // The second paste replaces the first text and is not added to it.
    EXPECT_EQ(f.console.pasted_text(), "x");
}

TEST(ConsoleFieldInput, APasteIsTypedAndDoesNotEndTheField) {
    Fixture f;
    f.keys.add_text("ab");
    f.keys.add(extended_key(Scan::home));
    f.keys.add_paste("Pa\tX");
    f.keys.add(kEnterKey);
    // Overwrite mode: "Pa" over "ab", Tab on to the eighth character, then X.
    EXPECT_EQ(f.console.input_field("Name :", 12), "Pa      X   ");
}

TEST(ConsoleKeys, OnlyAFieldWaitsBrieflyAfterEsc) {
    Fixture f;
    f.keys.add(kCtrlCKey);
    f.console.read_key();
    EXPECT_EQ(f.keys.last_waits.escape_ms, kSequenceGapMs);
    EXPECT_EQ(f.keys.last_waits.sequence_ms, kSequenceGapMs);
    f.keys.add(kEnterKey);
    f.console.input_field("Name :", 3);
    EXPECT_EQ(f.keys.last_waits.escape_ms, kEscapeDelayMs);
    EXPECT_EQ(f.keys.last_waits.sequence_ms, kSequenceGapMs);
    // A field its caller draws (the find) leaves for the menu on Esc, so it
    // waits as the menu does.
    f.keys.add(kCtrlCKey);
    f.console.read_field_key(20, 6, false);
    EXPECT_EQ(f.keys.last_waits.escape_ms, kSequenceGapMs);
    f.console.set_key_wait(2500);
    f.keys.add(kCtrlCKey);
    f.console.read_key();
    EXPECT_EQ(f.keys.last_waits.escape_ms, 2500);
    EXPECT_EQ(f.keys.last_waits.sequence_ms, 2500);
    f.keys.add(kCtrlCKey);
    f.console.read_field_key(20, 6, false);
    EXPECT_EQ(f.keys.last_waits.escape_ms, 2500);
    EXPECT_EQ(f.keys.last_waits.sequence_ms, 2500);
}

// Ctrl-Z is a key, typed at a prompt as character 26, unless the console is
// set to suspend at it: then no wait ever returns it.
TEST(ConsoleKeys, CtrlZIsAKeyUnlessItSuspends) {
    // The suspend asked for goes through SIGTSTP, ignored here so that it
    // does not stop the test.
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTSTP, &ignore, &before);
    const Key ctrl_z(1, code::ctrl('Z'));
    {
        Fixture f;
        f.keys.add_text(
            "a\x1a"
            "b");
        f.keys.add(kEnterKey);
        EXPECT_EQ(f.console.input_field("N :", 3),
                  "a\x1a"
                  "b");
        f.keys.add(ctrl_z);
        EXPECT_EQ(f.console.read_key(), ctrl_z);
    }
    {
        Fixture f;
        f.console.set_ctrl_z(Console::CtrlZ::suspends);
        f.keys.add_text(
            "a\x1a"
            "b");
        f.keys.add(kEnterKey);
        EXPECT_EQ(f.console.input_field("N :", 3), "ab ");
        f.keys.add(ctrl_z);
        f.keys.add(Key(1, 'q'));
        EXPECT_EQ(f.console.read_key(), Key(1, 'q'));
        f.keys.add(ctrl_z);
        f.keys.add(kCtrlCKey);
        EXPECT_EQ(f.console.read_field_key(20, 6, false), kCtrlCKey);
    }
    sigaction(SIGTSTP, &before, nullptr);
}

TEST(ConsoleFinish, FailureOnTheTerminalReportsAndWaitsForAKey) {
    Fixture f;
    // This key answers the wait for any key at the end of the report.
    f.keys.add(Key(1, 'q'));
    Ending ending;
    ending.kind = EndingKind::failure;
    ending.text = "Bad record number";
    ending.segment = 0x1A2B;
    ending.offset = 0x0042;
    f.console.finish(ending);
    EXPECT_EQ(
        rows(f.console.screen(), 0, 4),
        (std::vector<std::string>{"", "Bad record number in module QUORVEL  at address 1A2B:0042",
                                  "", "Hit any key to return to system"}));
    EXPECT_EQ(f.keys.discards, 1);
    EXPECT_EQ(f.console.screen().cursor_row(), 4);
}

TEST(ConsoleFinish, FailureWithRedirectedOutputOnlyReports) {
    ScriptedKeys keys;
    StringOutput out;
    Console console({keys, nullptr, &out});
    // The text leaves the cursor in mid-row, so the report must first start a new line: hence the
    // line break after menu.
    console.print_text("menu");
    Ending ending;
    ending.kind = EndingKind::failure;
    ending.text = "Disk full";
    console.finish(ending);
    EXPECT_EQ(out.text, "menu\r\nDisk full in module QUORVEL  at address 0000:0000\r\n");
    // No key was scripted either: with redirected output the report neither discards keys nor asks
    // for one.
    EXPECT_EQ(keys.discards, 0);
}

}  // namespace
}  // namespace quorvel::console
