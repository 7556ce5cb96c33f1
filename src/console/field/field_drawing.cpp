// The field on the screen model: scrolling until it fits, its text over the
// cells it covers, and what was under the cells it no longer covers.
#include "console/field/field_drawing.hpp"

#include <algorithm>
#include <cstdint>

namespace quorvel::console {

FieldArea field_area_at_cursor(const Screen& screen) {
    FieldArea area;
    area.row = screen.cursor_row();
    area.column = screen.cursor_column();
    for (std::size_t offset = 0; offset < area.under.size(); ++offset) {
        const CellPosition cell = field_cell(area, offset);
        // A cell below the text area shows up only by scrolling, which
        // brings a blank row in the current attribute.
        area.under[offset] =
            cell.row < kTextRows ? screen.at(cell.row, cell.column) : Cell{' ', screen.attribute()};
    }
    return area;
}

CellPosition field_cell(const FieldArea& area, std::size_t offset) {
    const int cell = area.column + static_cast<int>(offset);
    return {area.row + cell / kColumns, cell % kColumns};
}

void draw_field(Screen& screen, FieldArea& area, const LineEditor& editor) {
    const std::string& text = editor.text();
    const std::size_t extent = std::max(text.size(), editor.cursor() + 1);
    while (field_cell(area, extent - 1).row >= kTextRows) {
        screen.scroll_text_area();
        --area.row;
    }
    for (std::size_t offset = 0; offset < area.under.size(); ++offset) {
        const CellPosition cell = field_cell(area, offset);
        if (cell.row >= kTextRows) {
            continue;
        }
        screen.at(cell.row, cell.column) =
            offset < text.size() ? Cell{static_cast<std::uint8_t>(text[offset]), screen.attribute()}
                                 : area.under[offset];
    }
    const CellPosition cursor = field_cell(area, editor.cursor());
    screen.move_cursor(cursor.row, cursor.column);
}

}  // namespace quorvel::console
