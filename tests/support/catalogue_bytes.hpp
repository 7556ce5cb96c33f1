// Building catalogue file contents byte by byte for fixtures, independently
// of the program's own record code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::testing {

inline std::string blank_filled(std::string_view text, std::size_t width) {
    std::string field(text.substr(0, width));
    field.resize(width, ' ');
    return field;
}

// One 72-byte link record: name (30), category (int16 little-endian), address (40).
inline std::string link_record(std::string_view name, std::int16_t category,
                               std::string_view address) {
    const auto bits = static_cast<std::uint16_t>(category);
    std::string record = blank_filled(name, 30);
    record.push_back(static_cast<char>(bits & 0xFF));
    record.push_back(static_cast<char>(bits >> 8));
    record += blank_filled(address, 40);
    return record;
}

// One 30-byte category record.
inline std::string category_record(std::string_view name) {
    return blank_filled(name, 30);
}

}  // namespace quorvel::testing
