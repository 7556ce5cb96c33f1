// Checking that a catalogue operation ends the program with a given error
// text, for the catalogue tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/ending/ending.hpp"

namespace quorvel::catalogue {

// Runs `operation` and returns the error text it failed with, or a note
// saying that it did not fail.
template <typename Operation>
std::string failure_text(Operation&& operation) {
    try {
        operation();
    } catch (const console::Ending& ending) {
        if (ending.kind != console::EndingKind::failure) {
            return "<ended, but not by a failure>";
        }
        return ending.text;
    }
    return "<no failure>";
}

}  // namespace quorvel::catalogue
