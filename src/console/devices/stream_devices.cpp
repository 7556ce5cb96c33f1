// Reading keys and lines from redirected or raw input, and writing a
// redirected output.
#include "console/devices/stream_devices.hpp"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "console/devices/terminal.hpp"
#include "console/ending/ending.hpp"
#include "console/ending/signals.hpp"
#include "console/field/line_editor.hpp"
#include "console/posix_io.hpp"
#include "console/screen/ascii.hpp"
#include "console/screen/utf8.hpp"

namespace quorvel::console {

namespace {
constexpr std::size_t kMaxLineLength = LineEditor::kMaxLength;

// How the terminal sends characters, by the locale the environment names.
// The program's own locale is left alone: nothing else here depends on it.
Encoding environment_encoding() {
    return utf8::environment_is_utf8() ? Encoding::utf8 : Encoding::single_byte;
}

// The raw mode of a terminal whose own mode is `saved`: keys byte by byte,
// no signals from keys, no echo.
termios raw_mode(const termios& saved) {
    termios raw = saved;
    cfmakeraw(&raw);
    // Keep output processing: the terminal is not the screen here.
    raw.c_oflag = saved.c_oflag;
    return raw;
}
}  // namespace

StreamKeys::Read StreamKeys::read_byte(char& byte) {
    for (;;) {
        const ssize_t got = ::read(fd_, &byte, 1);
        if (got == 1) {
            if (drop_line_feed_) {
                drop_line_feed_ = false;
                if (byte == code::kLineFeed) {
                    continue;
                }
            }
            return Read::byte;
        }
        if (got < 0 && errno == EINTR) {
            return Read::interrupted;
        }
        return Read::end;
    }
}

Key StreamKeys::next_key(int /*wait_ms*/, const KeyWaits& /*waits*/) {
    char byte = 0;
    switch (read_byte(byte)) {
        case Read::byte:
            return ordinary_key(byte);
        case Read::interrupted:
            return Key();
        case Read::end:
            break;
    }
    end_program();
}

std::optional<std::string> StreamKeys::read_line() {
    std::string line;
    for (;;) {
        char byte = 0;
        switch (read_byte(byte)) {
            case Read::byte:
                if (byte == code::kEnter) {
                    drop_line_feed_ = true;
                    return line;
                }
                if (byte == code::kLineFeed) {
                    return line;
                }
                // A line is at most 255 characters, as typed ones are; the
                // rest of a longer one is read and dropped, so no input can
                // make the line grow without bound.
                if (line.size() < kMaxLineLength) {
                    line.push_back(byte);
                }
                break;
            case Read::interrupted:
                // A signal that ends the program drops the half-read line;
                // any other (a resized terminal) only interrupted the read.
                if (pending_signal() != 0) {
                    return std::nullopt;
                }
                break;
            case Read::end:
                if (line.empty()) {
                    return std::nullopt;
                }
                return line;
        }
    }
}

RawTerminalKeys::RawTerminalKeys(int fd)
    : fd_(fd), keys_(terminal_key_decoder(fd, environment_encoding())) {
    // Keys typed before the program started are not the program's.
    start(TCSAFLUSH);
    if (started_) {
        install_suspend_handlers();
    }
}

void RawTerminalKeys::start(int when) {
    if (tcgetattr(fd_, &saved_) == 0) {
        const termios raw = raw_mode(saved_);
        started_ = tcsetattr(fd_, when, &raw) == 0;
    }
}

void RawTerminalKeys::follow_suspend() {
    const bool was_started = started_;
    console::follow_suspend({
        .give_back = [&] { stop(); },
        .take_again =
            [&](Stopped how) {
                if (!was_started) {
                    return;
                }
                if (how == Stopped::by_request) {
                    // The shell had the terminal in the mode it was given
                    // back; the mode it has now is the one kept next.
                    start(TCSANOW);
                    return;
                }
                // Stopped from outside (SIGSTOP): whoever had the terminal
                // since may have changed its mode.
                const termios raw = raw_mode(saved_);
                tcsetattr(fd_, TCSANOW, &raw);
            },
    });
}

RawTerminalKeys::~RawTerminalKeys() {
    stop();
}

void RawTerminalKeys::stop() {
    if (started_) {
        tcsetattr(fd_, TCSAFLUSH, &saved_);
        started_ = false;
    }
}

Key RawTerminalKeys::next_key(int wait_ms, const KeyWaits& waits) {
    follow_suspend();
    const auto read_byte = [&](int wait) -> KeyReader::Got {
        const Input input = wait_for_input(fd_, wait);
        if (input == Input::interrupted) {
            return {.kind = KeyReader::Got::Kind::interrupted};
        }
        if (input == Input::timeout) {
            return {.kind = KeyReader::Got::Kind::timeout};
        }
        char byte = 0;
        const ssize_t got = ::read(fd_, &byte, 1);
        if (got == 1) {
            return {.kind = KeyReader::Got::Kind::byte, .byte = byte};
        }
        if (got < 0 && errno == EINTR) {
            return {.kind = KeyReader::Got::Kind::interrupted};
        }
        // The terminal went away.
        end_program();
    };
    DecodedKey decoded = keys_.next(wait_ms, waits, read_byte);
    follow_suspend();
    if (decoded.key == extended_key(Scan::paste)) {
        pasted_ = std::move(decoded.text);
    }
    return decoded.key;
}

void RawTerminalKeys::discard_typed() {
    tcflush(fd_, TCIFLUSH);
    keys_.discard();
}

void FdOutput::write(std::string_view bytes) {
    if (bytes_ == Bytes::as_printed) {
        write_all(bytes);
        return;
    }
    // On a terminal, a byte from a catalogue file must never start a control
    // sequence: everything but printable ASCII and the line ends shows as
    // '?' (bytes 128 to 255 included, which some terminals take as controls).
    std::string safe(bytes);
    for (char& c : safe) {
        const auto byte = static_cast<unsigned char>(c);
        if (!ascii::is_printable(byte) && c != code::kEnter && c != code::kLineFeed) {
            c = '?';
        }
    }
    write_all(safe);
}

void FdOutput::write_all(std::string_view bytes) {
    if (!broken_ && console::write_all(fd_, bytes) != 0) {
        broken_ = true;
    }
}

}  // namespace quorvel::console
