// The one hash of the program: 64-bit FNV-1a, small, fixed and the same on
// every run and every system. It names the --resume state file after the
// catalogue's directory, keys the tools' case-blind lookup of world files,
// which hashes each byte after a case fold, and gives the source file's
// number in the code location of a failure's report.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvel::console {

inline constexpr std::uint64_t kFnv1aStart = 14695981039346656037ULL;
inline constexpr std::uint64_t kFnv1aPrime = 1099511628211ULL;

// Each byte as it is.
struct SameByte {
    constexpr char operator()(char c) const { return c; }
};

// The hash of `bytes`, carried on from `hash` (the hash of what came before
// them, so a text can be hashed in parts), each byte first passed through
// `fold`.
template <typename Fold = SameByte>
constexpr std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = kFnv1aStart,
                              Fold fold = {}) {
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(fold(c))) * kFnv1aPrime;
    }
    return hash;
}

}  // namespace quorvel::console
