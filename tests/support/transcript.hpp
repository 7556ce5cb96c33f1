// What the program writes to a redirected standard output, for end-to-end
// tests that compare whole transcripts, and a run in a test's directory.
#pragma once

#include <string>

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

// Runs the program in `dir` with `input` as its standard input.
inline ProcessResult run_in(const TempDir& dir, const std::string& input) {
    ProcessOptions options;
    options.directory = dir.path();
    options.input = input;
    return run_program(options);
}

}  // namespace quorvel::testing
