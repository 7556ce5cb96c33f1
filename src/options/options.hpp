// The command lines of the program and of each of its tools, read by one
// parser from one table per command. A command's table names its options
// ({name, argument, help}); the same table gives its usage lines and the
// option list of its --help, so what is accepted and what is shown cannot
// drift apart. Pure: it reads words and returns what they say, or the one
// line that refuses them; the caller prints and exits.
//
// The rules, the same for every command: an option is a long name
// ("--game-dir"), its value the next word or after "=" ("--game-dir=DIR");
// there are no short options, so "-h" is an unknown option like any other;
// "--" ends the options and "-" alone is an operand; an option given twice
// keeps its last value.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvel::options {

struct Option {
    std::string_view name;      // "--key-wait"
    std::string_view argument;  // what its value is called ("MS"); empty for a flag
    // Its lines in the option list, separated by LF; empty leaves it out of
    // the list (a tool's --help, which its usage does not show either).
    std::string_view help{};
    // A whole number from `least` to `most`, when `most` is above 0.
    int least = 0;
    int most = 0;
};

// One word of a usage line: an option of the table, shown as "[--name ARG]"
// (or, when `required`, without the brackets) with `after` inside them; or,
// with no option named, `after` as it stands (the operands, "FOLDER...").
// The tests of each command's help hold the names to the table.
struct UsageWord {
    std::string_view option{};
    std::string_view after{};
    bool required = false;
};

struct Command {
    std::string_view name;  // as typed: "quorvel", "quorvel import"
    std::span<const Option> options;
    // Each usage line's words.
    std::span<const std::vector<UsageWord>> usage;
    std::string_view description;  // between the usage lines and the option list
    // The column where the options' help starts (further right for a longer
    // option, on its first line only).
    std::size_t help_column = 0;
    std::string_view epilogue;  // after the option list
};

// What a command line says: the options given, with their values, and the
// operands in order.
class Given {
  public:
    bool has(std::string_view name) const;
    // The last value given for `name`.
    std::optional<std::string> value(std::string_view name) const;
    // The value of a ranged option, read as its whole number.
    std::optional<int> number(std::string_view name) const;
    const std::vector<std::string>& operands() const { return operands_; }

    void add(std::string_view name, std::string value);
    void add_operand(std::string operand) { operands_.push_back(std::move(operand)); }

  private:
    std::vector<std::pair<std::string_view, std::string>> options_;
    std::vector<std::string> operands_;
};

// Why a command line is refused, as one line's words ("unknown option
// --bogus"); refusal_line() adds the command and the pointer to --help.
struct Refusal {
    std::string what;
};

// Reads `words` (the arguments after the command's name) by `command`'s table.
std::variant<Given, Refusal> parse(const Command& command, std::span<const std::string_view> words);

// The line a refusal is written as on standard error:
// "quorvel import: unknown option --bogus; see 'quorvel import --help'".
std::string refusal_line(const Command& command, const Refusal& refusal);

// The usage lines ("Usage: quorvel list [--tsv]"), each ended by LF, folded
// before a word that would pass the 80th column.
std::string usage_text(const Command& command);

// The whole --help: the usage lines, the description, the option list and
// the epilogue.
std::string help_text(const Command& command);

}  // namespace quorvel::options
