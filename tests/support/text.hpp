// Small text helpers the tests share: a screen row without its trailing
// blanks, a word quoted for sh, and the text of a --resume state file.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::testing {

// `text` without the blanks at its end (a screen row as it reads).
inline std::string trimmed(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view()
                                                     : text.substr(0, end + 1));
}

// `text` as one word for sh, in single quotes, whatever it holds.
inline std::string sh_quoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// The text of a --resume state file, line by line, as the program is to
// write it for the catalogue directory `directory` (its real path).
inline std::string state_text(std::string_view current, std::string_view previous,
                              std::string_view selection, const std::string& directory) {
    std::string text = "quorvel resume 1\n";
    text.append("current ").append(current).append("\nprevious ").append(previous);
    text.append("\nselection ").append(selection).append("\ndirectory ").append(directory);
    return text.append("\n");
}

}  // namespace quorvel::testing
