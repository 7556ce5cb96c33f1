// The command-line parser over a small command of its own: what each form
// of word gives or why it is refused, and the usage and option list the
// table is written out as.
#include "options/options.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvel::options {
namespace {

constexpr std::array kOptions = {
    Option{"--name", "NAME", "the name"},
    Option{"--flag", "", "a flag, whose help\ngoes on under its first line"},
    Option{"--count", "N", "from 2 to 9", 2, 9},
    Option{"--hidden", "", ""},
};
const std::array<std::vector<UsageWord>, 2> kUsage = {{
    {{"--name"}, {"--flag", " [FILE...]"}},
    {{"--count", "", true}, {"", "FILE"}},
}};
const Command kCommand{"tool", kOptions, kUsage, "Does a thing.\n", 10, "Exit status: 0.\n"};

// What the words give, written out as one line, or the refusal's words.
std::string outcome(const std::vector<std::string_view>& words) {
    const std::variant<Given, Refusal> parsed = parse(kCommand, words);
    if (const auto* refusal = std::get_if<Refusal>(&parsed)) {
        return "refused: " + refusal->what;
    }
    const Given& given = std::get<Given>(parsed);
    std::string text;
    for (const std::string_view name : {"--name", "--flag", "--count", "--hidden"}) {
        if (given.has(name)) {
            text += std::string(name) + "=" + given.value(name).value_or("?") + " ";
        }
    }
    for (const std::string& operand : given.operands()) {
        text += "[" + operand + "] ";
    }
    return text;
}

TEST(Options, ReadsEachFormOfWordOrSaysWhyNot) {
    struct Case {
        std::vector<std::string_view> words;
        std::string outcome;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{"--name", "x", "a"}, "--name=x [a] "},
        {{"--name=x=y"}, "--name=x=y "},
        {{"--name="}, "--name= "},
        // A value that looks like an option is still the value.
        {{"--name", "--flag"}, "--name=--flag "},
        {{"--name", "a", "--name", "b"}, "--name=b "},
        {{"a", "--flag", "b"}, "--flag= [a] [b] "},
        {{"--", "--flag", "-"}, "[--flag] [-] "},
        {{"-"}, "[-] "},
        {{"--count", "2"}, "--count=2 "},
        {{"--count=9"}, "--count=9 "},
        {{"--hidden"}, "--hidden= "},
        {{"--bogus"}, "refused: unknown option --bogus"},
        {{"--bogus=1"}, "refused: unknown option --bogus"},
        {{"-f"}, "refused: unknown option -f"},
        // No abbreviations.
        {{"--fla"}, "refused: unknown option --fla"},
        {{"--flag=1"}, "refused: the option --flag takes no value"},
        {{"a", "--name"}, "refused: the option --name needs a value (NAME)"},
        {{"--count", "1"}, "refused: the value 1 of --count is not a whole number from 2 to 9"},
        {{"--count", "10"}, "refused: the value 10 of --count is not a whole number from 2 to 9"},
        {{"--count", "3x"}, "refused: the value 3x of --count is not a whole number from 2 to 9"},
        {{"--count", ""}, "refused: the value  of --count is not a whole number from 2 to 9"},
        {{"--count", "+3"}, "refused: the value +3 of --count is not a whole number from 2 to 9"},
        // The first fault is the one named.
        {{"--x", "--y"}, "refused: unknown option --x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        EXPECT_EQ(outcome(c.words), c.outcome);
    }
}

TEST(Options, GivesARangedValueAsItsNumber) {
    const std::vector<std::string_view> words = {"--count", "7"};
    const std::variant<Given, Refusal> parsed = parse(kCommand, words);
    ASSERT_TRUE(std::holds_alternative<Given>(parsed));
    EXPECT_EQ(std::get<Given>(parsed).number("--count"), 7);
    EXPECT_EQ(std::get<Given>(parsed).number("--name"), std::nullopt);
}

TEST(Options, ARefusalIsOneLinePointingToHelp) {
    EXPECT_EQ(refusal_line(kCommand, Refusal{"unknown option --x"}),
              "tool: unknown option --x; see 'tool --help'");
}

TEST(Options, WritesTheTableAsUsageAndOptionList) {
    EXPECT_EQ(help_text(kCommand),
              "Usage: tool [--name NAME] [--flag [FILE...]]\n"
              "       tool --count N FILE\n"
              "Does a thing.\n"
              "\n"
              "  --name NAME  the name\n"
              "  --flag  a flag, whose help\n"
              "          goes on under its first line\n"
              "  --count N  from 2 to 9\n"
              "\n"
              "Exit status: 0.\n");
}

// A usage line is folded before the word that would pass the 80th column,
// the rest under the first word after the command's name.
TEST(Options, FoldsAUsageLineAtEightyColumns) {
    constexpr std::array kLong = {
        Option{"--aaaaaaaaaaaaaaaaaaaa", "", ""},
        Option{"--bbbbbbbbbbbbbbbbbbbb", "", ""},
        Option{"--cccccccccccccccccccc", "", ""},
    };
    // "Usage: tool " is 12 columns and each word 24: three make 12 + 24 +
    // 1 + 24 + 1 + 24 = 86, so the third goes on the next line; FILE after it
    // fits there.
    const std::array<std::vector<UsageWord>, 1> usage = {{
        {{"--aaaaaaaaaaaaaaaaaaaa"},
         {"--bbbbbbbbbbbbbbbbbbbb"},
         {"--cccccccccccccccccccc"},
         {"", "FILE"}},
    }};
    const Command command{"tool", kLong, usage, "", 0, ""};
    EXPECT_EQ(usage_text(command),
              "Usage: tool [--aaaaaaaaaaaaaaaaaaaa] [--bbbbbbbbbbbbbbbbbbbb]\n"
              "            [--cccccccccccccccccccc] FILE\n");
}

}  // namespace
}  // namespace quorvel::options
