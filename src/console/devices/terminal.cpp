// The terminal backend, the one file that talks to curses. It copies the
// screen model cell by cell into curses, whose own diffing sends only what
// changed, and hands the bytes curses reads to the key decoder (curses' own
// key decoding is off: it would split every sequence its terminfo entry does
// not list). Every terminfo string it sends itself goes through tputs, so
// that padding is honoured instead of printed. Where the terminal's entry
// has the strings for it (BE and BD), bracketed paste is on while the
// program reads keys here, so that a paste arrives marked and is one key.
// The screen's last row is only ever blank, so a terminal of 24 lines is
// large enough; a smaller one shows a message instead until it grows. With
// NO_COLOR set no colour pair is made at all.
//
// Where it reads keys, the program follows a suspend itself (curses' own
// handler would not know these modes): it gives them back before it stops
// and sets them again, with the screen drawn anew, when it continues.
//
// Two choices keep what a key sends small. Curses' colour pair 0 is made the
// plain attribute the program hands over at the start (the colour nearly
// every cell of its screens has), so plain text needs no colour sequence at
// all and the reset to pair 0 that curses sends at the end of every update
// costs nothing unless the last cell written was another colour. And a row's
// trailing blanks are handed to curses in that colour whatever colour the
// model gave them: a blank shows only its background, so the terminal looks
// the same, but the blanks behind the highlighted name no longer differ from
// the plain ones, and moving the highlight does not make curses erase them
// again.
#include "console/devices/terminal.hpp"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <langinfo.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/ending/ending.hpp"
#include "console/ending/signals.hpp"
#include "console/keys/key_decode.hpp"
#include "console/posix_io.hpp"
#include "console/screen/cp437.hpp"
#include "console/screen/utf8.hpp"

namespace quorvel::console {

namespace {

#ifndef QUORVEL_HAVE_TIPARM
// A curses without tiparm (macOS's own) has X/Open's tparm with its nine
// parameters; every capability here takes one.
char* tiparm(const char* capability, int parameter) {
    return tparm(const_cast<char*>(capability), static_cast<long>(parameter), 0L, 0L, 0L, 0L, 0L,
                 0L, 0L, 0L);
}
#endif

// The text colours 0 to 7 in the PC's order (blue 1, green 2, cyan 3, red 4,
// magenta 5, brown 6) as the terminal's colour numbers, whose order differs.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// What the message of a terminal too small for the screen says after its
// size, and the keys that do it (keys_leave).
constexpr std::string_view kLeaveKeys = "Or press q, Esc or Ctrl-C to leave.";

// The keys that end the program while the terminal is too small for the
// screen, as Exit does: the menu cannot be seen, so nothing else is run.
bool leaves_too_small_terminal(const Key& key) {
    return key == "q" || key == ordinary_key(code::kEsc) || key == ordinary_key(code::kCtrlC);
}

// Whether a string capability is there: curses gives a null pointer for a
// missing one and the address -1 for a cancelled one.
bool usable(const char* capability) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the marker is defined so.
    return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

// The terminfo string of the loaded terminal description, empty when it has
// none.
std::string terminfo_string(const char* capability) {
    const char* value = tigetstr(const_cast<char*>(capability));
    return usable(value) ? std::string(value) : std::string();
}

// Whether curses can draw the screen on the terminal description loaded: it
// must move the cursor anywhere, which a printing terminal or a generic
// entry such as "dumb" cannot.
bool can_address_cursor() {
    return usable(tigetstr(const_cast<char*>("cup"))) && tigetflag(const_cast<char*>("hc")) <= 0 &&
           tigetflag(const_cast<char*>("gn")) <= 0;
}

// tputs hands what it sends to a function of one character; as_sent() points
// this at the string it fills.
std::string* g_tputs_output = nullptr;

int append_to_tputs_output(int c) {
    g_tputs_output->push_back(static_cast<char>(c));
    return c;
}

// A terminfo string as it is sent to the terminal: tputs carries out its
// padding (a "$<2>" is a delay, never text).
std::string as_sent(const char* sequence) {
    std::string out;
    g_tputs_output = &out;
    tputs(sequence, 1, append_to_tputs_output);
    g_tputs_output = nullptr;
    return out;
}

// Whether the user asked for no colour: NO_COLOR set and not empty, the
// convention many terminal programs follow. Without colours the highlighted
// link is shown in reverse video instead.
bool colour_refused() {
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && *value != '\0';
}

}  // namespace

struct Terminal::State {
    SCREEN* screen = nullptr;
    bool started = false;
    KeyboardUse use = KeyboardUse::read_keys;
    bool unicode = true;
    bool colours = false;
    // The attribute of plain text, which pair 0 shows where the terminal
    // lets it be set. Without colours, cells in its text colour and in the
    // screen's default one show as they are, and any other in reverse video.
    Attribute plain = kDefaultAttribute;
    bool plain_is_pair_zero = false;     // pair 0 shows `plain`
    attr_t highlight = A_REVERSE;        // without colours: reverse video, else standout
    const char* cursor_style = nullptr;  // DECSCUSR, where the terminal has it
    const char* cursor_style_reset = nullptr;
    int sent_style = -1;                         // the cursor style last sent, -1 for none
    std::map<std::pair<int, int>, short> pairs;  // foreground and background -> colour pair
    std::optional<KeyReader> keys;
    std::string pasted;               // the text of the last paste key
    const char* paste_off = nullptr;  // BD, once BE has been sent
    Screen shown;
    bool drawn = false;  // `shown` is what curses holds
    CursorShape cursor = CursorShape::hidden;
    bool too_small = false;

    short pair_for(Attribute attribute) {
        if (!colours) {
            return 0;
        }
        const std::pair key{attribute.foreground(), attribute.background()};
        if (plain_is_pair_zero && key == std::pair{plain.foreground(), plain.background()}) {
            return 0;
        }
        if (const auto found = pairs.find(key); found != pairs.end()) {
            return found->second;
        }
        const auto pair = static_cast<short>(pairs.size() + 1);
        if (pair >= COLOR_PAIRS) {
            return 0;
        }
        init_pair(pair, kCursesColour[attribute.foreground()],
                  kCursesColour[attribute.background()]);
        pairs.emplace(key, pair);
        return pair;
    }

    attr_t attributes_for(Attribute attribute) const {
        attr_t attrs = A_NORMAL;
        if (attribute.bright()) {
            attrs |= A_BOLD;
        }
        if (attribute.blink()) {
            attrs |= A_BLINK;
        }
        // Without colours the highlighted (red) link still has to stand out.
        if (!colours && attribute.foreground() != plain.foreground() &&
            attribute.foreground() != kDefaultAttribute.foreground()) {
            attrs |= highlight;
        }
        return attrs;
    }

    // Bytes that show as an empty cell (the blank and the zero byte).
    static bool is_blank(std::uint8_t byte) { return byte == ' ' || byte == 0; }

    // `blank_tail` marks a cell in the row's run of trailing blanks, which is
    // given the plain foreground (see the top of the file).
    void put_cell(int row, int column, const Cell& cell, bool blank_tail) {
        wchar_t text[2] = {0, 0};
        if (unicode) {
            text[0] = static_cast<wchar_t>(cp437::glyph(cell.byte));
        } else {
            text[0] = static_cast<wchar_t>(cp437::ascii_stand_in(cell.byte));
        }
        if (text[0] == 0) {
            text[0] = L' ';
        }
        Attribute attribute = cell.attribute;
        // Without colours the highlight is reverse video, and its blanks show.
        if (blank_tail && colours) {
            attribute = Attribute(AttributeParts{.foreground = plain.foreground(),
                                                 .background = attribute.background(),
                                                 .bright = plain.bright()});
        }
        cchar_t cc;
        const short pair = pair_for(attribute);
        setcchar(&cc, text, attributes_for(attribute), pair, nullptr);
        mvadd_wch(row, column, &cc);
    }

    static void set_cursor(CursorShape shape, int row, int column) {
        // Even hidden, the cursor stands where the screen's cursor is.
        move(row, std::min(column, kColumns - 1));
        if (shape == CursorShape::hidden) {
            curs_set(0);
            return;
        }
        curs_set(shape == CursorShape::block ? 2 : 1);
    }

    // The cursor's shape, where the terminal can set it: sent after curses'
    // update and flushed at once, since it bypasses curses' own output, and
    // only when it changes.
    void set_cursor_style(CursorShape shape) {
        if (cursor_style == nullptr || shape == CursorShape::hidden) {
            return;
        }
        // 4: steady underline, 2: steady block.
        const int style = shape == CursorShape::block ? 2 : 4;
        if (style != sent_style) {
            putp(tiparm(cursor_style, style));
            std::fflush(stdout);
            sent_style = style;
        }
    }

    // The terminal's own colour sequence for a cell's attribute.
    std::string colour_sequence(Attribute attribute) const {
        std::string sequence;
        if (usable(exit_attribute_mode)) {
            sequence += as_sent(exit_attribute_mode);
        }
        if (colours && usable(set_a_foreground)) {
            sequence += as_sent(tiparm(set_a_foreground, kCursesColour[attribute.foreground()]));
            if (attribute.background() != 0 && usable(set_a_background)) {
                sequence +=
                    as_sent(tiparm(set_a_background, kCursesColour[attribute.background()]));
            }
        }
        if (attribute.bright() && usable(enter_bold_mode)) {
            sequence += as_sent(enter_bold_mode);
        }
        return sequence;
    }

    // The program's last screen, written again on the terminal's normal
    // screen once curses has left its own, up to the cursor: the screen
    // stays in view and the shell goes on where the program's cursor was.
    void print_last_screen() const {
        const int last_row = std::min(shown.cursor_row(), kTextRows - 1);
        std::string out;
        std::mbstate_t state{};
        char bytes[MB_LEN_MAX];
        for (int row = 0; row <= last_row; ++row) {
            int end =
                row == shown.cursor_row() ? std::min(shown.cursor_column(), kColumns) : kColumns;
            const auto blank = [&](int column) {
                const Cell& cell = shown.at(row, column);
                return is_blank(cell.byte) && cell.attribute.background() == 0;
            };
            while (end > 0 && blank(end - 1)) {
                --end;
            }
            std::optional<Attribute> current;
            for (int column = 0; column < end; ++column) {
                const Cell& cell = shown.at(row, column);
                if (cell.attribute != current) {
                    out += colour_sequence(cell.attribute);
                    current = cell.attribute;
                }
                const wchar_t glyph = unicode
                                          ? static_cast<wchar_t>(cp437::glyph(cell.byte))
                                          : static_cast<wchar_t>(cp437::ascii_stand_in(cell.byte));
                const std::size_t length = std::wcrtomb(bytes, glyph, &state);
                out.append(length == static_cast<std::size_t>(-1) ? "?"
                                                                  : std::string(bytes, length));
            }
            if (usable(exit_attribute_mode)) {
                out += as_sent(exit_attribute_mode);
            }
            if (row < last_row) {
                out += "\r\n";
            }
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
    }

    // The message of a terminal too small for the screen, its words wrapped
    // at the terminal's width, with the keys that leave.
    void draw_too_small() {
        erase();
        curs_set(0);
        const std::string message =
            "This needs a terminal of at least " + std::to_string(kColumns) + " columns by " +
            std::to_string(kTextRows) + " lines; this one has " + std::to_string(COLS) + " by " +
            std::to_string(LINES) + ". Please enlarge it.";
        const int row = draw_wrapped(0, message);
        // Keys that come from elsewhere are not read here.
        if (use == KeyboardUse::read_keys) {
            draw_wrapped(row + 1, kLeaveKeys);
        }
        refresh();
        drawn = false;
    }

    // Writes `text` from `row` on, a line break before any word that would
    // pass the last column; returns the row after the last one written.
    static int draw_wrapped(int row, std::string_view text) {
        const auto width = static_cast<std::size_t>(std::max(COLS, 1));
        while (!text.empty() && row < LINES) {
            std::size_t length = std::min(text.size(), width);
            if (length < text.size()) {
                const std::size_t space = text.rfind(' ', length);
                if (space != std::string_view::npos && space > 0) {
                    length = space;
                }
            }
            mvaddnstr(row, 0, std::string(text.substr(0, length)).c_str(),
                      static_cast<int>(length));
            text.remove_prefix(length);
            while (!text.empty() && text.front() == ' ') {
                text.remove_prefix(1);
            }
            ++row;
        }
        return row;
    }

    // Gives the terminal its own modes back, as at an ending: the cursor's
    // style and the key modes off, then curses' own (the shell's terminal
    // mode, the normal screen, a visible cursor).
    void give_back_modes() {
        if (cursor_style_reset != nullptr && sent_style != -1) {
            putp(cursor_style_reset);
            std::fflush(stdout);
        }
        sent_style = -1;
        if (paste_off != nullptr) {
            putp(paste_off);
        }
        if (usable(keypad_local)) {
            putp(keypad_local);
        }
        curs_set(1);
        refresh();
        endwin();
    }

    // After a stop: the program's terminal mode again, every mode it sets
    // (keypad transmit, bracketed paste, the cursor and its style), and the
    // screen drawn again in full, as whoever had the terminal meanwhile
    // left it as they liked.
    void take_modes_again();

    void draw() {
        // Row 24 is only ever blank, so a terminal of 24 lines shows all
        // the screen holds; one of 25 or more shows the blank row too.
        too_small = LINES < kTextRows || COLS < kColumns;
        if (too_small) {
            draw_too_small();
            return;
        }
        const int rows = std::min(LINES, kRows);
        for (int row = 0; row < rows; ++row) {
            int tail = kColumns;
            while (tail > 0 && is_blank(shown.at(row, tail - 1).byte)) {
                --tail;
            }
            for (int column = 0; column < kColumns; ++column) {
                put_cell(row, column, shown.at(row, column), column >= tail);
            }
        }
        drawn = true;
        set_cursor(cursor, shown.cursor_row(), shown.cursor_column());
        refresh();
        set_cursor_style(cursor);
    }
};

namespace {

// Puts the terminal in the modes its keys are read in: keypad transmit, and
// for a terminal whose keys the program reads, bracketed paste where the
// terminfo entry has it. Returns the string that ends bracketed paste, or
// nullptr when it was not started.
const char* start_key_modes(Terminal::KeyboardUse use) {
    // Curses delivers the bytes as they come (keypad off); the decoder
    // makes keys of them. The terminal is still put in keypad transmit mode,
    // as curses would, where the key strings of its terminfo entry hold.
    if (usable(keypad_xmit)) {
        putp(keypad_xmit);
    }
    const char* started = nullptr;
    if (use == Terminal::KeyboardUse::read_keys) {
        const char* paste_on = tigetstr(const_cast<char*>("BE"));
        const char* paste_off = tigetstr(const_cast<char*>("BD"));
        if (usable(paste_on) && usable(paste_off)) {
            putp(paste_on);
            started = paste_off;
        }
    }
    // What putp sends waits in standard output's buffer, not curses' own:
    // send it now, not at the end.
    std::fflush(stdout);
    return started;
}

}  // namespace

void Terminal::State::take_modes_again() {
    reset_prog_mode();
    clearok(curscr, TRUE);
    draw();
    paste_off = start_key_modes(use);
}

Terminal::Terminal(KeyboardUse use, Attribute plain) : state_(std::make_unique<State>()) {
    // A terminal curses cannot draw on gets the plain output instead, as an
    // unknown one does: the caller takes the exception for that.
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
        throw Unusable("unknown terminal type");
    }
    const bool addressable = can_address_cursor();
    del_curterm(cur_term);
    if (!addressable) {
        throw Unusable("the terminal cannot move its cursor");
    }
    State& s = *state_;
    s.use = use;
    s.plain = plain;
    if (use == KeyboardUse::read_keys) {
        // Before curses starts, so that the program's own handling of a
        // suspend, which knows its modes, is the one in place.
        install_suspend_handlers();
    }
    s.screen = newterm(nullptr, stdout, stdin);
    if (s.screen == nullptr) {
        throw Unusable("unknown terminal type");
    }
    set_term(s.screen);
    s.started = true;
    s.unicode = utf8::environment_is_utf8();

    if (use == KeyboardUse::read_keys) {
        raw();  // Ctrl-C is a key, not a signal
    } else {
        cbreak();  // keys come from elsewhere; Ctrl-C still interrupts
    }
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    s.paste_off = start_key_modes(use);
    if (has_colors() && !colour_refused()) {
        start_color();
        s.colours = true;
        s.plain_is_pair_zero = assume_default_colors(kCursesColour[plain.foreground()],
                                                     kCursesColour[plain.background()]) == OK;
    }
    if (!usable(enter_reverse_mode)) {
        s.highlight = A_STANDOUT;
    }
    curs_set(0);
    s.keys.emplace(KeyDecoder(s.unicode ? Encoding::utf8 : Encoding::single_byte, terminfo_string));

    char* style = tigetstr(const_cast<char*>("Ss"));
    char* style_reset = tigetstr(const_cast<char*>("Se"));
    if (usable(style)) {
        s.cursor_style = style;
        s.cursor_style_reset = usable(style_reset) ? style_reset : nullptr;
    }
}

KeyDecoder terminal_key_decoder(int fd, Encoding encoding) {
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) {
        return KeyDecoder(encoding);
    }
    KeyDecoder decoder(encoding, terminfo_string);
    del_curterm(cur_term);
    return decoder;
}

Terminal::~Terminal() {
    stop();
}

void Terminal::stop() {
    State& s = *state_;
    if (!s.started) {
        return;
    }
    s.started = false;
    s.give_back_modes();
    if (s.drawn) {
        s.print_last_screen();
    }
    std::fflush(stdout);
    delscreen(s.screen);
    s.screen = nullptr;
}

void Terminal::show(const Screen& screen, CursorShape cursor) {
    State& s = *state_;
    if (!s.started) {
        return;
    }
    s.shown = screen;
    s.cursor = cursor;
    s.draw();
}

int Terminal::rows_shown() const {
    return state_->started ? std::clamp(LINES, kTextRows, kRows) : kRows;
}

void Terminal::beep() {
    if (state_->started) {
        ::beep();
    }
}

void Terminal::discard_typed() {
    if (state_->started) {
        flushinp();
        state_->keys->discard();
    }
}

void Terminal::set_near_letters(NearLetters use) {
    if (state_->keys) {
        state_->keys->set_near_letters(use);
    }
}

std::string Terminal::pasted_text() const {
    return state_->pasted;
}

Key Terminal::next_key(int wait_ms, const KeyWaits& waits) {
    State& s = *state_;
    if (!s.started) {
        end_program();
    }
    const auto read_byte = [&](int wait) -> KeyReader::Got {
        timeout(wait);
        const int c = getch();
        if (c == ERR) {
            // A terminal that has gone away reports no keys at once, for ever.
            if (input_closed(STDIN_FILENO)) {
                end_by_signal(SIGHUP);
            }
            return {.kind = KeyReader::Got::Kind::timeout};
        }
        if (c == KEY_RESIZE) {
            s.draw();
            return {.kind = KeyReader::Got::Kind::interrupted};
        }
        if (c < 0 || c > UCHAR_MAX) {
            return {.kind = KeyReader::Got::Kind::interrupted};
        }
        return {.kind = KeyReader::Got::Kind::byte, .byte = static_cast<char>(c)};
    };
    const SuspendSteps suspend{.give_back = [&] { s.give_back_modes(); },
                               .take_again = [&](Stopped) { s.take_modes_again(); }};
    follow_suspend(suspend);
    DecodedKey decoded = s.keys->next(wait_ms, waits, read_byte);
    follow_suspend(suspend);
    if (decoded.refused) {
        ::beep();
    }
    if (s.too_small) {
        if (leaves_too_small_terminal(decoded.key)) {
            end_program();
        }
        return Key();
    }
    if (decoded.key == extended_key(Scan::paste)) {
        s.pasted = std::move(decoded.text);
    }
    return decoded.key;
}

}  // namespace quorvel::console
