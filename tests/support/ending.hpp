// Running an operation that may end the program, and saying how it ended:
// the one try/catch for an Ending that the tests share.
#pragma once

#include <optional>
#include <string>

#include "console/ending/ending.hpp"

namespace quorvel::testing {

// The Ending `operation` threw, or nothing when it returned.
template <typename Operation>
std::optional<console::Ending> ending_of(Operation&& operation) {
    try {
        operation();
    } catch (const console::Ending& ending) {
        return ending;
    }
    return std::nullopt;
}

// The kind of ending `operation` ended with, or nothing when it returned.
template <typename Operation>
std::optional<console::EndingKind> ending_kind(Operation&& operation) {
    const std::optional<console::Ending> ending = ending_of(operation);
    if (!ending) {
        return std::nullopt;
    }
    return ending->kind;
}

// The error text `operation` failed with, or a note saying that it did not
// fail.
template <typename Operation>
std::string failure_text(Operation&& operation) {
    const std::optional<console::Ending> ending = ending_of(operation);
    if (!ending) {
        return "<no failure>";
    }
    if (ending->kind != console::EndingKind::failure) {
        return "<ended, but not by a failure>";
    }
    return ending->text;
}

}  // namespace quorvel::testing
