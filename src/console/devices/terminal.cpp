// The terminal backend, the one file that talks to curses. It copies the
// screen model cell by cell into curses, whose own diffing sends only what
// changed, and turns curses input into key strings through the pure decoder.
//
// Two choices keep what a key sends small. Curses' colour pair 0 is made the
// program's text colour (cyan on black), so plain text needs no colour
// sequence at all and the reset to pair 0 that curses sends at the end of
// every update costs nothing unless the last cell written was another
// colour. And a row's trailing blanks are handed to curses in that colour
// whatever colour the model gave them: a blank shows only its background, so
// the terminal looks the same, but the blanks behind the highlighted name no
// longer differ from the plain ones, and moving the highlight does not make
// curses erase them again.
#include "console/devices/terminal.hpp"

#include <curses.h>
#include <poll.h>
#include <term.h>
#include <unistd.h>

#include <langinfo.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cwchar>
#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "console/ending/ending.hpp"
#include "console/keys/key_decode.hpp"
#include "console/screen/cp437.hpp"

namespace quorvel::console {

namespace {

// How long curses waits after Esc for the rest of a key's sequence.
constexpr int kEscapeDelayMs = 25;

// The attribute curses' colour pair 0 shows, where the terminal lets pair 0
// be set: cyan on black, the colour nearly every cell of the menu has.
constexpr Attribute kPlainAttribute{AttributeParts{.foreground = 3}};

// Text colours that show the menu's own text (cyan, and the default light
// grey); without colours, cells in any other one show in reverse video.
constexpr int kCyan = 3;
constexpr int kLightGrey = 7;

// The text colours 0 to 7 in the PC's order (blue 1, green 2, cyan 3, red 4,
// magenta 5, brown 6) as the terminal's colour numbers, whose order differs.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The fixed curses key codes and the keys they are.
const std::pair<int, NamedKey> kCursesKeys[] = {
    {KEY_UP, NamedKey::up},
    {KEY_DOWN, NamedKey::down},
    {KEY_LEFT, NamedKey::left},
    {KEY_RIGHT, NamedKey::right},
    {KEY_HOME, NamedKey::home},
    {KEY_A1, NamedKey::home},
    {KEY_END, NamedKey::end},
    {KEY_C1, NamedKey::end},
    {KEY_PPAGE, NamedKey::page_up},
    {KEY_A3, NamedKey::page_up},
    {KEY_NPAGE, NamedKey::page_down},
    {KEY_C3, NamedKey::page_down},
    {KEY_IC, NamedKey::insert},
    {KEY_DC, NamedKey::del},
    {KEY_BACKSPACE, NamedKey::backspace},
    {KEY_ENTER, NamedKey::enter},
    {KEY_BTAB, NamedKey::shift_tab},
    {KEY_BREAK, NamedKey::ctrl_break},
    {KEY_F(1), NamedKey::f1},
    {KEY_F(2), NamedKey::f2},
    {KEY_F(3), NamedKey::f3},
    {KEY_F(4), NamedKey::f4},
    {KEY_F(5), NamedKey::f5},
    {KEY_F(6), NamedKey::f6},
    {KEY_F(7), NamedKey::f7},
    {KEY_F(8), NamedKey::f8},
    {KEY_F(9), NamedKey::f9},
    {KEY_F(10), NamedKey::f10},
    {KEY_F(11), NamedKey::f11},
    {KEY_F(12), NamedKey::f12},
};

// Ctrl with the cursor keys has no fixed curses code: it is found by its
// terminfo capability, or by the sequence xterm-like terminals send.
struct ModifiedKey {
    const char* capability;
    const char* xterm_sequence;
    NamedKey key;
};
const ModifiedKey kModifiedKeys[] = {
    {"kLFT5", "\033[1;5D", NamedKey::ctrl_left},
    {"kRIT5", "\033[1;5C", NamedKey::ctrl_right},
    {"kUP5", "\033[1;5A", NamedKey::ctrl_up},
    {"kDN5", "\033[1;5B", NamedKey::ctrl_down},
    {"kHOM5", "\033[1;5H", NamedKey::ctrl_home},
    {"kEND5", "\033[1;5F", NamedKey::ctrl_end},
    {"kPRV5", "\033[5;5~", NamedKey::ctrl_page_up},
    {"kNXT5", "\033[6;5~", NamedKey::ctrl_page_down},
    {"kIC5", "\033[2;5~", NamedKey::ctrl_insert},
    {"kDC5", "\033[3;5~", NamedKey::ctrl_delete},
};

// Whether a string capability is there: curses gives a null pointer for a
// missing one and the address -1 for a cancelled one.
bool usable(const char* capability) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the marker is defined so.
    return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

}  // namespace

struct Terminal::State {
    SCREEN* screen = nullptr;
    bool started = false;
    KeyboardUse use = KeyboardUse::read_keys;
    bool unicode = true;
    bool colours = false;
    bool plain_is_pair_zero = false;     // pair 0 shows kPlainAttribute
    const char* cursor_style = nullptr;  // DECSCUSR, where the terminal has it
    const char* cursor_style_reset = nullptr;
    int sent_style = -1;  // the cursor style last sent, -1 for none
    std::vector<std::pair<int, NamedKey>> key_codes;
    std::map<std::pair<int, int>, short> pairs;  // foreground and background -> colour pair
    std::deque<TerminalInput> pending;
    Screen shown;
    bool drawn = false;  // `shown` is what curses holds
    CursorShape cursor = CursorShape::hidden;
    bool too_small = false;

    short pair_for(Attribute attribute) {
        if (!colours) {
            return 0;
        }
        const std::pair key{attribute.foreground(), attribute.background()};
        if (plain_is_pair_zero &&
            key == std::pair{kPlainAttribute.foreground(), kPlainAttribute.background()}) {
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
        if (!colours && attribute.foreground() != kCyan && attribute.foreground() != kLightGrey) {
            attrs |= A_REVERSE;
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
            attribute = Attribute(AttributeParts{.foreground = kPlainAttribute.foreground(),
                                                 .background = attribute.background(),
                                                 .bright = kPlainAttribute.bright()});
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
            sequence += exit_attribute_mode;
        }
        if (colours && usable(set_a_foreground)) {
            sequence += tiparm(set_a_foreground, kCursesColour[attribute.foreground()]);
            if (attribute.background() != 0 && usable(set_a_background)) {
                sequence += tiparm(set_a_background, kCursesColour[attribute.background()]);
            }
        }
        if (attribute.bright() && usable(enter_bold_mode)) {
            sequence += enter_bold_mode;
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
                out += exit_attribute_mode;
            }
            if (row < last_row) {
                out += "\r\n";
            }
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
    }

    void draw_too_small() {
        erase();
        curs_set(0);
        const std::string message = "This needs a terminal of at least 80 columns by 25 lines;";
        const std::string size = "this one has " + std::to_string(COLS) + " by " +
                                 std::to_string(LINES) + ". Please enlarge it.";
        mvaddnstr(0, 0, message.c_str(), COLS);
        mvaddnstr(1, 0, size.c_str(), COLS);
        refresh();
        drawn = false;
    }

    void draw() {
        too_small = LINES < kRows || COLS < kColumns;
        if (too_small) {
            draw_too_small();
            return;
        }
        for (int row = 0; row < kRows; ++row) {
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

Terminal::Terminal(KeyboardUse use) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.use = use;
    s.screen = newterm(nullptr, stdout, stdin);
    if (s.screen == nullptr) {
        throw std::runtime_error("unknown terminal type");
    }
    set_term(s.screen);
    s.started = true;
    const char* codeset = nl_langinfo(CODESET);
    s.unicode = codeset != nullptr && std::string_view(codeset) == "UTF-8";

    set_escdelay(kEscapeDelayMs);
    if (use == KeyboardUse::read_keys) {
        raw();  // Ctrl-C is a key, not a signal
    } else {
        cbreak();  // keys come from elsewhere; Ctrl-C still interrupts
    }
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    if (has_colors()) {
        start_color();
        s.colours = true;
        s.plain_is_pair_zero =
            assume_default_colors(kCursesColour[kPlainAttribute.foreground()],
                                  kCursesColour[kPlainAttribute.background()]) == OK;
    }
    curs_set(0);

    s.key_codes.assign(std::begin(kCursesKeys), std::end(kCursesKeys));
    int private_code = KEY_MAX + 1;
    for (const ModifiedKey& modified : kModifiedKeys) {
        char* sequence = tigetstr(const_cast<char*>(modified.capability));
        int code = usable(sequence) ? key_defined(sequence) : 0;
        if (code <= 0 && key_defined(modified.xterm_sequence) == 0) {
            define_key(modified.xterm_sequence, private_code);
            code = private_code++;
        }
        if (code > 0) {
            s.key_codes.emplace_back(code, modified.key);
        }
    }
    char* style = tigetstr(const_cast<char*>("Ss"));
    char* style_reset = tigetstr(const_cast<char*>("Se"));
    if (usable(style)) {
        s.cursor_style = style;
        s.cursor_style_reset = usable(style_reset) ? style_reset : nullptr;
    }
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
    if (s.cursor_style_reset != nullptr && s.sent_style != -1) {
        putp(s.cursor_style_reset);
        std::fflush(stdout);
    }
    curs_set(1);
    refresh();
    endwin();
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

void Terminal::beep() {
    if (state_->started) {
        ::beep();
    }
}

void Terminal::discard_typed() {
    if (state_->started) {
        flushinp();
        state_->pending.clear();
    }
}

Key Terminal::next_key(int wait_ms) {
    State& s = *state_;
    if (!s.started) {
        end_program();
    }
    const auto read_input = [&](int wait) -> std::optional<TerminalInput> {
        if (!s.pending.empty()) {
            const TerminalInput input = s.pending.front();
            s.pending.pop_front();
            return input;
        }
        timeout(wait);
        wint_t c = 0;
        const int got = get_wch(&c);
        if (got == ERR) {
            return std::nullopt;
        }
        if (got == KEY_CODE_YES) {
            if (c == KEY_RESIZE) {
                s.draw();
                return std::nullopt;
            }
            for (const auto& [code, key] : s.key_codes) {
                if (code == static_cast<int>(c)) {
                    return TerminalInput::special(key);
                }
            }
            return TerminalInput::special(NamedKey::other);
        }
        return TerminalInput::typed(static_cast<char32_t>(c));
    };

    const std::optional<TerminalInput> first = read_input(wait_ms);
    if (!first) {
        // A terminal that has gone away reports no keys at once, for ever.
        pollfd watched{STDIN_FILENO, 0, 0};
        if (::poll(&watched, 1, 0) == 1 &&
            (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            end_by_signal(SIGHUP);
        }
        return Key();
    }
    std::optional<TerminalInput> next;
    if (first->kind == TerminalInput::Kind::character && first->character == code::kEsc) {
        next = read_input(0);
    }
    const DecodedKey decoded = decode_terminal_input(*first, next);
    if (next && !decoded.used_next) {
        s.pending.push_front(*next);
    }
    if (decoded.refused) {
        ::beep();
    }
    if (s.too_small) {
        return Key();
    }
    return decoded.key;
}

}  // namespace quorvel::console
