// The key handling of the field input's line editor. Each key string is first
// mapped onto one editing action, then the action is applied to the line,
// the cursor and the insert mode. The line never grows past its maximum length and
// the cursor never passes the end of the line, whatever keys arrive.
//
// Choices made where the key rules leave room:
// - Every code from 32 up is written, 127 and the bytes 128-255 included; the
//   screen shows them as characters of its character set.
// - Tab writes its blanks as if they were typed: replacing in overwrite mode,
//   inserted in insert mode. When the line fills up on the way, the blanks
//   that fit are written and one beep is given for the rest.
// - When there is no word to move to, the word keys leave the cursor where
//   it is (they still switch insert mode off).
// - Left at the start of the line, Backspace and Del on nothing, do nothing
//   and give no beep.
// - Ctrl-C and Ctrl-Break leave the text alone and put the cursor at its end,
//   where the break message is written.
// - A key string of a shape the keyboard never sends (more than two
//   characters, or two not starting with code 0) is an unused key: beep.
#include "console/field/line_editor.hpp"

#include "console/keys/keys.hpp"
#include "console/screen/ascii.hpp"

namespace quorvel::console {
namespace {

constexpr char kBlank = ' ';
constexpr std::size_t kTabWidth = 8;

enum class Action {
    write,
    accept,
    backspace,
    delete_here,
    erase_line,
    erase_to_end,
    left,
    right,
    home,
    end,
    word_left,
    word_right,
    tab,
    toggle_insert,
    insert_off,
    break_input,
    ignore,
    beep,
};

Action decode_control(char c) {
    switch (c) {
        case code::ctrl('A'):
        case code::ctrl('D'):
        case code::ctrl('O'):
        case code::ctrl('P'):
        case code::ctrl('Q'):
        case code::ctrl('S'):
        case code::ctrl('V'):
        case code::ctrl('W'):
        case code::ctrl('X'):
        case code::ctrl('Y'):
        case code::ctrl('Z'):
            return Action::write;
        case code::kEnter:
            return Action::accept;
        case code::kBackspace:
            return Action::backspace;
        case code::kEsc:
        case code::ctrl('U'):
            return Action::erase_line;
        case code::ctrl('E'):
            return Action::erase_to_end;
        case code::ctrl('K'):
            return Action::home;
        case code::ctrl('N'):
            return Action::end;
        case code::ctrl('B'):
            return Action::word_left;
        case code::ctrl('F'):
            return Action::word_right;
        case code::kTab:
            return Action::tab;
        case code::ctrl('R'):
            return Action::toggle_insert;
        case code::kLineFeed:
            return Action::insert_off;
        case code::kCtrlC:
            return Action::break_input;
        default:
            return Action::beep;
    }
}

Action decode_extended(Scan scan) {
    switch (scan) {
        case Scan::ctrl_break:
            return Action::break_input;
        case Scan::left:
            return Action::left;
        case Scan::right:
            return Action::right;
        case Scan::home:
            return Action::home;
        case Scan::end:
            return Action::end;
        case Scan::ctrl_left:
            return Action::word_left;
        case Scan::ctrl_right:
            return Action::word_right;
        case Scan::ctrl_end:
            return Action::erase_to_end;
        case Scan::insert:
            return Action::toggle_insert;
        case Scan::del:
            return Action::delete_here;
        case Scan::f1:
        case Scan::f2:
        case Scan::f3:
        case Scan::f4:
        case Scan::f5:
        case Scan::f6:
        case Scan::f7:
        case Scan::f8:
        case Scan::f9:
        case Scan::f10:
        case Scan::f11:
        case Scan::f12:
            return Action::ignore;
        default:
            return Action::beep;
    }
}

Action decode(std::string_view key) {
    if (key.empty()) {
        return Action::ignore;
    }
    if (is_extended(key)) {
        return decode_extended(scan_of(key));
    }
    if (key.size() != 1) {
        return Action::beep;
    }
    if (static_cast<unsigned char>(key[0]) >= ascii::kFirstPrintable) {
        return Action::write;
    }
    return decode_control(key[0]);
}

// Digits and letters of ASCII only; the bytes above 127 separate words.
bool is_word_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The start of the word left of `cursor`, or `cursor` itself when there is
// no word there.
std::size_t previous_word_start(const std::string& text, std::size_t cursor) {
    std::size_t i = cursor;
    while (i > 0 && !is_word_char(text[i - 1])) {
        --i;
    }
    if (i == 0) {
        return cursor;
    }
    while (i > 0 && is_word_char(text[i - 1])) {
        --i;
    }
    return i;
}

// The start of the first word right of `cursor` (not the word the cursor is
// in), or `cursor` itself when there is none.
std::size_t next_word_start(const std::string& text, std::size_t cursor) {
    std::size_t i = cursor;
    while (i < text.size() && is_word_char(text[i])) {
        ++i;
    }
    while (i < text.size() && !is_word_char(text[i])) {
        ++i;
    }
    return i < text.size() ? i : cursor;
}

// The editor's state as the key steps below change it.
struct Line {
    std::string& text;
    std::size_t& cursor;
    bool& insert;
    int& beeps;
    std::size_t max_length;
};

// Writes one character at the cursor; false when the line is full.
bool write(Line line, char c) {
    if (line.insert || line.cursor == line.text.size()) {
        if (line.text.size() >= line.max_length) {
            return false;
        }
        line.text.insert(line.cursor, 1, c);
    } else {
        line.text[line.cursor] = c;
    }
    ++line.cursor;
    return true;
}

// Writes blanks up to the next tab stop; false when the line filled first.
bool write_tab(Line line) {
    do {
        if (!write(line, kBlank)) {
            return false;
        }
    } while (line.cursor % kTabWidth != 0);
    return true;
}

// The keys that change the text: writing, deleting and the tab.
void edit_text(Line line, Action action, char typed) {
    switch (action) {
        case Action::write:
            if (!write(line, typed)) {
                ++line.beeps;
            }
            break;
        case Action::backspace:
            if (line.cursor > 0) {
                --line.cursor;
                line.text.erase(line.cursor, 1);
            } else if (!line.text.empty()) {
                line.text.erase(0, 1);
            }
            break;
        case Action::delete_here:
            if (line.cursor < line.text.size()) {
                line.text.erase(line.cursor, 1);
            }
            break;
        case Action::erase_line:
            line.text.clear();
            line.cursor = 0;
            line.insert = false;
            break;
        case Action::erase_to_end:
            line.text.erase(line.cursor);
            line.insert = false;
            break;
        case Action::tab:
            if (!write_tab(line)) {
                ++line.beeps;
            }
            break;
        default:
            break;
    }
}

// The keys that move the cursor or change the insert mode. Right at the end
// of the text writes a blank there.
void move_cursor(Line line, Action action) {
    switch (action) {
        case Action::left:
            if (line.cursor > 0) {
                --line.cursor;
            }
            line.insert = false;
            break;
        case Action::right:
            line.insert = false;
            if (line.cursor < line.text.size()) {
                ++line.cursor;
            } else if (!write(line, kBlank)) {
                ++line.beeps;
            }
            break;
        case Action::home:
            line.cursor = 0;
            line.insert = false;
            break;
        case Action::end:
            line.cursor = line.text.size();
            line.insert = false;
            break;
        case Action::word_left:
            line.cursor = previous_word_start(line.text, line.cursor);
            line.insert = false;
            break;
        case Action::word_right:
            line.cursor = next_word_start(line.text, line.cursor);
            line.insert = false;
            break;
        case Action::toggle_insert:
            line.insert = !line.insert;
            break;
        case Action::insert_off:
            line.insert = false;
            break;
        default:
            break;
    }
}

}  // namespace

void LineEditor::paste(std::string_view text) {
    const Line line{text_, cursor_, insert_, beeps_, max_length_};
    bool all_fit = true;
    for (const char c : text) {
        if (c == code::kTab) {
            all_fit = write_tab(line) && all_fit;
        } else if (static_cast<unsigned char>(c) >= ascii::kFirstPrintable) {
            all_fit = write(line, c) && all_fit;
        }
    }
    if (!all_fit) {
        ++beeps_;
    }
}

LineEditor::Result LineEditor::handle(std::string_view key) {
    const Line line{text_, cursor_, insert_, beeps_, max_length_};
    const Action action = decode(key);
    switch (action) {
        case Action::accept:
            insert_ = false;
            return Result::accepted;
        case Action::break_input:
            cursor_ = text_.size();
            return Result::broke;
        case Action::ignore:
            break;
        case Action::beep:
            ++beeps_;
            break;
        case Action::write:
        case Action::backspace:
        case Action::delete_here:
        case Action::erase_line:
        case Action::erase_to_end:
        case Action::tab:
            edit_text(line, action, key.empty() ? '\0' : key[0]);
            break;
        case Action::left:
        case Action::right:
        case Action::home:
        case Action::end:
        case Action::word_left:
        case Action::word_right:
        case Action::toggle_insert:
        case Action::insert_off:
            move_cursor(line, action);
            break;
    }
    return Result::editing;
}

int LineEditor::take_beeps() {
    const int beeps = beeps_;
    beeps_ = 0;
    return beeps;
}

}  // namespace quorvel::console
