// Drawing a field being typed onto the screen model: the line editor's text
// from the cell where the prompt left the cursor, then the cursor at the
// editor's position. A field longer than the rest of the text area scrolls
// it up, as typed text would. Only cells change; nothing is printed, so the
// transcript of a redirected output gets nothing from drawing.
#pragma once

#include <array>
#include <cstddef>

#include "console/field/line_editor.hpp"
#include "console/screen/screen.hpp"

namespace quorvel::console {

// Where a field is typed: its first cell, and what the screen showed in the
// cells the field may cover, so that cells the text gives back (after a
// Backspace) show it again.
struct FieldArea {
    // The cells are counted from column 0 of `row`; a cursor waiting past the
    // last column puts the first character on the next row. Scrolling moves
    // the row up; a field spans at most four rows, so it stays on the screen.
    int row = 0;
    int column = 0;
    // The text and the cell the cursor may stand on just after it.
    std::array<Cell, LineEditor::kMaxLength + 1> under{};
};

struct CellPosition {
    int row;
    int column;
};

// The field's area at the screen's cursor.
FieldArea field_area_at_cursor(const Screen& screen);

// The row and column of the field's cell `offset`, as the area stands now
// (the row may lie below the text area).
CellPosition field_cell(const FieldArea& area, std::size_t offset);

// Draws the editor's text and cursor into the area, first scrolling the text
// area (and the area's start with it) until the text and the cursor fit.
void draw_field(Screen& screen, FieldArea& area, const LineEditor& editor);

}  // namespace quorvel::console
