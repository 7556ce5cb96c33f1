// The devices of redirected standard streams: keys read one byte at a time
// from a stream, keys from a terminal in raw mode when only the output is
// redirected, and a redirected standard output.
#pragma once

#include <termios.h>

#include <optional>
#include <string>

#include "console/devices/device.hpp"
#include "console/keys/key_decode.hpp"

namespace quorvel::console {

// Keys from a redirected input. Reads exactly one byte per key and never
// reads ahead, so what the program does not consume stays in the stream for
// the next process.
class StreamKeys final : public KeySource {
  public:
    explicit StreamKeys(int fd) : fd_(fd) {}
    Key next_key(int wait_ms, const KeyWaits& waits) override;
    bool is_stream() const override { return true; }
    std::optional<std::string> read_line() override;
    void discard_typed() override {}

  private:
    enum class Read { byte, interrupted, end };
    Read read_byte(char& byte);

    int fd_;
    // A line ended by CR may be followed by the LF of a CR LF pair; it is
    // dropped when it comes, instead of being looked for ahead of time.
    bool drop_line_feed_ = false;
};

// Keys from a terminal when the screen is not shown on it (standard output
// redirected, or a terminal curses cannot draw on): the terminal is put in
// raw mode and its bytes go through the same key decoder as on the curses
// screen, so a key's sequence is one key here too. A suspend (SIGTSTP, or
// Ctrl-Z where the console makes it one) gives the terminal its own mode
// back before the program stops, and raw mode returns when it continues. Bracketed paste is read
// when the terminal sends it, but not turned on: that would mean writing to the keyboard's
// terminal, which is not where the program's output goes.
class RawTerminalKeys final : public KeySource {
  public:
    explicit RawTerminalKeys(int fd);
    ~RawTerminalKeys() override;
    RawTerminalKeys(const RawTerminalKeys&) = delete;
    RawTerminalKeys& operator=(const RawTerminalKeys&) = delete;

    Key next_key(int wait_ms, const KeyWaits& waits) override;
    bool is_stream() const override { return false; }
    std::optional<std::string> read_line() override { return std::nullopt; }
    void discard_typed() override;
    std::string pasted_text() const override { return pasted_; }
    void set_near_letters(NearLetters use) override { keys_.set_near_letters(use); }
    // Restores the terminal's modes; safe to call more than once.
    void stop();

  private:
    // Keeps the terminal's mode and puts it in raw mode; `when` is
    // tcsetattr's.
    void start(int when);
    void follow_suspend();

    int fd_;
    termios saved_{};
    bool started_ = false;
    KeyReader keys_;
    std::string pasted_;
};

// A redirected standard output. A write that fails (a closed pipe, a full
// disk) stops all further output quietly: there is nowhere left to report.
class FdOutput final : public OutputStream {
  public:
    enum class Bytes {
        as_printed,     // a file or a pipe: every byte as the program printed it
        terminal_safe,  // a terminal curses could not drive: plain text only
    };

    explicit FdOutput(int fd, Bytes bytes = Bytes::as_printed) : fd_(fd), bytes_(bytes) {}
    void write(std::string_view bytes) override;
    bool broken() const override { return broken_; }

  private:
    void write_all(std::string_view bytes);

    int fd_;
    Bytes bytes_;
    bool broken_ = false;
};

}  // namespace quorvel::console
