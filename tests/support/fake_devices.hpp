// Scripted stand-ins for the keyboard and the terminal, so console and
// command tests run without either.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/devices/device.hpp"
#include "console/ending/ending.hpp"

namespace quorvel::testing {

// Keys from a script. Past its end the program ends, as at the end of a
// redirected input.
class ScriptedKeys final : public console::KeySource {
  public:
    explicit ScriptedKeys(std::vector<console::Key> keys = {}, bool stream = false)
        : stream_(stream) {
        for (const console::Key& key : keys)
            add(key);
    }

    void add(const console::Key& key) { keys_.push_back({key, ""}); }
    void add_text(const std::string& text) {
        for (const char c : text)
            keys_.push_back({console::Key(1, c), ""});
    }
    void add_line(const std::string& line) { lines_.push_back(line); }
    // A bracketed paste of `text`, as the terminal's key reader gives it.
    void add_paste(const std::string& text) {
        keys_.push_back({console::extended_key(console::Scan::paste), text});
    }

    console::Key next_key(int /*wait_ms*/, const console::KeyWaits& waits) override {
        if (keys_.empty())
            console::end_program();
        last_waits = waits;
        auto [key, text] = keys_.front();
        keys_.pop_front();
        if (key == console::extended_key(console::Scan::paste)) {
            pasted_ = text;
        }
        return key;
    }
    std::string pasted_text() const override { return pasted_; }
    bool is_stream() const override { return stream_; }
    std::optional<std::string> read_line() override {
        if (lines_.empty())
            return std::nullopt;
        std::string line = lines_.front();
        lines_.pop_front();
        return line;
    }
    void discard_typed() override { ++discards; }

    int discards = 0;
    console::KeyWaits last_waits;  // those of the last key read

  private:
    std::deque<std::pair<console::Key, std::string>> keys_;  // a paste key with its text
    std::string pasted_;
    std::deque<std::string> lines_;
    bool stream_;
};

class RecordingDisplay final : public console::Display {
  public:
    void show(const console::Screen& screen, console::CursorShape cursor) override {
        last = screen;
        last_cursor = cursor;
        ++shows;
    }
    void beep() override { ++beeps; }

    console::Screen last;
    console::CursorShape last_cursor = console::CursorShape::hidden;
    int shows = 0;
    int beeps = 0;
};

class StringOutput final : public console::OutputStream {
  public:
    void write(std::string_view bytes) override { text.append(bytes); }
    bool broken() const override { return false; }
    std::string text;
};

}  // namespace quorvel::testing
