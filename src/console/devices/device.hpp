// What the console reads keys from and shows its screen on. The real ones are
// the terminal (through curses) and the redirected standard streams; tests
// put scripted fakes in their place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/keys/key_decode.hpp"
#include "console/keys/keys.hpp"
#include "console/screen/screen.hpp"

namespace quorvel::console {

enum class CursorShape {
    hidden,     // while printing and while waiting for keys
    underline,  // typing in overwrite mode
    block,      // typing in insert mode
};

class KeySource {
  public:
    virtual ~KeySource() = default;

    // The next key, waiting at most `wait_ms` milliseconds for it (0: look
    // once) and as `waits` says for the rest of its bytes. The empty key
    // when none came. At the end of a redirected input it ends the program
    // normally.
    virtual Key next_key(int wait_ms, const KeyWaits& waits) = 0;

    // The text of the last paste key (Scan::paste) this source gave.
    virtual std::string pasted_text() const { return {}; }

    // True when keys come from a redirected stream: field input then reads a
    // whole line with read_line() instead of editing keys.
    virtual bool is_stream() const = 0;

    // One line of a redirected stream, ended by CR, LF or CR LF; nothing at
    // the end of the stream.
    virtual std::optional<std::string> read_line() = 0;

    // Throws away every key typed so far.
    virtual void discard_typed() = 0;

    // What a typed character the code page lacks becomes, for a source
    // that decodes a terminal's characters (a redirected input gives each
    // byte as it is).
    virtual void set_near_letters(NearLetters /*use*/) {}
};

class Display {
  public:
    virtual ~Display() = default;
    // Shows the screen with the given cursor. Called before every wait.
    virtual void show(const Screen& screen, CursorShape cursor) = 0;
    virtual void beep() = 0;
    // How many of the screen's rows it shows: all 25, or the first 24 on a
    // terminal of 24 lines (the last row is blank but for the preview).
    virtual int rows_shown() const { return kRows; }
};

// Where a redirected standard output goes: the transcript bytes as printed.
class OutputStream {
  public:
    virtual ~OutputStream() = default;
    virtual void write(std::string_view bytes) = 0;
    // True once a write has failed; nothing written since reached anyone.
    virtual bool broken() const = 0;
};

}  // namespace quorvel::console
