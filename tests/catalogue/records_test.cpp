// Tests of the record layouts: where each field's bytes go, the byte order
// and sign of the link's category, and that text bytes pass unchanged.
#include "catalogue/records.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/catalogue_bytes.hpp"

namespace quorvel::catalogue {
namespace {

std::string as_string(const auto& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(LinkRecordLayout, CategoryIsLittleEndianAndSigned) {
    struct Case {
        std::int16_t category;
        unsigned char low;
        unsigned char high;
    };
    const std::vector<Case> cases = {
        {0, 0x00, 0x00},      {1, 0x01, 0x00},   {258, 0x02, 0x01},
        {-1, 0xFF, 0xFF},     {-2, 0xFE, 0xFF},  {32767, 0xFF, 0x7F},
        {-32768, 0x00, 0x80}, {255, 0xFF, 0x00}, {-256, 0x00, 0xFF},
    };
    for (const auto& c : cases) {
        LinkRecord link;
        link.category = c.category;
        const auto bytes = encode(link);
        EXPECT_EQ(static_cast<unsigned char>(bytes[30]), c.low) << c.category;
        EXPECT_EQ(static_cast<unsigned char>(bytes[31]), c.high) << c.category;
        EXPECT_EQ(decode_link(bytes).category, c.category);
        EXPECT_EQ(link_category(bytes), c.category);
    }
}

TEST(LinkRecordLayout, FieldsTakeTheirOwnBytes) {
    LinkRecord link;
    set_field(link.name, "Town of ZZT");
    link.category = 3;
    set_field(link.address, "town.zzt");
    EXPECT_EQ(as_string(encode(link)), testing::link_record("Town of ZZT", 3, "town.zzt"));
}

TEST(LinkRecordLayout, DecodesBytesFromTheFile) {
    // Bytes above 127 and control bytes in the text fields stay as they are.
    const std::string name = "\xB0\xB1 caves \x07";
    const std::string address = "%c12";
    const std::string bytes = testing::link_record(name, -1, address);
    const LinkRecord link =
        decode_link(std::span<const char, kLinkRecordSize>(bytes.data(), kLinkRecordSize));
    EXPECT_EQ(field_text(link.name), testing::blank_filled(name, kNameWidth));
    EXPECT_EQ(link.category, -1);
    EXPECT_EQ(field_text(link.address), testing::blank_filled(address, kAddressWidth));
}

TEST(CategoryRecordLayout, NameIsTheWholeRecord) {
    CategoryRecord category;
    set_field(category.name, "Adventures");
    const auto bytes = encode(category);
    EXPECT_EQ(as_string(bytes), testing::category_record("Adventures"));
    EXPECT_EQ(field_text(decode_category(bytes).name), testing::category_record("Adventures"));
}

TEST(FieldText, WithoutFillDropsOnlyTheTrailingBlanks) {
    struct Case {
        std::string_view field;
        std::string_view text;
    };
    const std::vector<Case> cases = {
        {"TOWN      ", "TOWN"},
        {"  a b  ", "  a b"},  // leading and inner blanks stay
        {"full", "full"},
        {"     ", ""},
        {"", ""},
        {"x\t ", "x\t"},  // only the blank is fill
        // Fill of a whole number of eight-blank blocks, and around them.
        {"        ", ""},
        {"                ", ""},
        {"a        ", "a"},
        {"ab       ", "ab"},
        {"a       b        ", "a       b"},
        {"        b", "        b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(without_fill(c.field), c.text) << c.field;
    }
}

}  // namespace
}  // namespace quorvel::catalogue
