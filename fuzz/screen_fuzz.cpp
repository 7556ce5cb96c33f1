// Fuzz target for the screen model: text output, glyphs, colours, clearing,
// cursor moves and scrolling in any order.
//
// Input: the first byte's bit 0 has the redirected-output transcript taken
// after every operation, as a console with a redirected output takes it
// (otherwise it piles up); then a sequence of operations, each an operation byte (taken modulo the
// number of operations) followed by its operands:
//   0 print_text   a length byte, then that many bytes of text
//   1 print_line   the same
//   2 line_end
//   3 put_glyph    one byte
//   4 set_colour   two bytes, a signed 16-bit colour
//   5 clear
//   6 move_cursor  two signed bytes, row and column
//   7 scroll_text_area
//
// Properties checked after every operation:
// - the cursor row stays in the text area (0 to 23) and the column in 0 to
//   80 (80 being the pending wrap);
// - the last row is exactly as the last clear left it (or as a new screen
//   has it);
// - a glyph lands just left of the cursor in the current attribute;
// - print_text rings the bell once for every byte 7 of its text;
// - a line end leaves the cursor in column 0; set_colour changes only the
//   foreground; clear leaves blanks in the current attribute and the cursor
//   home.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen/screen.hpp"
#include "fuzz_support.hpp"

namespace quorvel::fuzz {
namespace {

using console::Cell;
using console::kColumns;
using console::kRows;
using console::kTextRows;

constexpr std::uint8_t kTranscriptFlag = 0x01;
constexpr char kBell = 0x07;
constexpr std::uint8_t kBlank = ' ';
constexpr int kColourBits = 0x07;
constexpr int kBrightBit = 0x08;
constexpr int kLastRow = kRows - 1;

enum Operation : std::uint8_t {
    print_text,
    print_line,
    line_end,
    put_glyph,
    set_colour,
    clear,
    move_cursor,
    scroll_text_area,
    operation_count,
};

using Row = std::array<Cell, kColumns>;

Row last_row(const console::Screen& screen) {
    Row row;
    for (int column = 0; column < kColumns; ++column) {
        row[static_cast<std::size_t>(column)] = screen.at(kLastRow, column);
    }
    return row;
}

void check_clear(const console::Screen& screen) {
    const Cell blank{kBlank, screen.attribute()};
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            if (!(screen.at(row, column) == blank)) {
                violation("clear left a cell that is not a blank in the current attribute");
            }
        }
    }
    require(screen.cursor_row() == 0 && screen.cursor_column() == 0,
            "clear did not put the cursor home");
}

}  // namespace
}  // namespace quorvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    using namespace quorvel::fuzz;
    ByteReader input(data, size);
    console::Screen screen;
    const bool take_transcript = (input.byte() & kTranscriptFlag) != 0;
    Row bottom = last_row(screen);

    while (!input.empty()) {
        const auto operation = static_cast<Operation>(input.byte() % operation_count);
        switch (operation) {
            case print_text:
            case print_line: {
                const std::string_view text = input.bytes(input.byte());
                if (operation == print_line) {
                    screen.print_line(text);
                    require(screen.cursor_column() == 0, "print_line left the cursor mid-row");
                } else {
                    screen.print_text(text);
                }
                const auto bells = std::count(text.begin(), text.end(), kBell);
                require(screen.take_bells() == bells, "the bell did not ring once per byte 7");
                break;
            }
            case line_end:
                screen.line_end();
                require(screen.cursor_column() == 0, "a line end left the cursor mid-row");
                break;
            case put_glyph: {
                const std::uint8_t byte = input.byte();
                screen.put_glyph(byte);
                require(screen.cursor_column() >= 1 && screen.cursor_column() <= kColumns,
                        "a glyph left the cursor outside the row it was written on");
                require(screen.at(screen.cursor_row(), screen.cursor_column() - 1) ==
                            Cell{byte, screen.attribute()},
                        "a glyph is not just left of the cursor in the current attribute");
                break;
            }
            case set_colour: {
                const console::Attribute before = screen.attribute();
                const auto colour = static_cast<std::int16_t>(input.u16());
                screen.set_colour(colour);
                const console::Attribute after = screen.attribute();
                // Bits 0 to 2 of the colour are the foreground, bit 3 bright.
                require(after.foreground() == (colour & kColourBits) &&
                            after.bright() == ((colour & kBrightBit) != 0),
                        "set_colour did not set the foreground");
                require(
                    after.background() == before.background() && after.blink() == before.blink(),
                    "set_colour changed the background");
                break;
            }
            case clear:
                screen.clear();
                check_clear(screen);
                bottom = last_row(screen);
                break;
            case move_cursor: {
                const int row = input.signed_byte();
                const int column = input.signed_byte();
                screen.move_cursor(row, column);
                break;
            }
            case scroll_text_area:
                screen.scroll_text_area();
                break;
            case operation_count:
                break;
        }
        require(screen.cursor_row() >= 0 && screen.cursor_row() < kTextRows,
                "the cursor left the text area");
        require(screen.cursor_column() >= 0 && screen.cursor_column() <= kColumns,
                "the cursor column left the row");
        require(last_row(screen) == bottom, "the last row changed without a clear");
        if (take_transcript) {
            screen.take_transcript();
        }
    }
    return 0;
}
