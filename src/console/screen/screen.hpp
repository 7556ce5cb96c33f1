// The 80x25 text screen as plain data: a grid of cells (a code-page-437 byte
// and a colour attribute), a cursor and the current attribute. Commands draw
// into it with the console's text-output rules; the terminal backend copies
// it to the real terminal, and a redirected output takes what was printed
// in its own form (take_transcript). Nothing here knows either exists.
//
// Rows and columns are 0-based here (row 0 is the screen's line 1). The text
// area is rows 0 to 23; row 24 is blanked by clear() and never written or
// scrolled by the output rules (only a picture set cell by cell with at()
// reaches it).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::console {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kTextRows = 24;

// The parts of a cell's colour attribute, for building one by name.
struct AttributeParts {
    int foreground = 0;   // colour 0 to 7 in the PC's order (1 blue, 2 green, 4 red)
    int background = 0;   // colour 0 to 7
    bool bright = false;  // the foreground's brighter shade
    bool blink = false;
};

// A cell's colour attribute, held as the one byte of the PC's text mode:
// foreground in bits 0 to 2, bright in bit 3, background in bits 4 to 6,
// blink in bit 7. A byte converts to it as stored, so that tables of cells
// can be written with the bytes the screen rules give.
class Attribute {
  public:
    constexpr Attribute() = default;
    // NOLINTNEXTLINE(google-explicit-constructor): a byte is an attribute as stored.
    constexpr Attribute(std::uint8_t byte) : byte_(byte) {}
    constexpr explicit Attribute(AttributeParts parts)
        : byte_(static_cast<std::uint8_t>((parts.foreground & kColourBits) |
                                          (parts.bright ? kBrightBit : 0) |
                                          (parts.background & kColourBits) << kBackgroundShift |
                                          (parts.blink ? kBlinkBit : 0))) {}

    constexpr int foreground() const { return byte_ & kColourBits; }
    constexpr int background() const { return (byte_ >> kBackgroundShift) & kColourBits; }
    constexpr bool bright() const { return (byte_ & kBrightBit) != 0; }
    constexpr bool blink() const { return (byte_ & kBlinkBit) != 0; }
    constexpr std::uint8_t byte() const { return byte_; }

    // The same background and blink with the text colour `colour`, whose
    // bits 0 to 3 are the foreground and bright (a colour of 0 to 15).
    constexpr Attribute with_text_colour(int colour) const {
        return Attribute(
            static_cast<std::uint8_t>((byte_ & ~kTextColourBits) | (colour & kTextColourBits)));
    }

    friend constexpr bool operator==(Attribute, Attribute) = default;

  private:
    static constexpr int kColourBits = 0x07;
    static constexpr int kBrightBit = 0x08;
    static constexpr int kTextColourBits = kColourBits | kBrightBit;
    static constexpr int kBackgroundShift = 4;
    static constexpr int kBlinkBit = 0x80;

    std::uint8_t byte_ = 0;
};

// Light grey on black, the screen's colour until a program sets one.
inline constexpr Attribute kDefaultAttribute{AttributeParts{.foreground = 7}};

struct Cell {
    std::uint8_t byte = ' ';
    Attribute attribute = kDefaultAttribute;
    friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
  public:
    Screen();

    // foreground := colour for all later output, clearing and scroll fill;
    // the background is left as it is.
    void set_colour(int foreground);
    Attribute attribute() const { return attribute_; }

    // Rows 0 to 24 filled with blanks in the current attribute; cursor home.
    void clear();

    // Writes one item (a text or a formatted number) at the cursor by the
    // output rules: the item rule, the 80-column wrap, scrolling of the text
    // area, and the control bytes 7, 9, 10, 11, 12, 13 and 28 to 31.
    void print_text(std::string_view text);
    // A line end: column 0 of the next row, scrolling on the last text row.
    // Right after a wrap at exactly 80 characters it only settles the wrap.
    void line_end();
    void print_line(std::string_view text) {
        print_text(text);
        line_end();
    }

    // Places one byte as its glyph at the cursor and moves on, wrapping and
    // scrolling like text, but gives no byte a control meaning. The console
    // writes a redirected answer and "*Break*" with it.
    void put_glyph(std::uint8_t byte);

    // Moves the text area up one row and blanks the new last text row.
    void scroll_text_area();

    // Cursor position. Column 80 means "past the last column": the next
    // character wraps first.
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }
    void move_cursor(int row, int column);

    const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
    Cell& at(int row, int column) { return cells_[index(row, column)]; }

    // The 80 bytes of a row, for tests.
    std::string row_text(int row) const;

    // Bells rung since the last call; the backend sounds them.
    int take_bells();

    // Everything printed since the last call, in the form a redirected
    // standard output receives: the bytes as printed, each line end
    // (explicit, wrapped or from the item rule) as CR LF. Whoever shows the
    // screen takes it; one with no use for it drops it the same way.
    std::string take_transcript();
    // Adds text the screen shows without printing it (a typed answer, drawn
    // cell by cell) to the transcript, where a reader of the output expects
    // it.
    void add_to_transcript(std::string_view text) { transcript_ += text; }

  private:
    static int index(int row, int column) { return row * kColumns + column; }

    std::array<Cell, static_cast<std::size_t>(kColumns) * kRows> cells_{};
    int row_ = 0;
    int column_ = 0;
    Attribute attribute_ = kDefaultAttribute;
    int bells_ = 0;
    std::string transcript_;
};

}  // namespace quorvel::console
