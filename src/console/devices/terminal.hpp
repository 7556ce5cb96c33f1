// The real terminal: shows the 80x25 screen through curses (its first 24
// lines on a terminal of 24, the last row being only ever blank) and, when the
// keyboard is the terminal too, reads its keys. An RAII object whose stop()
// restores the terminal and is safe to call more than once, so every ending
// restores it exactly once.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "console/devices/device.hpp"
#include "console/keys/key_decode.hpp"

namespace quorvel::console {

class Terminal final : public KeySource, public Display {
  public:
    enum class KeyboardUse {
        read_keys,  // keys come from this terminal
        show_only,  // keys come from elsewhere (a redirected input)
    };

    // What the constructor throws for a terminal curses does not know or
    // cannot draw on, which the caller replaces with the plain output. It is
    // not a failure of the run, so it is not an Ending.
    class Unusable : public std::runtime_error {
      public:
        explicit Unusable(const char* why) : std::runtime_error(why) {}
    };

    // Starts curses on standard output (and standard input for keys).
    // `plain` is the attribute nearly every cell the program draws has: it
    // costs no colour sequence to send, and without colours it shows as it
    // is. Throws Unusable for a terminal curses does not know or cannot draw on
    // (one that cannot move its cursor, such as "dumb").
    Terminal(KeyboardUse use, Attribute plain);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void show(const Screen& screen, CursorShape cursor) override;
    void beep() override;
    int rows_shown() const override;

    Key next_key(int wait_ms, const KeyWaits& waits) override;
    std::string pasted_text() const override;
    bool is_stream() const override { return false; }
    std::optional<std::string> read_line() override { return std::nullopt; }
    void discard_typed() override;
    void set_near_letters(NearLetters use) override;

    // Leaves curses and puts the terminal's cursor where the screen's
    // cursor was, so that the last screen stays and the shell goes on
    // below it.
    void stop();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// A key decoder that knows the key strings of the terminal description TERM
// names, for reading the terminal on `fd` without curses; only the built-in
// forms when TERM is unknown.
KeyDecoder terminal_key_decoder(int fd, Encoding encoding);

}  // namespace quorvel::console
