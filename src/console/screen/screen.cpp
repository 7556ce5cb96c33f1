// The text-output rules on the 80x25 screen model: the item rule, the wrap
// at the last column, scrolling of the 24-line text area, the control bytes
// of printed text, and the transcript a redirected standard output receives.
//
// A cursor in column 80 is a pending wrap: the last column has just been
// filled and the move to the next row waits for the next character, so that
// a line end straight after a full line does not leave an empty row. The CR
// LF of such a wrap goes to the transcript when the line fills; settling the
// pending wrap later (by a character or a line end) adds nothing more, so a
// pending wrap set with move_cursor() has no CR LF of its own.
//
// Cursor-moving control bytes stay inside the text area. Right and left
// move to the next or previous cell in reading order, so they cross from the
// end of a row to the start of the next and back; they stop at the first and
// the last cell of the text area. Up and down stop at the first and last text
// row and never scroll. A pending wrap counts as the last column for them.
#include "console/screen/screen.hpp"

#include <algorithm>

#include "console/keys/keys.hpp"

namespace quorvel::console {

namespace {

// The bytes with a control meaning in printed text are named in keys.hpp
// (code::kBell, code::kTab, code::kFormFeed for clearing the text area, ...).

constexpr std::uint8_t kBlank = ' ';
constexpr int kTabWidth = 8;
constexpr int kLastColumn = kColumns - 1;
constexpr int kLastTextRow = kTextRows - 1;
constexpr std::string_view kTranscriptLineEnd = "\r\n";

// One step of a cursor-moving control byte; see the rules at the top.
void move_by_control(std::uint8_t byte, int& row, int& column) {
    column = std::min(column, kLastColumn);
    switch (byte) {
        case code::kCursorRight:
            if (column < kLastColumn) {
                ++column;
            } else if (row < kLastTextRow) {
                ++row;
                column = 0;
            }
            break;
        case code::kCursorLeft:
            if (column > 0) {
                --column;
            } else if (row > 0) {
                --row;
                column = kLastColumn;
            }
            break;
        case code::kCursorUp:
            row = std::max(row - 1, 0);
            break;
        case code::kCursorDown:
            row = std::min(row + 1, kLastTextRow);
            break;
        default:
            break;
    }
}

}  // namespace

Screen::Screen() = default;

void Screen::set_colour(int foreground) {
    attribute_ = attribute_.with_text_colour(foreground);
}

void Screen::clear() {
    // A redirected output has no screen to clear; it only gets a fresh line,
    // unless the cursor is already at the start of one (column 0, or a
    // pending wrap whose CR LF was written when its line filled).
    if (column_ > 0 && column_ < kColumns) {
        transcript_ += kTranscriptLineEnd;
    }
    std::fill(cells_.begin(), cells_.end(), Cell{kBlank, attribute_});
    row_ = 0;
    column_ = 0;
}

void Screen::print_text(std::string_view text) {
    // The item rule: an item longer than what is left of the row starts on
    // the next row instead of being split, unless the cursor is at the start
    // of a row (no row would hold it then; it wraps at the last column).
    // Every byte counts towards the length, control bytes included.
    const auto remaining = static_cast<std::size_t>(kColumns - column_);
    if (text.size() > remaining && column_ != 0) {
        line_end();
    }
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        switch (byte) {
            case code::kBell:
                ++bells_;
                transcript_ += c;
                break;
            case code::kTab:
                // At least one blank, then up to the next multiple of 8;
                // from column 72 on that is the end of the row.
                do {
                    put_glyph(kBlank);
                } while (column_ % kTabWidth != 0);
                break;
            case code::kLineFeed:
            case code::kEnter:
                line_end();
                break;
            case code::kHome:
                row_ = 0;
                column_ = 0;
                transcript_ += c;
                break;
            case code::kFormFeed:
                std::fill(cells_.begin(), cells_.begin() + index(kTextRows, 0),
                          Cell{kBlank, attribute_});
                row_ = 0;
                column_ = 0;
                transcript_ += c;
                break;
            case code::kCursorRight:
            case code::kCursorLeft:
            case code::kCursorUp:
            case code::kCursorDown:
                move_by_control(byte, row_, column_);
                transcript_ += c;
                break;
            default:
                put_glyph(byte);
                break;
        }
    }
}

void Screen::line_end() {
    // Right after a full row the wrap has already written its CR LF.
    if (column_ < kColumns) {
        transcript_ += kTranscriptLineEnd;
    }
    if (row_ < kLastTextRow) {
        ++row_;
    } else {
        scroll_text_area();
    }
    column_ = 0;
}

void Screen::put_glyph(std::uint8_t byte) {
    if (column_ >= kColumns) {
        // The pending wrap: its CR LF is already in the transcript.
        if (row_ < kLastTextRow) {
            ++row_;
        } else {
            scroll_text_area();
        }
        column_ = 0;
    }
    at(row_, column_) = Cell{byte, attribute_};
    ++column_;
    transcript_ += static_cast<char>(byte);
    if (column_ == kColumns) {
        transcript_ += kTranscriptLineEnd;
    }
}

void Screen::scroll_text_area() {
    const auto first = cells_.begin();
    std::copy(first + index(1, 0), first + index(kTextRows, 0), first);
    std::fill(first + index(kLastTextRow, 0), first + index(kTextRows, 0),
              Cell{kBlank, attribute_});
}

void Screen::move_cursor(int row, int column) {
    // Output never reaches the last row, so the cursor is kept off it too.
    row_ = std::clamp(row, 0, kLastTextRow);
    column_ = std::clamp(column, 0, kColumns);
}

std::string Screen::row_text(int row) const {
    std::string text;
    if (row < 0 || row >= kRows) {
        return text;
    }
    text.reserve(kColumns);
    for (int column = 0; column < kColumns; ++column) {
        text += static_cast<char>(at(row, column).byte);
    }
    return text;
}

std::string Screen::take_transcript() {
    std::string taken;
    taken.swap(transcript_);
    return taken;
}

int Screen::take_bells() {
    const int bells = bells_;
    bells_ = 0;
    return bells;
}

}  // namespace quorvel::console
