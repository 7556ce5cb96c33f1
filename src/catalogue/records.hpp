// The records of the two catalogue files and their byte layouts. Every text
// field is a fixed number of one-byte characters, left-justified and filled
// with blanks, with no terminator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/little_endian.hpp"

namespace quorvel::catalogue {

inline constexpr std::size_t kNameWidth = 30;
inline constexpr std::size_t kAddressWidth = 40;
inline constexpr std::size_t kCategoryRecordSize = 30;
inline constexpr std::size_t kLinkRecordSize = 72;
inline constexpr std::int16_t kDeletedSlot = -1;

using NameField = std::array<char, kNameWidth>;
using AddressField = std::array<char, kAddressWidth>;

// A record of categ.dat: record n is category number n.
struct CategoryRecord {
    NameField name{};
};

// A record of grec.dat: name (0-29), category as signed 16-bit little-endian
// (30-31, -1 for a deleted slot), address (32-71).
struct LinkRecord {
    NameField name{};
    std::int16_t category = 0;
    AddressField address{};
};

std::array<char, kCategoryRecordSize> encode(const CategoryRecord& record);
std::array<char, kLinkRecordSize> encode(const LinkRecord& record);
CategoryRecord decode_category(std::span<const char, kCategoryRecordSize> bytes);
LinkRecord decode_link(std::span<const char, kLinkRecordSize> bytes);

// Where the link's category field lies in its record.
inline constexpr std::size_t kLinkCategoryOffset = kNameWidth;
// ... and its address.
inline constexpr std::size_t kLinkAddressOffset = kLinkCategoryOffset + 2;

// The category field alone, for scans that look at nothing else; inline
// because a scan calls it once per record.
inline std::int16_t link_category(std::span<const char, kLinkRecordSize> bytes) {
    return console::int16_from_le(static_cast<unsigned char>(bytes[kLinkCategoryOffset]),
                                  static_cast<unsigned char>(bytes[kLinkCategoryOffset + 1]));
}

// Stores text that has already been fitted to the field's width.
template <std::size_t N>
void set_field(std::array<char, N>& field, std::string_view fitted) {
    field.fill(' ');
    for (std::size_t i = 0; i < N && i < fitted.size(); ++i) {
        field[i] = fitted[i];
    }
}

template <std::size_t N>
std::string_view field_text(const std::array<char, N>& field) {
    return std::string_view(field.data(), N);
}

// A field's text without the blanks that fill it out: the name or address
// as typed, trailing blanks aside.
inline std::string_view without_fill(std::string_view field) {
    // Eight blanks at a time first, as most of a short text's field is fill.
    constexpr std::string_view kBlanks = "        ";
    std::size_t end = field.size();
    while (end >= kBlanks.size() && field.substr(end - kBlanks.size(), kBlanks.size()) == kBlanks) {
        end -= kBlanks.size();
    }
    while (end > 0 && field[end - 1] == ' ') {
        --end;
    }
    return end == 0 ? std::string_view() : field.substr(0, end);
}

}  // namespace quorvel::catalogue
