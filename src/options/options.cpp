// Reading a command line by its command's table, and writing the table out
// as usage lines and an option list.
#include "options/options.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace quorvel::options {

namespace {

constexpr std::string_view kEndOfOptions = "--";
// The widest a usage line is folded to; the lines of the option list are not folded.
constexpr std::size_t kLineWidth = 80;
constexpr std::string_view kUsagePrefix = "Usage: ";
constexpr std::size_t kOptionIndent = 2;
// The fewest blanks between an option and its help, kept even when the option reaches past the
// help column.
constexpr std::size_t kLeastGap = 2;

// The pointer leads into the command's own table, so it holds only while that table lives
// unchanged. Names are compared whole and with case, so a shortened option is not found.
const Option* find_option(const Command& command, std::string_view name) {
    const auto found = std::find_if(command.options.begin(), command.options.end(),
                                    [name](const Option& option) { return option.name == name; });
    return found == command.options.end() ? nullptr : &*found;
}

// The whole text must be a decimal number that fits an int: "12x" stops before its end,
// "99999999999" overflows, and a leading "+" or blank is not taken by from_chars. "-5" passes.
std::optional<int> whole_number(std::string_view text) {
    int value = 0;
    const char* const last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (text.empty() || error != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

// What is wrong with `value` for `option`, if anything.
std::optional<Refusal> check_value(const Option& option, std::string_view value) {
    // A `most` of zero or less means the option has no range, so its value passes as any text,
    // even an empty one.
    if (option.most <= 0) {
        return std::nullopt;
    }
    const std::optional<int> number = whole_number(value);
    // Both ends belong to the range: with 1 to 5, "5" passes, while "6", "5x" and an empty value
    // are refused.
    if (number && *number >= option.least && *number <= option.most) {
        return std::nullopt;
    }
    return Refusal{"the value " + std::string(value) + " of " + std::string(option.name) +
                   " is not a whole number from " + std::to_string(option.least) + " to " +
                   std::to_string(option.most)};
}

// A word without an option is plain text and gets no brackets, whatever `required` says. For an
// option, `after` goes inside the brackets: "--width" with argument "N" and "..." after it gives
// "[--width N...]".
std::string shown_word(const Command& command, const UsageWord& word) {
    if (word.option.empty()) {
        return std::string(word.after);
    }
    // A name the table does not have (the table's own fault) is shown as
    // it is written, without an argument.
    const Option* const option = find_option(command, word.option);
    std::string text(word.option);
    if (option != nullptr && !option->argument.empty()) {
        text.append(" ").append(option->argument);
    }
    text.append(word.after);
    return word.required ? text : "[" + text + "]";
}

}  // namespace

// This also finds options that take no argument, which parse records with an empty value.
bool Given::has(std::string_view name) const {
    return std::any_of(options_.begin(), options_.end(),
                       [name](const auto& entry) { return entry.first == name; });
}

std::optional<std::string> Given::value(std::string_view name) const {
    // Searching from the back lets the last of repeated options win: "--width=40 --width=60" gives
    // 60.
    const auto found = std::find_if(options_.rbegin(), options_.rend(),
                                    [name](const auto& entry) { return entry.first == name; });
    if (found == options_.rend()) {
        return std::nullopt;
    }
    return found->second;
}

// None means either that the option was not given or that its value is no whole number. For an
// option with a range, parse has refused the latter already.
std::optional<int> Given::number(std::string_view name) const {
    const std::optional<std::string> text = value(name);
    return text ? whole_number(*text) : std::nullopt;
}

void Given::add(std::string_view name, std::string value) {
    options_.emplace_back(name, std::move(value));
}

// Stops at the first fault and gives only that refusal, dropping what was read before it. Options
// and operands may be mixed in any order until "--".
std::variant<Given, Refusal> parse(const Command& command,
                                   std::span<const std::string_view> words) {
    Given given;
    bool options_ended = false;
    for (std::size_t at = 0; at < words.size(); ++at) {
        const std::string_view word = words[at];
        // A lone "-" counts as an operand, and after "--" so does every word, even one that starts
        // with "-".
        if (options_ended || !word.starts_with('-') || word == "-") {
            given.add_operand(std::string(word));
            continue;
        }
        if (word == kEndOfOptions) {
            options_ended = true;
            continue;
        }
        const std::size_t equals = word.find('=');
        // Only the first "=" splits the word, so "--name=a=b" gives the value "a=b". Without one,
        // `equals` is npos and the name is the whole word.
        const std::string_view name = word.substr(0, equals);
        const Option* const option = find_option(command, name);
        if (option == nullptr) {
            return Refusal{"unknown option " + std::string(name)};
        }
        std::string value;
        if (option->argument.empty()) {
            if (equals != std::string_view::npos) {
                return Refusal{"the option " + std::string(name) + " takes no value"};
            }
        } else if (equals != std::string_view::npos) {
            value = std::string(word.substr(equals + 1));
        } else if (at + 1 < words.size()) {
            // Moving `at` on keeps the loop from reading the value again as a word of its own. The
            // next word is taken whatever it looks like, "-5" and "--" included.
            value = std::string(words[++at]);
        } else {
            return Refusal{"the option " + std::string(name) + " needs a value (" +
                           std::string(option->argument) + ")"};
        }
        if (std::optional<Refusal> fault = check_value(*option, value)) {
            return *fault;
        }
        given.add(option->name, std::move(value));
    }
    return given;
}

std::string refusal_line(const Command& command, const Refusal& refusal) {
    return std::string(command.name) + ": " + refusal.what + "; see '" + std::string(command.name) +
           " --help'";
}

std::string usage_text(const Command& command) {
    std::string text;
    const std::string first_indent(kUsagePrefix.size(), ' ');
    // Folded words line up under the first word after the command's name: for a name of 12
    // characters, 7 + 12 + 1 = 20 blanks.
    const std::string fold_indent(kUsagePrefix.size() + command.name.size() + 1, ' ');
    bool first_line = true;
    for (const std::vector<UsageWord>& words : command.usage) {
        std::string line = (first_line ? std::string(kUsagePrefix) : first_indent);
        line.append(command.name);
        first_line = false;
        for (const UsageWord& word : words) {
            const std::string shown = shown_word(command, word);
            // The 1 is the blank before the word. The second test keeps the first word beside the
            // command's name however long it is, so no line is left with the name alone.
            if (line.size() + 1 + shown.size() > kLineWidth && line.size() > fold_indent.size()) {
                text.append(line).push_back('\n');
                line = fold_indent + shown;
            } else {
                line.append(" ").append(shown);
            }
        }
        text.append(line).push_back('\n');
    }
    return text;
}

std::string help_text(const Command& command) {
    std::string text = usage_text(command);
    text.append(command.description);
    text.push_back('\n');
    const std::string indent(command.help_column, ' ');
    for (const Option& option : command.options) {
        // An option without help is left out of this list, though parse still takes it.
        if (option.help.empty()) {
            continue;
        }
        std::string line(kOptionIndent, ' ');
        line.append(option.name);
        if (!option.argument.empty()) {
            line.append(" ").append(option.argument);
        }
        // Pads to the help column, or by two blanks when the option comes too close. With the
        // column at 24, a line of 10 gets 14 blanks and one of 23 gets 2. The maximum also keeps
        // the unsigned subtraction from going below zero.
        line.append(std::max(command.help_column, line.size() + kLeastGap) - line.size(), ' ');
        std::string_view help = option.help;
        bool first = true;
        while (!help.empty()) {
            const std::size_t end = help.find('\n');
            const std::string_view part = help.substr(0, end);
            text.append(first ? line : indent).append(part).push_back('\n');
            first = false;
            // Steps past the line break as well; without one, it drops the rest and ends the loop.
            // A break at the very end of the help therefore adds no empty line.
            help.remove_prefix(end == std::string_view::npos ? help.size() : end + 1);
        }
    }
    if (!command.epilogue.empty()) {
        text.push_back('\n');
        // The epilogue is added as it stands, so unlike the description it must bring its own
        // final line break.
        text.append(command.epilogue);
    }
    return text;
}

}  // namespace quorvel::options
