// Tests of the screen model: what a sequence of printed items, line ends and
// placed glyphs leaves in the rows, where it leaves the cursor and what it
// adds to the redirected-output transcript; scrolling of the text area with
// the last row left alone; colours of cleared and scrolled cells; and a
// seeded random run that checks the cursor and the last row stay in bounds.
#include "console/screen/screen.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::console {
namespace {

// These constants are joined with + instead of being written inside longer literals because a hex
// escape takes in every hex digit that follows it: "\x1c" and "c" in one literal would be read as
// the single escape \x1cc.
const std::string kBellByte = "\x07";
const std::string kHomeByte = "\x0b";
const std::string kClearByte = "\x0c";
const std::string kRight = "\x1c";
const std::string kLeft = "\x1d";
const std::string kUp = "\x1e";
const std::string kDown = "\x1f";
// What the transcript holds for a line end, whether it came from line_end(), from a wrap, or from
// a CR or LF byte inside a text.
const std::string kCrLf = "\r\n";

// The count must not be negative: the cast would turn it into a huge size, and the string
// constructor would throw.
std::string run(int count, char c) {
    return std::string(static_cast<std::size_t>(count), c);
}

std::string blanks(int count) {
    return run(count, ' ');
}

// A row's expected 80 bytes from its leading text.
std::string padded(const std::string& text) {
    // The text may have at most 80 bytes, since a longer one gives blanks() a negative count.
    // "hello" gets 75 blanks; a full row gets none.
    return text + blanks(kColumns - static_cast<int>(text.size()));
}

// Each value names one Screen call, so that the tables below can hold a whole sequence of calls as
// plain data and apply() can replay it.
enum class Op { text, line_end, colour, clear, glyph, move };

// Which fields count depends on op: text is read for Op::text only, first is the foreground for
// colour and the byte for glyph, and first and second are row and column for move. The others
// ignore all three.
struct Step {
    Op op;
    std::string text;
    int first = 0;
    int second = 0;
};

Step text(std::string s) {
    return {Op::text, std::move(s)};
}
Step line_end() {
    return {Op::line_end, {}};
}
Step colour(int foreground) {
    return {Op::colour, {}, foreground};
}
Step clear() {
    return {Op::clear, {}};
}
// Takes an int so that the tables can mix characters and numbers; apply() narrows it to eight
// bits.
Step glyph(int byte) {
    return {Op::glyph, {}, byte};
}
Step move(int row, int column) {
    return {Op::move, {}, row, column};
}

// The switch has no default, so a compiler can warn when a new Op is added without a case here.
void apply(Screen& screen, const Step& step) {
    switch (step.op) {
        case Op::text:
            screen.print_text(step.text);
            break;
        case Op::line_end:
            screen.line_end();
            break;
        case Op::colour:
            screen.set_colour(step.first);
            break;
        case Op::clear:
            screen.clear();
            break;
        case Op::glyph:
            screen.put_glyph(static_cast<std::uint8_t>(step.first));
            break;
        case Op::move:
            screen.move_cursor(step.first, step.second);
            break;
    }
}

// One table entry: the steps run on a fresh screen, then the state they must leave behind. A field
// left out at the end, such as bells, keeps its default, so most entries also demand that no bell
// rang.
struct OutputCase {
    std::string name;
    std::vector<Step> steps;
    // Rows that hold something, by their leading text; all others are blank.
    std::vector<std::pair<int, std::string>> rows;
    int row;
    // Runs from 0 to 80, not 79: 80 means the row is full and the wrap is still pending, with the
    // cursor row not yet advanced.
    int column;
    std::string transcript;
    int bells = 0;
};

// Every row is compared, the last one included, so a stray character anywhere on the screen fails
// the case and not only a wrong character in a listed row.
void check(const OutputCase& c) {
    SCOPED_TRACE(c.name);
    Screen screen;
    for (const Step& step : c.steps) {
        apply(screen, step);
    }
    const std::string transcript = screen.take_transcript();
    for (int row = 0; row < kRows; ++row) {
        std::string expected = blanks(kColumns);
        // A row missing from the list keeps the blank expectation. If a row were listed twice the
        // later entry would win, and a row number outside the screen would not be compared at all.
        for (const auto& [number, content] : c.rows) {
            if (number == row) {
                expected = padded(content);
            }
        }
        EXPECT_EQ(screen.row_text(row), expected) << "row " << row;
    }
    EXPECT_EQ(screen.cursor_row(), c.row);
    EXPECT_EQ(screen.cursor_column(), c.column);
    EXPECT_EQ(transcript, c.transcript);
    EXPECT_EQ(screen.take_bells(), c.bells);
}

// The item rule: a text longer than the room left in the row first starts a new row, unless the
// cursor is already in column 0. After 70 characters, 11 more make 81 and move down, while 10 more
// make 80 and stay. The length is counted in bytes, so 75 characters and six bells also make 81
// and move the cursor to row 1, although the bells fill no cell.
TEST(ScreenOutput, ItemsWrapsAndLineEnds) {
    // A full row ends its transcript line at once, while the cursor stays at column 80. The next
    // character or line end then only completes that wrap, which is why 80 characters and a line
    // end give one CR LF and not two. A clear adds a CR LF only when the transcript line is still
    // open, as after "abc", and none at column 0 or after a full row.
    const std::vector<OutputCase> cases = {
        {"plain text stays on its row", {text("hello")}, {{0, "hello"}}, 0, 5, "hello"},
        {"a line end goes to column 0 of the next row",
         {text("hello"), line_end()},
         {{0, "hello"}},
         1,
         0,
         "hello" + kCrLf},
        {"an item longer than the rest of the row starts a new row",
         {text(run(70, 'a')), text(run(11, 'b'))},
         {{0, run(70, 'a')}, {1, run(11, 'b')}},
         1,
         11,
         run(70, 'a') + kCrLf + run(11, 'b')},
        {"an item that exactly fits fills the row and waits to wrap",
         {text(run(70, 'a')), text(run(10, 'b'))},
         {{0, run(70, 'a') + run(10, 'b')}},
         0,
         80,
         run(70, 'a') + run(10, 'b') + kCrLf},
        {"exactly 80 characters and a line end leave no empty row",
         {text(run(80, 'x')), line_end()},
         {{0, run(80, 'x')}},
         1,
         0,
         run(80, 'x') + kCrLf},
        {"the 81st character goes to the next row",
         {text(run(80, 'x') + "y")},
         {{0, run(80, 'x')}, {1, "y"}},
         1,
         1,
         run(80, 'x') + kCrLf + "y"},
        {"a long item from column 0 is not moved down first",
         {text("abcde"), line_end(), text(run(100, 'b'))},
         {{0, "abcde"}, {1, run(80, 'b')}, {2, run(20, 'b')}},
         2,
         20,
         "abcde" + kCrLf + run(80, 'b') + kCrLf + run(20, 'b')},
        {"an item after a full row starts the next row only once",
         {text(run(80, 'x')), text("ab")},
         {{0, run(80, 'x')}, {1, "ab"}},
         1,
         2,
         run(80, 'x') + kCrLf + "ab"},
        {"an empty item after a full row leaves the wrap pending",
         {text(run(80, 'x')), text("")},
         {{0, run(80, 'x')}},
         0,
         80,
         run(80, 'x') + kCrLf},
        {"two line ends leave one empty row",
         {text("a"), line_end(), line_end(), text("b")},
         {{0, "a"}, {2, "b"}},
         2,
         1,
         "a" + kCrLf + kCrLf + "b"},
        {"the item rule counts control bytes too",
         {text(run(75, 'a')), text(run(6, '\a'))},
         {{0, run(75, 'a')}},
         1,
         0,
         run(75, 'a') + kCrLf + run(6, '\a'),
         6},
        {"bells ring without moving the cursor",
         {text("a" + kBellByte + "b" + kBellByte)},
         {{0, "ab"}},
         0,
         2,
         "a\ab\a",
         2},
        {"clear mid-row starts the transcript on a fresh line",
         {text("abc"), clear(), text("d")},
         {{0, "d"}},
         0,
         1,
         "abc" + kCrLf + "d"},
        {"clear at column 0 adds no line end",
         {text("abc"), line_end(), clear()},
         {},
         0,
         0,
         "abc" + kCrLf},
        {"clear after a full row adds no second line end",
         {text(run(80, 'x')), clear()},
         {},
         0,
         0,
         run(80, 'x') + kCrLf},
        {"colour changes add nothing to the transcript",
         {colour(4), text("a"), colour(3), text("b")},
         {{0, "ab"}},
         0,
         2,
         "ab"},
    };
    for (const OutputCase& c : cases) {
        check(c);
    }
}

// Stops lie every eight columns, and a tab writes 8 - column % 8 blanks: seven from column 1,
// eight from column 8, five from column 75. The transcript gets those blanks, not the tab byte.
// For the item rule a tab counts as one byte: "\tb" after 75 characters makes 77 and stays on the
// row, where counting the five blanks would make 81 and move it down first.
TEST(ScreenOutput, TabStops) {
    const std::vector<OutputCase> cases = {
        {"from column 1 to column 9 (1-based)",
         {text("a\tb")},
         {{0, "a" + blanks(7) + "b"}},
         0,
         9,
         "a" + blanks(7) + "b"},
        {"at column 0 it writes eight blanks", {text("\t")}, {}, 0, 8, blanks(8)},
        {"on a tab column it moves a whole stop",
         {text("12345678\tX")},
         {{0, "12345678" + blanks(8) + "X"}},
         0,
         17,
         "12345678" + blanks(8) + "X"},
        {"from column 72 it fills the row and waits to wrap",
         {text(run(72, 'a')), text("\t")},
         {{0, run(72, 'a')}},
         0,
         80,
         run(72, 'a') + blanks(8) + kCrLf},
        {"past the last stop the next character starts the next row",
         {text(run(75, 'a')), text("\tb")},
         {{0, run(75, 'a')}, {1, "b"}},
         1,
         1,
         run(75, 'a') + blanks(5) + kCrLf + "b"},
    };
    for (const OutputCase& c : cases) {
        check(c);
    }
}

// CR and LF reach the transcript as a full CR LF each, while the cursor bytes 11, 12 and 28 to 31
// are copied as they are. Cursor moves erase nothing: after "ab", a move right leaves the blank in
// column 2 and "c" lands in column 3, and a move left puts "c" over the "b". The last case gives
// its length of 6 explicitly because the text starts with a zero byte, which would otherwise end
// it.
TEST(ScreenOutput, ControlBytes) {
    const std::vector<OutputCase> cases = {
        {"CR and LF are each a line end",
         {text("ab\rcd\ne")},
         {{0, "ab"}, {1, "cd"}, {2, "e"}},
         2,
         1,
         "ab" + kCrLf + "cd" + kCrLf + "e"},
        {"CR LF is two line ends",
         {text("ab\r\ncd")},
         {{0, "ab"}, {2, "cd"}},
         2,
         2,
         "ab" + kCrLf + kCrLf + "cd"},
        {"LF right after a full row adds no empty row",
         {text(run(80, 'x') + "\ny")},
         {{0, run(80, 'x')}, {1, "y"}},
         1,
         1,
         run(80, 'x') + kCrLf + "y"},
        {"11 moves the cursor home",
         {text("one"), line_end(), text("two" + kHomeByte + "Z")},
         {{0, "Zne"}, {1, "two"}},
         0,
         1,
         "one" + kCrLf + "two" + kHomeByte + "Z"},
        {"12 clears the text area and moves the cursor home",
         {text("one"), line_end(), text("two" + kClearByte + "Z")},
         {{0, "Z"}},
         0,
         1,
         "one" + kCrLf + "two" + kClearByte + "Z"},
        {"28 moves right", {text("ab" + kRight + "c")}, {{0, "ab c"}}, 0, 4, "ab" + kRight + "c"},
        {"29 moves left", {text("ab" + kLeft + "c")}, {{0, "ac"}}, 0, 2, "ab" + kLeft + "c"},
        {"30 moves up",
         {text("one"), line_end(), text("ab" + kUp + "c")},
         {{0, "onc"}, {1, "ab"}},
         0,
         3,
         "one" + kCrLf + "ab" + kUp + "c"},
        {"31 moves down",
         {text("ab" + kDown + "c")},
         {{0, "ab"}, {1, "  c"}},
         1,
         3,
         "ab" + kDown + "c"},
        {"other control bytes and high bytes show as glyphs",
         {text(std::string("\0\x01\x08\x1b\xdb\xff", 6))},
         {{0, std::string("\0\x01\x08\x1b\xdb\xff", 6)}},
         0,
         6,
         std::string("\0\x01\x08\x1b\xdb\xff", 6)},
    };
    for (const OutputCase& c : cases) {
        check(c);
    }
}

// For the cursor bytes a full row counts as column 79, not 80. Left after 80 characters therefore
// goes to column 78, where "Y" is written and leaves the cursor at 79; up goes to column 79 of the
// row above, where "Y" fills that row and makes a new wrap pending, hence the second CR LF in the
// transcript. Left and right cross row ends without adding a CR LF, and no cursor byte scrolls: at
// the last cell of row 23 right does nothing.
TEST(ScreenOutput, CursorBytesAtTheEdges) {
    const std::vector<OutputCase> cases = {
        {"left at the top-left corner stays", {text(kLeft + "X")}, {{0, "X"}}, 0, 1, kLeft + "X"},
        {"up on the first row stays",
         {text("ab" + kUp + "c")},
         {{0, "abc"}},
         0,
         3,
         "ab" + kUp + "c"},
        {"left from column 0 goes to the last column of the row above",
         {text("abc"), line_end(), text(kLeft + "X")},
         {{0, "abc" + blanks(76) + "X"}},
         0,
         80,
         "abc" + kCrLf + kLeft + "X" + kCrLf},
        {"right from the last column goes to the next row",
         {text(run(79, 'x') + kRight + "X")},
         {{0, run(79, 'x')}, {1, "X"}},
         1,
         1,
         run(79, 'x') + kRight + "X"},
        {"right at the last cell of the text area stays",
         {move(23, 0), text(run(79, 'x') + kRight + "X")},
         {{23, run(79, 'x') + "X"}},
         23,
         80,
         run(79, 'x') + kRight + "X" + kCrLf},
        {"down on the last text row stays and leaves row 24 alone",
         {move(23, 0), text("a" + kDown + "b")},
         {{23, "ab"}},
         23,
         2,
         "a" + kDown + "b"},
        {"left after a full row counts from the last column",
         {text(run(80, 'x') + kLeft + "Y")},
         {{0, run(78, 'x') + "Yx"}},
         0,
         79,
         run(80, 'x') + kCrLf + kLeft + "Y"},
        {"up after a full row lands on the last column of the row above",
         {text("top"), line_end(), text(run(80, 'x') + kUp + "Y")},
         {{0, "top" + blanks(76) + "Y"}, {1, run(80, 'x')}},
         0,
         80,
         "top" + kCrLf + run(80, 'x') + kCrLf + kUp + "Y" + kCrLf},
    };
    for (const OutputCase& c : cases) {
        check(c);
    }
}

// The same bytes that ring, break the line, clear or move left in print_text() each fill one cell
// here; the default of no bells in the table checks that 0x07 stays silent. Moving the cursor adds
// nothing to the transcript, so the wrap case expects "a" without the 79 blanks before it.
TEST(ScreenOutput, PutGlyph) {
    const std::vector<OutputCase> cases = {
        {"control bytes have no meaning",
         {glyph(0x07), glyph(0x0A), glyph(0x0D), glyph(0x0C), glyph(0x1D)},
         {{0, "\a\n\r\f\x1d"}},
         0,
         5,
         "\a\n\r\f\x1d"},
        {"it wraps like text",
         {move(0, 79), glyph('a'), glyph('b')},
         {{0, blanks(79) + "a"}, {1, "b"}},
         1,
         1,
         "a" + kCrLf + "b"},
    };
    for (const OutputCase& c : cases) {
        check(c);
    }
}

// Scrolling starts from a screen whose rows 0 to 22 hold "L0" to "L22" and
// whose cursor waits at the start of row 23.
struct ScrollCase {
    std::string name;
    std::vector<Step> steps;
    // The expected rows 20 to 23.
    std::vector<std::string> bottom;
    int column;
    // Tells how many times the area scrolled: "L0" not at all, "L1" once, "L2" twice.
    std::string top_row;
};

TEST(ScreenScroll, LastTextRowScrollsTheTextAreaOnly) {
    const std::vector<ScrollCase> cases = {
        {"a line end on row 23", {text("L23"), line_end()}, {"L21", "L22", "L23", ""}, 0, "L1"},
        {"two line ends", {text("L23"), line_end(), line_end()}, {"L22", "L23", "", ""}, 0, "L2"},
        {"80 characters and a line end scroll once",
         {text(run(80, 'x')), line_end()},
         {"L21", "L22", run(80, 'x'), ""},
         0,
         "L1"},
        {"the 81st character scrolls once",
         {text(run(80, 'x') + "y")},
         {"L21", "L22", run(80, 'x'), "y"},
         1,
         "L1"},
        {"80 characters alone do not scroll yet",
         {text(run(80, 'x'))},
         {"L20", "L21", "L22", run(80, 'x')},
         80,
         "L0"},
        {"the item rule scrolls",
         {text("abc"), text(run(78, 'y'))},
         {"L21", "L22", "abc", run(78, 'y')},
         78,
         "L1"},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen;
        // Marks the row below the text area with a glyph and a colour that differ from the default
        // 0x07, so that scrolling or repainting this row by mistake would show in either one.
        screen.at(kRows - 1, 0) = Cell{'Q', 0x02};
        // 23 lines fill rows 0 to 22 and bring the cursor to row 23 without scrolling. One line
        // more would already push "L0" off the top.
        for (int row = 0; row < kTextRows - 1; ++row) {
            screen.print_line("L" + std::to_string(row));
        }
        // Stops the test at once if the setup is off, since every expected row below counts from
        // this position.
        ASSERT_EQ(screen.cursor_row(), 23);
        for (const Step& step : c.steps) {
            apply(screen, step);
        }
        EXPECT_EQ(screen.row_text(0), padded(c.top_row));
        for (int i = 0; i < 4; ++i) {
            // Each case must list exactly four bottom rows; the index is not checked against the
            // vector's size.
            EXPECT_EQ(screen.row_text(20 + i), padded(c.bottom[static_cast<std::size_t>(i)]))
                << "row " << 20 + i;
        }
        EXPECT_EQ(screen.row_text(24), padded("Q"));
        EXPECT_EQ(screen.at(24, 0), (Cell{'Q', 0x02}));
        // The same for every case: on the last text row the lines move up instead of the cursor
        // moving down.
        EXPECT_EQ(screen.cursor_row(), 23);
        EXPECT_EQ(screen.cursor_column(), c.column);
    }
}

TEST(ScreenScroll, NewRowTakesTheCurrentColour) {
    Screen screen;
    // From the last text row a single line end is enough to scroll.
    screen.move_cursor(23, 0);
    screen.print_text("old");
    screen.set_colour(4);
    screen.line_end();
    // The old line takes its own colour along to row 22, including the blanks it never wrote to,
    // as column 5 shows. Setting a colour repaints nothing; only the row that scrolling opens at
    // the bottom gets the new one.
    EXPECT_EQ(screen.at(22, 0), (Cell{'o', 0x07}));
    EXPECT_EQ(screen.at(22, 5), (Cell{' ', 0x07}));
    for (int column = 0; column < kColumns; ++column) {
        EXPECT_EQ(screen.at(23, column), (Cell{' ', 0x04})) << "column " << column;
        EXPECT_EQ(screen.at(24, column), (Cell{' ', 0x07})) << "column " << column;
    }
}

// The kept bits are foreground & 0x0F: 16 has none of them and gives 0, 0x1B leaves 0x0B, and -1
// has all bits set and gives 0x0F.
TEST(ScreenColour, ForegroundKeepsOnlyTheLowFourBits) {
    const std::vector<std::pair<int, std::uint8_t>> cases = {
        {3, 0x03}, {4, 0x04}, {15, 0x0F}, {16, 0x00}, {0x1B, 0x0B}, {-1, 0x0F},
    };
    for (const auto& [foreground, expected] : cases) {
        Screen screen;
        screen.set_colour(foreground);
        EXPECT_EQ(screen.attribute(), expected) << "set_colour(" << foreground << ")";
    }
}

// The byte of the PC's text mode: foreground bits 0-2, bright bit 3,
// background bits 4-6, blink bit 7.
TEST(ScreenColour, AttributePartsAreTheBitsOfTheByte) {
    struct PartsCase {
        AttributeParts parts;
        std::uint8_t byte;
    };
    // The mixed entry adds up as 0x06 for the foreground, 0x08 for bright, 0x10 for background 1
    // and 0x80 for blink, together 0x9E. Parts left out of an initialiser keep their defaults.
    const std::vector<PartsCase> cases = {
        {{.foreground = 7}, 0x07},
        {{.foreground = 3, .background = 0}, 0x03},
        {{.foreground = 4, .bright = true}, 0x0C},
        {{.foreground = 0, .background = 7}, 0x70},
        {{.foreground = 6, .background = 1, .bright = true, .blink = true}, 0x9E},
        {{.blink = true}, 0x80},
    };
    for (const PartsCase& c : cases) {
        const Attribute attribute(c.parts);
        EXPECT_EQ(attribute.byte(), c.byte);
        // Built from the expected byte and not from the attribute above, so that a mistake made in
        // both directions alike cannot cancel itself out.
        const Attribute stored(c.byte);
        EXPECT_EQ(stored.foreground(), c.parts.foreground) << int{c.byte};
        EXPECT_EQ(stored.background(), c.parts.background) << int{c.byte};
        EXPECT_EQ(stored.bright(), c.parts.bright) << int{c.byte};
        EXPECT_EQ(stored.blink(), c.parts.blink) << int{c.byte};
    }
}

// A cell keeps the colour that was current when it was written. The tab starts at column 2 and
// fills columns 2 to 7, so column 8 is the first cell it must leave in the default colour.
TEST(ScreenColour, TextAndTabBlanksTakeTheCurrentColour) {
    Screen screen;
    screen.set_colour(4);
    screen.print_text("a");
    screen.set_colour(3);
    screen.print_text("b\t");
    EXPECT_EQ(screen.at(0, 0), (Cell{'a', 0x04}));
    EXPECT_EQ(screen.at(0, 1), (Cell{'b', 0x03}));
    for (int column = 2; column < 8; ++column) {
        EXPECT_EQ(screen.at(0, column), (Cell{' ', 0x03})) << "column " << column;
    }
    EXPECT_EQ(screen.at(0, 8), (Cell{' ', 0x07}));
}

// Unlike the form feed in the next test, clear() also wipes the row below the text area.
TEST(ScreenClear, FillsAllRowsInTheCurrentColour) {
    Screen screen;
    screen.print_line("some text");
    // Placed directly, because printing and cursor moves do not reach this row.
    screen.at(24, 10) = Cell{'Z', 0x07};
    screen.set_colour(3);
    screen.clear();
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            ASSERT_EQ(screen.at(row, column), (Cell{' ', 0x03})) << row << "," << column;
        }
    }
    EXPECT_EQ(screen.cursor_row(), 0);
    EXPECT_EQ(screen.cursor_column(), 0);
}

TEST(ScreenClear, FormFeedClearsTheTextAreaOnly) {
    Screen screen;
    screen.print_line("some text");
    screen.at(24, 10) = Cell{'Z', 0x07};
    screen.set_colour(4);
    screen.print_text(kClearByte);
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            ASSERT_EQ(screen.at(row, column), (Cell{' ', 0x04})) << row << "," << column;
        }
    }
    // The mark is still there, at column 10 of 80 (10 + 1 + 69), and the next check shows that the
    // blanks around it were not repainted either.
    EXPECT_EQ(screen.row_text(24), blanks(10) + "Z" + blanks(69));
    EXPECT_EQ(screen.at(24, 0), (Cell{' ', 0x07}));
}

// Values out of range are pulled to the nearest limit instead of being refused. The limits differ:
// rows stop at 23, the last text row, but columns stop at 80, so a caller can place the cursor
// where a wrap is pending.
TEST(ScreenCursor, MoveKeepsTheCursorInTheTextArea) {
    struct MoveCase {
        int row;
        int column;
        int expected_row;
        int expected_column;
    };
    const std::vector<MoveCase> cases = {
        {5, 7, 5, 7},   {23, 79, 23, 79}, {5, 80, 5, 80},
        {-1, -5, 0, 0}, {24, 0, 23, 0},   {30, 100, 23, 80},
    };
    for (const MoveCase& c : cases) {
        Screen screen;
        screen.move_cursor(c.row, c.column);
        EXPECT_EQ(screen.cursor_row(), c.expected_row) << c.row << "," << c.column;
        EXPECT_EQ(screen.cursor_column(), c.expected_column) << c.row << "," << c.column;
    }
}

// Bells add up over separate calls, here two and then one, until they are taken.
TEST(ScreenBells, TakingThemResetsTheCount) {
    Screen screen;
    screen.print_text(kBellByte + kBellByte);
    screen.print_text(kBellByte);
    EXPECT_EQ(screen.take_bells(), 3);
    EXPECT_EQ(screen.take_bells(), 0);
}

// An empty string, not 80 blanks, so a caller can tell a row that does not exist from an empty
// one.
TEST(ScreenRowText, OutsideTheScreenIsEmpty) {
    const Screen screen;
    EXPECT_EQ(screen.row_text(-1), "");
    EXPECT_EQ(screen.row_text(kRows), "");
}

// Arbitrary output, control bytes included, never takes the cursor out of
// the text area and never touches the last row between two clears.
TEST(ScreenRandom, CursorAndLastRowStayInBounds) {
    // The fixed seed repeats the same run, so a reported round can be reached again with the same
    // standard library; the distributions may draw differently in another one.
    std::mt19937 random(20240611);
    // Twenty equal shares: 12 print text, two end a line, two put a glyph, and one each sets a
    // colour, moves the cursor, clears and takes the bells.
    std::uniform_int_distribution<int> operation(0, 19);
    // Goes past 80 so that a single text can wrap by itself, and includes the empty text.
    std::uniform_int_distribution<int> length(0, 120);
    std::uniform_int_distribution<int> any_byte(0, 255);
    std::uniform_int_distribution<int> control_byte(0, 31);
    // Reaches past both limits on either axis, so that the clamping of move_cursor() is used too.
    std::uniform_int_distribution<int> position(-3, 90);
    Screen screen;
    screen.clear();
    // What the whole last row must hold. It is taken after the first clear, which paints that row
    // in the current colour.
    Cell last_row_cell{' ', screen.attribute()};
    for (int round = 0; round < 5000; ++round) {
        const int choice = operation(random);
        if (choice < 12) {
            std::string bytes;
            for (int n = length(random); n > 0; --n) {
                // 96 of 256 draws force a control byte, and the free draw can give one as well, so
                // about 45 percent of the bytes are control bytes instead of the 12.5 percent of
                // an even draw.
                const bool control = any_byte(random) < 96;
                bytes += static_cast<char>(control ? control_byte(random) : any_byte(random));
            }
            screen.print_text(bytes);
        } else if (choice < 14) {
            screen.line_end();
        } else if (choice < 16) {
            screen.put_glyph(static_cast<std::uint8_t>(any_byte(random)));
        } else if (choice == 16) {
            screen.set_colour(any_byte(random));
        } else if (choice == 17) {
            // The language does not fix which argument is drawn first, so row and column may swap
            // between compilers; both come from the same range, so either order serves.
            screen.move_cursor(position(random), position(random));
        } else if (choice == 18) {
            screen.clear();
            // Only clear() may change the last row, so the expectation moves here and nowhere
            // else. A new colour alone, or a form feed inside a text, must leave the row as it
            // was.
            last_row_cell = Cell{' ', screen.attribute()};
        } else {
            screen.take_bells();
        }
        ASSERT_GE(screen.cursor_row(), 0);
        ASSERT_LT(screen.cursor_row(), kTextRows);
        ASSERT_GE(screen.cursor_column(), 0);
        // Less or equal, unlike the row check: column 80 is the valid state of a full row waiting
        // to wrap.
        ASSERT_LE(screen.cursor_column(), kColumns);
        for (int column = 0; column < kColumns; ++column) {
            ASSERT_EQ(screen.at(kRows - 1, column), last_row_cell) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace quorvel::console
