// Tests of turning a typed line into a field: the parse of one text item,
// quoted or not, with the lines that must be typed again, and the cutting and
// blank-filling of the item to the field's width.
#include "console/field/answer.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvel::console {
namespace {

struct ParseCase {
    std::string line;
    std::optional<std::string> expected;  // nullopt: "Redo from start"
};

TEST(ParseAnswer, ItemsAndRejectedLines) {
    const std::vector<ParseCase> cases = {
        {"", ""},
        {"    ", ""},
        {"abc", "abc"},
        {"  two words  ", "two words"},
        {"MiXeD cAsE", "MiXeD cAsE"},
        // Quotes inside an unquoted item stay.
        {"it's \"q\" x", "it's \"q\" x"},
        // Commas outside quotes.
        {"a,b", std::nullopt},
        {"abc,", std::nullopt},
        {",", std::nullopt},
        {"   ,abc", std::nullopt},
        {"x\"y,z\"", std::nullopt},
        // Quoted items keep commas and blanks, lose the quotes.
        {"\"a, b\"", "a, b"},
        {"  \"  x \"   ", "  x "},
        {"\"\"", ""},
        {"  \"\"  ", ""},
        // Only blanks may follow the closing quote.
        {"\"abc\" d", std::nullopt},
        {"\"abc\",", std::nullopt},
        {"\"a\"\"b\"", std::nullopt},
        // No closing quote: the rest of the line, blanks included.
        {"\"abc", "abc"},
        {"\"ab,c  ", "ab,c  "},
        {"\"", ""},
        // A tab is not a blank: it is neither skipped nor trimmed.
        {"\ta", "\ta"},
        {"a\t", "a\t"},
        {"\t\"a\"", "\t\"a\""},
        // Bytes above 127 are ordinary text.
        {"\xE9t\xE9", "\xE9t\xE9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_answer(c.line), c.expected) << "line: [" << c.line << "]";
    }
}

struct FitCase {
    std::string item;
    std::size_t width;
    std::string expected;
};

TEST(FitField, CutsOrFillsToWidth) {
    const std::string forty_five = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHI";
    const std::vector<FitCase> cases = {
        {"abc", 5, "abc  "},
        {"abc", 3, "abc"},
        {"abcdef", 3, "abc"},
        {"", 4, "    "},
        {"abc", 0, ""},
        {" a ", 4, " a  "},
        {forty_five, 30, "abcdefghijklmnopqrstuvwxyz0123"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fit_field(c.item, c.width), c.expected)
            << "item: [" << c.item << "] width " << c.width;
    }
}

}  // namespace
}  // namespace quorvel::console
