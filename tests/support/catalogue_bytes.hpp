// Building catalogue file contents byte by byte for fixtures, independently
// of the program's own record code, and the record layout they follow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::testing {

// The link file: 72-byte records of name (30 bytes), category (a signed
// 16-bit number, little-endian) and address (40 bytes). The category file:
// 30-byte records of a name. Text fields are blank-filled.
inline constexpr std::size_t kNameWidth = 30;
inline constexpr std::size_t kAddressWidth = 40;
inline constexpr std::size_t kCategoryOffset = kNameWidth;
inline constexpr std::size_t kAddressOffset = kCategoryOffset + 2;
inline constexpr std::size_t kLinkBytes = kAddressOffset + kAddressWidth;
inline constexpr std::size_t kCategoryBytes = kNameWidth;

inline std::string blank_filled(std::string_view text, std::size_t width) {
    std::string field(text.substr(0, width));
    field.resize(width, ' ');
    return field;
}

// One link record.
inline std::string link_record(std::string_view name, std::int16_t category,
                               std::string_view address) {
    const auto bits = static_cast<std::uint16_t>(category);
    std::string record = blank_filled(name, kNameWidth);
    record.push_back(static_cast<char>(bits & 0xFF));
    record.push_back(static_cast<char>(bits >> 8));
    record += blank_filled(address, kAddressWidth);
    return record;
}

// One category record.
inline std::string category_record(std::string_view name) {
    return blank_filled(name, kCategoryBytes);
}

}  // namespace quorvel::testing
