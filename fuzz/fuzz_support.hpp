// Helpers shared by the fuzz targets: stopping on a broken property so that
// libFuzzer keeps the input as a crash, checking that an ending is one of the
// failures an operation may end with, and taking numbers and byte runs off
// the front of an input. Every reader returns zeros once the input runs out,
// so every input, however short, decodes to something.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/ending/ending.hpp"

namespace quorvel::fuzz {

// Prints which property broke and aborts; libFuzzer reports the abort as a
// crash and writes the input out.
[[noreturn]] inline void violation(std::string_view what) {
    std::fprintf(stderr, "property violated: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

inline void require(bool holds, std::string_view what) {
    if (!holds) {
        violation(what);
    }
}

// The ending must be a failure (the error report) with one of the texts.
inline void require_failure_among(const console::Ending& ending,
                                  std::initializer_list<std::string_view> allowed) {
    if (ending.kind != console::EndingKind::failure) {
        violation("the operation ended the program other than by a failure");
    }
    for (const std::string_view text : allowed) {
        if (ending.text == text) {
            return;
        }
    }
    const std::string what = "unexpected failure \"" + ending.text + "\"";
    violation(what);
}

// Takes values off the front of an input.
class ByteReader {
  public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }
    std::size_t remaining() const { return size_ - at_; }

    std::uint8_t byte() { return empty() ? 0 : data_[at_++]; }
    // A byte as a two's-complement number, -128 to 127.
    int signed_byte() {
        constexpr int kByteRange = 256;
        constexpr int kLargestPositive = 127;
        const int value = byte();
        return value > kLargestPositive ? value - kByteRange : value;
    }

    // Little-endian, as the catalogue files store their numbers.
    std::uint16_t u16() {
        const unsigned low = byte();
        const unsigned high = byte();
        return static_cast<std::uint16_t>(low | (high << 8));
    }

    // The four bytes of an IEEE single, little-endian, so that every float
    // (NaN, infinities, fractions, huge values) can be reached.
    float single() {
        std::uint32_t bits = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            bits |= static_cast<std::uint32_t>(byte()) << shift;
        }
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Up to `count` bytes (fewer when the input ends first).
    std::string_view bytes(std::size_t count) {
        const std::size_t taken = count < remaining() ? count : remaining();
        const std::string_view run(reinterpret_cast<const char*>(data_ + at_), taken);
        at_ += taken;
        return run;
    }

    std::string_view rest() { return bytes(remaining()); }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace quorvel::fuzz
