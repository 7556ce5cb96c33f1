// What the program writes to a redirected standard output, for end-to-end
// tests that compare whole transcripts (the banner, the menu's passes), and
// a run in a test's directory.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/catalogue_bytes.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::testing {

// The start-up banner, written before the wait for the first key.
inline const std::string kBanner =
    "Vandrel Quorvel\r\nA catalogue and launcher for ZZT worlds\r\n\r\n";

// The menu's command list, a line each, as a screen shows it.
inline const std::vector<std::string> kCommandRows = {
    "1. Rename Category", "2. Rename Link",           "3. Back",         "4. Exit",
    "5. New Link",        "6. Delete Link",           "7. New Category", "8. Change Address",
    "Space to use link",  "M to return to Main Menu", "+ and - to move",
};

// The command list that ends every pass of the menu, with its empty line.
inline const std::string kCommands = [] {
    std::string lines;
    for (const std::string& row : kCommandRows) {
        lines += row + "\r\n";
    }
    return lines + "\r\n";
}();

// A screen's rows put together from pieces, in order.
inline std::vector<std::string> screen_rows(
    std::initializer_list<std::vector<std::string>> pieces) {
    std::vector<std::string> rows;
    for (const std::vector<std::string>& piece : pieces) {
        rows.insert(rows.end(), piece.begin(), piece.end());
    }
    return rows;
}

// The first lines of every menu pass: the program's name and an empty line.
inline const std::string kPassStart = "Vandrel Quorvel\r\n\r\n";

// The title line of the main category.
inline const std::string kMainTitle = "Main Category\r\n";

// The title lines of a category with a record: its stored name and its
// number as the number format writes it (sign place, digits, one blank).
inline std::string category_title(std::string_view name, std::string_view number) {
    return blank_filled(name, kNameWidth) + "\r\nNumber :" + std::string(number) + "\r\n";
}

// The lines of a link window: each name as stored, blank-filled.
inline std::string listed(const std::vector<std::string>& names) {
    std::string lines;
    for (const std::string& name : names) {
        lines += blank_filled(name, kNameWidth) + "\r\n";
    }
    return lines;
}

// One menu pass: the start, the category's title lines, an empty line, the
// window's lines, an empty line and the command list.
inline std::string menu_pass(const std::string& title, const std::string& window) {
    return kPassStart + title + "\r\n" + window + "\r\n" + kCommands;
}

// The first lines of a pass of the player's menu: the line under the name
// names its keys that the command list does not.
inline const std::string kPlayerPassStart =
    "Vandrel Quorvel\r\n/ to find, r for recently played, ? for help\r\n";

// One pass of the player's menu with a link selected: the selected link's
// address line takes the empty line under the window.
inline std::string player_pass(const std::string& title, const std::string& window,
                               const std::string& address_line) {
    return kPlayerPassStart + title + "\r\n" + window + address_line + "\r\n" + kCommands;
}

// One menu pass with the main category on show.
inline std::string main_pass(const std::string& window) {
    return menu_pass(kMainTitle, window);
}

// One menu pass with a numbered category on show.
inline std::string category_pass(std::string_view name, std::string_view number,
                                 const std::string& window) {
    return menu_pass(category_title(name, number), window);
}

// The launch batch for one address as stored in its 40-character field.
inline std::string armed(std::string_view address) {
    return "zzt.exe " + blank_filled(address, kAddressWidth) + "\r\nquorvel.bat\r\n";
}

// Runs the program in `dir` with `input` as its standard input.
inline ProcessResult run_in(const TempDir& dir, const std::string& input) {
    ProcessOptions options;
    options.directory = dir.path();
    options.input = input;
    return run_program(options);
}

}  // namespace quorvel::testing
