// What the program writes to a redirected standard output, for end-to-end
// tests that compare whole transcripts, and a run in a test's directory.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "support/catalogue_bytes.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::testing {

// The start-up banner, written before the wait for the first key.
inline const std::string kBanner =
    "Vandrel Quorvel\r\nA catalogue and launcher for ZZT worlds\r\n\r\n";

// The command list that ends every pass of the menu, with its empty line.
inline const std::string kCommands =
    "1. Rename Category\r\n2. Rename Link\r\n3. Back\r\n4. Exit\r\n5. New Link\r\n"
    "6. Delete Link\r\n7. New Category\r\n8. Change Address\r\nSpace to use link\r\n"
    "M to return to Main Menu\r\n+ and - to move\r\n\r\n";

// The heading of a menu pass with the main category on show ...
inline const std::string kMainHeading = "Main Category\r\n";

// ... and with a numbered one: its name as stored, then its number as
// formatted (sign place, digits, one trailing blank: " 1 ").
inline std::string category_heading(std::string_view name, std::string_view number) {
    return blank_filled(name, 30) + "\r\nNumber :" + std::string(number) + "\r\n";
}

// The window's lines: each name as stored, 30 characters.
inline std::string window_of(std::initializer_list<std::string_view> names) {
    std::string lines;
    for (const std::string_view name : names) {
        lines += blank_filled(name, 30) + "\r\n";
    }
    return lines;
}

// One whole pass of the menu: title, heading, window, commands.
inline std::string menu_pass(const std::string& heading, const std::string& window) {
    return "Vandrel Quorvel\r\n\r\n" + heading + "\r\n" + window + "\r\n" + kCommands;
}

// Runs the program in `dir` with `input` as its standard input.
inline ProcessResult run_in(const TempDir& dir, const std::string& input) {
    ProcessOptions options;
    options.directory = dir.path();
    options.input = input;
    return run_program(options);
}

}  // namespace quorvel::testing
