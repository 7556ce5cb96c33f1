// The tables scripts/make-near-letters writes into near_letters_table.cpp:
// for each character code page 437 lacks that has a near Latin form, the
// bytes of that form; and for each byte of the code page, the byte of its
// letter without an accent. Read through near_letters.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace quorvel::console::cp437 {

struct NearLetters {
    char32_t code;
    // Up to three bytes of the code page, zero after the last.
    std::array<std::uint8_t, 3> bytes;
};

extern const std::span<const NearLetters> kNearLetters;
extern const std::array<std::uint8_t, 256> kWithoutAccent;

}  // namespace quorvel::console::cp437
