// The console: printing through the screen model, field input through the
// line editor (or a plain line of a redirected input), and key reading with
// the signal checks that let a signal end the program between keys.
#include "console/console.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "console/ending/errors.hpp"
#include "console/ending/signals.hpp"
#include "console/field/answer.hpp"
#include "console/field/field_drawing.hpp"
#include "console/numbers/number_format.hpp"

namespace quorvel::console {

namespace {

// How long one wait for a key lasts before the loop looks at the signal flag.
constexpr int kKeyWaitMs = 100;

const Key kCtrlBreak = extended_key(Scan::ctrl_break);
const Key kPaste = extended_key(Scan::paste);
const Key kEsc = ordinary_key(code::kEsc);
const Key kCtrlZ = ordinary_key(code::ctrl('Z'));

constexpr std::string_view kRedoFromStart = "Redo from start";
constexpr std::string_view kBreakText = "*Break*";
constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

}  // namespace

Console::Console(ConsoleDevices devices) : devices_(devices) {}

void Console::clear_screen() {
    screen_.clear();
}

void Console::print_text(std::string_view text) {
    screen_.print_text(text);
}

void Console::print_line(std::string_view text) {
    screen_.print_line(text);
}

void Console::print_single_line(Single value) {
    screen_.print_line(format_single(value));
}

void Console::print_double_line(Double value) {
    screen_.print_line(format_double(value));
}

void Console::flush() {
    // Without a redirected output the printed text has no reader.
    const std::string bytes = screen_.take_transcript();
    if (devices_.stream != nullptr && !bytes.empty()) {
        devices_.stream->write(bytes);
        // Nobody reads the output any more (a closed pipe): end quietly.
        if (devices_.stream->broken()) {
            end_program();
        }
    }
}

void Console::sound_bells() {
    const int bells = screen_.take_bells();
    if (devices_.display != nullptr) {
        for (int i = 0; i < bells; ++i) {
            devices_.display->beep();
        }
    }
}

void Console::show(CursorShape cursor) {
    flush();
    sound_bells();
    if (devices_.display != nullptr) {
        devices_.display->show(screen_, cursor);
    }
}

Key Console::wait_for_key(const KeyWaits& waits) {
    for (;;) {
        check_signals();
        Key key = devices_.keys.next_key(kKeyWaitMs, waits);
        if (key == kCtrlZ && ctrl_z_ == CtrlZ::suspends && !devices_.keys.is_stream()) {
            // Raw mode reads Ctrl-Z as a key; the device's next wait stops
            // the program as it does for a SIGTSTP from outside.
            request_suspend();
            continue;
        }
        if (!key.empty()) {
            return key;
        }
    }
}

KeyWaits Console::single_key_waits() const {
    // Here a lone Esc is worth nothing, or (in the find) leaves for the
    // menu, where the rest of a key cut after it would run a command: a
    // late Esc costs less than a sequence cut apart.
    return {.escape_ms = key_wait_ms_, .sequence_ms = key_wait_ms_};
}

KeyWaits Console::field_waits() const {
    // In a field Esc erases the line, so a lone one must act soon; the key
    // reader drops the rest of a key cut after it.
    return {.escape_ms = std::min(kEscapeDelayMs, key_wait_ms_), .sequence_ms = key_wait_ms_};
}

void Console::keep_pasted_text(const Key& key) {
    if (key != kPaste) {
        return;
    }
    pasted_text_.clear();
    for (const char c : devices_.keys.pasted_text()) {
        if (static_cast<unsigned char>(c) >= static_cast<unsigned char>(code::kSpace)) {
            pasted_text_.push_back(c);
        }
    }
}

Key Console::poll_key() {
    check_signals();
    show(CursorShape::hidden);
    Key key = devices_.keys.next_key(0, single_key_waits());
    keep_pasted_text(key);
    // Ctrl-Break means something only while a field is typed.
    return key == kCtrlBreak ? Key() : key;
}

Key Console::read_key() {
    show(CursorShape::hidden);
    for (;;) {
        Key key = wait_for_key(single_key_waits());
        if (key != kCtrlBreak) {
            keep_pasted_text(key);
            return key;
        }
    }
}

Key Console::read_field_key(int row, int column, bool insert_mode) {
    screen_.move_cursor(row, column);
    show(insert_mode ? CursorShape::block : CursorShape::underline);
    Key key = wait_for_key(single_key_waits());
    keep_pasted_text(key);
    return key;
}

LineEditor::Result Console::type_key(LineEditor& editor, const Key& key) {
    LineEditor::Result result = LineEditor::Result::editing;
    if (key == kPaste) {
        editor.paste(devices_.keys.pasted_text());
    } else {
        result = editor.handle(key);
    }
    beep(editor.take_beeps());
    return result;
}

void Console::beep(int count) {
    for (int i = 0; i < count && devices_.display != nullptr; ++i) {
        devices_.display->beep();
    }
}

void Console::write_unwrapped(std::string_view text) {
    for (const char c : text) {
        screen_.put_glyph(static_cast<std::uint8_t>(c));
    }
}

std::string Console::read_stream_line() {
    flush();
    std::optional<std::string> line = devices_.keys.read_line();
    if (!line) {
        check_signals();
        fail(errors::kInputPastEnd);
    }
    // The answer shows where it would have been typed, so that the screen
    // and a redirected output read as a session.
    write_unwrapped(*line);
    screen_.line_end();
    return *line;
}

std::string Console::edit_line() {
    LineEditor editor;
    FieldArea area = field_area_at_cursor(screen_);
    LineEditor::Result result = LineEditor::Result::editing;
    while (result == LineEditor::Result::editing) {
        draw_field(screen_, area, editor);
        show(editor.insert_mode() ? CursorShape::block : CursorShape::underline);
        const Key key = wait_for_key(field_waits());
        if (key == kEsc && editor.text().empty() &&
            empty_field_escape_ == EmptyFieldEscape::leaves_command) {
            throw CommandLeft{};
        }
        result = type_key(editor, key);
    }
    draw_field(screen_, area, editor);
    screen_.add_to_transcript(editor.text());
    if (result == LineEditor::Result::broke) {
        const CellPosition end = field_cell(area, editor.text().size());
        screen_.move_cursor(end.row, end.column);
        write_unwrapped(kBreakText);
        Ending ending;
        ending.kind = EndingKind::user_break;
        throw ending;
    }
    // Enter ends the line below the row the cursor stood on.
    screen_.move_cursor(screen_.cursor_row(), 0);
    screen_.line_end();
    return editor.text();
}

std::string Console::input_field(std::string_view prompt, std::size_t width) {
    for (;;) {
        print_text(prompt);
        const std::string line = devices_.keys.is_stream() ? read_stream_line() : edit_line();
        if (const std::optional<std::string> item = parse_answer(line)) {
            return fit_field(*item, width);
        }
        screen_.line_end();
        screen_.print_text(kRedoFromStart);
        screen_.line_end();
    }
}

void Console::finish(const Ending& ending) {
    try {
        if (ending.kind == EndingKind::failure) {
            screen_.line_end();
            screen_.print_text(error_report_line(ending));
            screen_.line_end();
        }
        const bool waits =
            ending.kind == EndingKind::failure || ending.kind == EndingKind::user_break;
        if (waits && !devices_.keys.is_stream() && devices_.stream == nullptr) {
            screen_.line_end();
            screen_.print_text(kHitAnyKey);
            show(CursorShape::hidden);
            std::this_thread::sleep_for(kReportPause);
            devices_.keys.discard_typed();
            wait_for_key(single_key_waits());
            screen_.line_end();
        }
        show(CursorShape::hidden);
    } catch (const Ending&) {
        // A signal, the end of input or a closed output during the final
        // steps only cuts them short; the program is ending anyway.
    }
}

}  // namespace quorvel::console
