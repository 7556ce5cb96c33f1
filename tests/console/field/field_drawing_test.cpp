// Tests of drawing a field onto the screen model: the editor's text and
// cursor from the cell the prompt left, what a shorter text gives back, the
// pending wrap, and the scroll that makes room for a field on the last rows.
#include "console/field/field_drawing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys/keys.hpp"

namespace quorvel::console {
namespace {

void type(LineEditor& editor, const std::string& text) {
    for (const char c : text) {
        editor.handle(ordinary_key(c));
    }
}

std::string row_start(const Screen& screen, int row, std::size_t length) {
    return screen.row_text(row).substr(0, length);
}

TEST(FieldDrawing, DrawsTheTextAfterThePromptInTheCurrentColour) {
    Screen screen;
    screen.set_colour(4);
    screen.print_text("Name :");
    FieldArea area = field_area_at_cursor(screen);
    LineEditor editor;
    type(editor, "abc");
    draw_field(screen, area, editor);
    EXPECT_EQ(row_start(screen, 0, 10), "Name :abc ");
    EXPECT_EQ(screen.at(0, 8), (Cell{'c', 0x04}));
    EXPECT_EQ(screen.cursor_row(), 0);
    EXPECT_EQ(screen.cursor_column(), 9);
    // Drawing prints nothing: the transcript has the prompt only.
    EXPECT_EQ(screen.take_transcript(), "Name :");
}

TEST(FieldDrawing, CellsTheTextGivesBackShowWhatWasUnderThem) {
    Screen screen;
    screen.print_text("Name :WXYZ");
    screen.move_cursor(0, 6);
    FieldArea area = field_area_at_cursor(screen);
    LineEditor editor;
    type(editor, "abc");
    draw_field(screen, area, editor);
    EXPECT_EQ(row_start(screen, 0, 10), "Name :abcZ");
    editor.handle(ordinary_key(code::kBackspace));
    editor.handle(ordinary_key(code::kBackspace));
    draw_field(screen, area, editor);
    EXPECT_EQ(row_start(screen, 0, 10), "Name :aXYZ");
    EXPECT_EQ(screen.cursor_column(), 7);
}

TEST(FieldDrawing, APendingWrapStartsTheFieldOnTheNextRow) {
    Screen screen;
    screen.print_text(std::string(kColumns, 'p'));
    ASSERT_EQ(screen.cursor_column(), kColumns);
    FieldArea area = field_area_at_cursor(screen);
    LineEditor editor;
    type(editor, "ab");
    draw_field(screen, area, editor);
    EXPECT_EQ(row_start(screen, 0, 3), "ppp");
    EXPECT_EQ(row_start(screen, 1, 3), "ab ");
    EXPECT_EQ(screen.cursor_row(), 1);
    EXPECT_EQ(screen.cursor_column(), 2);
}

TEST(FieldDrawing, AFieldPastTheLastTextRowScrollsTheTextAreaOnce) {
    Screen screen;
    screen.print_text("top");
    screen.move_cursor(22, 0);
    screen.print_text("above");
    screen.move_cursor(kTextRows - 1, 70);
    FieldArea area = field_area_at_cursor(screen);
    LineEditor editor;
    // Nine characters leave the row's last cell for the cursor.
    type(editor, "012345678");
    draw_field(screen, area, editor);
    EXPECT_EQ(row_start(screen, 0, 3), "top");
    EXPECT_EQ(screen.cursor_row(), 23);
    EXPECT_EQ(screen.cursor_column(), kColumns - 1);
    // The tenth puts the cursor on the next row: everything moves up a row.
    type(editor, "9abcde");
    draw_field(screen, area, editor);
    EXPECT_EQ(row_start(screen, 0, 3), "   ");
    EXPECT_EQ(row_start(screen, 21, 5), "above");
    EXPECT_EQ(screen.row_text(22).substr(70), "0123456789");
    EXPECT_EQ(row_start(screen, 23, 6), "abcde ");
    EXPECT_EQ(screen.cursor_row(), 23);
    EXPECT_EQ(screen.cursor_column(), 5);
    // Giving the text back does not scroll back; the new row is blank again.
    for (int i = 0; i < 5; ++i) {
        editor.handle(ordinary_key(code::kBackspace));
    }
    draw_field(screen, area, editor);
    EXPECT_EQ(screen.row_text(23), std::string(kColumns, ' '));
    EXPECT_EQ(screen.cursor_row(), 23);
    EXPECT_EQ(screen.cursor_column(), 0);
}

}  // namespace
}  // namespace quorvel::console
