// Fuzz target for field input: the parse of a typed answer with its fitting
// into a field, and the line editor's handling of keys.
//
// Input: the first byte is the field width, the second places the prompt of
// the console check (its value modulo 24 is the number of line ends before
// the prompt, a third of it the prompt's length); the rest is used as a
// typed line for the answer parse and as a sequence of keys for the line
// editor and the console, where a 0x00 byte and the byte after it form one
// extended key (code 0 and a scan code) and any other byte is one ordinary
// key.
//
// Properties checked:
// - an accepted answer is made of characters of the line, an unquoted one
//   holds no comma and neither starts nor ends with a blank, blanks before
//   the line change nothing, and the fitted field is exactly its width: the
//   item's first characters, then blanks;
// - the edited line never exceeds 255 characters and the cursor never
//   passes its end; Enter leaves insert mode off and a break leaves the
//   cursor at the end of the text; the same bytes pasted keep the line and
//   cursor in bounds too and type no control byte;
// - field input on a console over fake devices returns a field of exactly
//   its width or ends by a break or by running out of keys, and at every
//   look at the screen the cursor is inside the text area and the last row
//   is untouched.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "console/console.hpp"
#include "console/ending/ending.hpp"
#include "console/field/answer.hpp"
#include "console/field/line_editor.hpp"
#include "console/keys/keys.hpp"
#include "console/screen/screen.hpp"
#include "fuzz_support.hpp"
#include "support/fake_devices.hpp"

namespace quorvel::fuzz {
namespace {

constexpr char kBlank = ' ';
constexpr char kComma = ',';
constexpr char kQuote = '"';
constexpr char kExtendedLead = 0x00;
constexpr char kPromptCharacter = 'n';
constexpr std::size_t kPromptLengthDivisor = 3;

// The input's keys: 0x00 and the byte after it, or one byte.
std::vector<std::string_view> split_keys(std::string_view bytes) {
    std::vector<std::string_view> keys;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t length = bytes[at] == kExtendedLead && at + 1 < bytes.size() ? 2 : 1;
        keys.push_back(bytes.substr(at, length));
        at += length;
    }
    return keys;
}

// Checks the screen each time the console shows it.
class CheckingDisplay final : public console::Display {
  public:
    void show(const console::Screen& screen, console::CursorShape /*cursor*/) override {
        require(screen.cursor_row() >= 0 && screen.cursor_row() < console::kTextRows,
                "field input put the cursor outside the text area");
        require(screen.cursor_column() >= 0 && screen.cursor_column() <= console::kColumns,
                "field input put the cursor outside the row");
        const console::Cell untouched{};
        for (int column = 0; column < console::kColumns; ++column) {
            require(screen.at(console::kRows - 1, column) == untouched,
                    "field input wrote on the last row");
        }
    }
    void beep() override {}
};

void check_answer(std::string_view line, std::size_t width) {
    const std::optional<std::string> item = console::parse_answer(line);
    require(console::parse_answer(" " + std::string(line)) == item,
            "a blank before the line changed the answer");
    if (!item) {
        return;
    }
    require(line.find(*item) != std::string_view::npos,
            "the answer holds text that is not in the line");
    const std::size_t first = line.find_first_not_of(kBlank);
    const bool quoted = first != std::string_view::npos && line[first] == kQuote;
    if (!quoted && !item->empty()) {
        require(item->find(kComma) == std::string::npos, "an unquoted answer holds a comma");
        require(item->front() != kBlank && item->back() != kBlank,
                "an unquoted answer keeps blanks at its ends");
    }

    const std::string field = console::fit_field(*item, width);
    require(field.size() == width, "the fitted field is not exactly its width");
    const std::size_t kept = item->size() < width ? item->size() : width;
    require(field.compare(0, kept, *item, 0, kept) == 0,
            "the field does not start with the answer");
    require(field.find_first_not_of(kBlank, kept) == std::string::npos,
            "the field is not filled with blanks after the answer");
}

void check_editor(const std::vector<std::string_view>& keys) {
    console::LineEditor editor;
    // The same bytes pasted, one key string after another.
    console::LineEditor pasted;
    for (const std::string_view key : keys) {
        pasted.paste(key);
        require(pasted.text().size() <= console::LineEditor::kMaxLength,
                "a paste made the line grow past 255 characters");
        require(pasted.cursor() <= pasted.text().size(), "a paste put the cursor past the end");
        for (const char c : pasted.text()) {
            require(static_cast<unsigned char>(c) >= 0x20, "a paste typed a control byte");
        }
        const console::LineEditor::Result result = editor.handle(key);
        require(editor.text().size() <= console::LineEditor::kMaxLength,
                "the line grew past 255 characters");
        require(editor.cursor() <= editor.text().size(), "the cursor passed the end of the line");
        require(editor.take_beeps() >= 0, "a negative number of beeps");
        if (result == console::LineEditor::Result::accepted) {
            require(!editor.insert_mode(), "Enter left insert mode on");
        } else if (result == console::LineEditor::Result::broke) {
            require(editor.cursor() == editor.text().size(),
                    "a break left the cursor before the end of the text");
        }
    }
}

void check_console(const std::vector<std::string_view>& keys, std::size_t width,
                   std::uint8_t placement) {
    testing::ScriptedKeys script;
    for (const std::string_view key : keys) {
        script.add(console::Key(key));
    }
    CheckingDisplay display;
    console::Console console(console::ConsoleDevices{script, &display});
    for (int i = 0; i < placement % console::kTextRows; ++i) {
        console.print_line();
    }
    const std::string prompt(placement / kPromptLengthDivisor, kPromptCharacter);
    try {
        const std::string field = console.input_field(prompt, width);
        require(field.size() == width, "field input returned a field not of its width");
    } catch (const console::Ending& ending) {
        // The script's end ends the program as the end of input does.
        require(ending.kind == console::EndingKind::normal ||
                    ending.kind == console::EndingKind::user_break,
                "field input ended other than by a break or the end of the keys");
    }
    display.show(console.screen(), console::CursorShape::hidden);
}

}  // namespace
}  // namespace quorvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel::fuzz;
    ByteReader input(data, size);
    const std::size_t width = input.byte();
    const std::uint8_t placement = input.byte();
    const std::string_view rest = input.rest();
    check_answer(rest, width);
    const std::vector<std::string_view> keys = split_keys(rest);
    check_editor(keys);
    check_console(keys, width, placement);
    return 0;
}
