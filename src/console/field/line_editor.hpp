// The line editor of field input as state plus a key handler: the typed line,
// the cursor's position in it and the insert mode. It draws nothing; the
// console draws its state onto the screen after every key.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel::console {

class LineEditor {
  public:
    static constexpr std::size_t kMaxLength = 255;

    enum class Result {
        editing,   // the key was handled; go on reading keys
        accepted,  // Enter: the line is complete
        broke,     // Ctrl-C or Ctrl-Break: the program is to end with "*Break*"
    };

    // A line of at most `max_length` characters (field input's lines take
    // kMaxLength; the menu's find takes fewer, as it fits on one row).
    explicit LineEditor(std::size_t max_length = kMaxLength) : max_length_(max_length) {}

    // Handles one key string (as Console::read_field_key gives them, with
    // Ctrl-Break as code 0 followed by scan code 0; poll_key and read_key
    // drop Ctrl-Break, which means something only in a field).
    Result handle(std::string_view key);

    // Types a pasted text at the cursor as its characters would be typed,
    // Tab as Tab; its line ends and other control bytes are dropped, and so
    // is what does not fit (with one beep). A paste never ends the line.
    void paste(std::string_view text);

    const std::string& text() const { return text_; }
    std::size_t cursor() const { return cursor_; }
    bool insert_mode() const { return insert_; }

    // Beeps asked for since the last call (refused characters, unused keys).
    int take_beeps();

  private:
    std::size_t max_length_;
    std::string text_;
    std::size_t cursor_ = 0;
    bool insert_ = false;
    int beeps_ = 0;
};

}  // namespace quorvel::console
