// The console the rest of the program talks to: text output in the screen's
// rules, colours, the number format, prompted field input and key reading,
// over whichever devices the program was started with.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/devices/device.hpp"
#include "console/ending/ending.hpp"
#include "console/field/line_editor.hpp"
#include "console/keys/keys.hpp"
#include "console/numbers/reals.hpp"
#include "console/screen/screen.hpp"

namespace quorvel::console {

// The brief pause before the final wait after a failure or a break, in which
// typed keys are thrown away, so a key typed in the moment of the failure
// does not dismiss the report unseen.
inline constexpr std::chrono::milliseconds kReportPause{400};

// What the console works over: where keys come from, and where the screen
// goes (the terminal, a redirected standard output, or, in tests, neither).
// With keys from a stream or a redirected output, finish() leaves out the
// final wait after a failure or a break.
struct ConsoleDevices {
    KeySource& keys;
    Display* display = nullptr;      // the terminal, or nothing
    OutputStream* stream = nullptr;  // a redirected standard output, or nothing
};

// What Esc does in a prompt whose field is empty: what it does on typed
// text (erase the line, which leaves it empty), or leave the command the
// prompt belongs to, which the player's menu asks for.
enum class EmptyFieldEscape { erases, leaves_command };

// What input_field throws when Esc leaves the command: the menu's loop takes
// it and draws the menu again. Nothing is written, since every command asks
// its prompts before it writes.
struct CommandLeft {};

class Console {
  public:
    explicit Console(ConsoleDevices devices);

    void set_colour(int foreground) { screen_.set_colour(foreground); }
    void clear_screen();
    void print_text(std::string_view text);
    void print_line(std::string_view text = {});
    // A number in the number format (single or double precision), then a
    // line end.
    void print_single_line(Single value);
    void print_double_line(Double value);

    // Shows the prompt, reads one answer and returns it fitted to `width`.
    // Throws CommandLeft for Esc in the empty field, where set so.
    std::string input_field(std::string_view prompt, std::size_t width);
    void set_empty_field_escape(EmptyFieldEscape escape) { empty_field_escape_ = escape; }

    // A key string without waiting; empty when no key is waiting.
    Key poll_key();
    // Waits for a key and returns it. A whole bracketed paste is one key,
    // the extended key Scan::paste, whose text pasted_text() then holds.
    Key read_key();
    // The text of the last paste key poll_key or read_key gave: the pasted
    // characters as their keys would type them (bytes of the screen's
    // character set), control bytes dropped, at most 255.
    const std::string& pasted_text() const { return pasted_text_; }

    // How long a wait for a single key waits after an Esc, and any wait
    // between the bytes of a key's sequence (kSequenceGapMs unless set).
    void set_key_wait(int milliseconds) { key_wait_ms_ = milliseconds; }

    // What Ctrl-Z typed on a terminal does: it is a key like any other, or
    // it stops the program as a SIGTSTP does (the screen drawn again, as it
    // was, when the program continues).
    enum class CtrlZ { key, suspends };
    void set_ctrl_z(CtrlZ use) { ctrl_z_ = use; }

    // What a letter the screen's code page lacks, typed or pasted on a
    // terminal, becomes: refused as any character it cannot show (unless
    // set), or typed as its near letter.
    void set_near_letters(NearLetters use) { devices_.keys.set_near_letters(use); }

    // For a field its caller draws itself, such as the menu's find: shows
    // the screen with a field's cursor at (row, column), a block in insert
    // mode and an underline otherwise, and waits for a key. A lone Esc is
    // Esc here only once the key wait passes, as at the menu, so that no
    // rest of a key cut after its Esc ever reaches the menu. A redirected
    // input gives its bytes one key each here too.
    Key read_field_key(int row, int column, bool insert_mode);
    // Hands a field's key to its editor: a paste's text is typed as a
    // field types it (Tab kept), any other key is handled, and the keys the
    // editor refused beep.
    LineEditor::Result type_key(LineEditor& editor, const Key& key);
    // Sounds `count` beeps on the terminal (a field's refused keys).
    void beep(int count);

    // The last steps of an ending after a failure or a break: the report
    // line (failures only) and, on a terminal, "Hit any key to return to
    // system" with its wait. Any ending flushes what was printed.
    void finish(const Ending& ending);

    const Screen& screen() const { return screen_; }
    // For a picture drawn cell by cell rather than printed (the player's
    // preview of a world), all 25 rows included.
    Screen& screen_cells() { return screen_; }
    // Whether the screen is shown at all: false with a redirected standard
    // output, which takes only printed text.
    bool shows_screen() const { return devices_.display != nullptr; }
    // The rows of the screen the display shows (Display::rows_shown).
    int rows_shown() const {
        return devices_.display != nullptr ? devices_.display->rows_shown() : kRows;
    }

  private:
    void flush();
    void show(CursorShape cursor);
    void sound_bells();
    Key wait_for_key(const KeyWaits& waits);
    // The waits of a key with no use for a lone Esc, and of field input.
    KeyWaits single_key_waits() const;
    KeyWaits field_waits() const;
    void keep_pasted_text(const Key& key);
    std::string edit_line();
    std::string read_stream_line();
    void write_unwrapped(std::string_view text);

    ConsoleDevices devices_;
    Screen screen_;
    int key_wait_ms_ = kSequenceGapMs;
    EmptyFieldEscape empty_field_escape_ = EmptyFieldEscape::erases;
    CtrlZ ctrl_z_ = CtrlZ::key;
    std::string pasted_text_;
};

}  // namespace quorvel::console
