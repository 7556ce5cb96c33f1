// Reading the fields of a world header from its bytes.
#include "tools/world_header.hpp"

#include <algorithm>
#include <cstdint>

#include "catalogue/records.hpp"

namespace quorvel::tools {

namespace {

// Judges a file by its first bytes, each test making the next one possible: two bytes for the
// magic, the magic for the layout, the layout's length for the saved-game flag and the name. What
// differs between the two games sits in a Layout, so the code after the magic serves both. A
// refused file may already carry its kind, but is_world is set only at the very end.
struct Layout {
    std::int16_t magic;
    std::size_t name_length_at;
    std::size_t saved_at;
};

constexpr Layout kZzt{-1, 29, 264};
constexpr Layout kSuperZzt{-2, 27, 388};
constexpr std::size_t kNameMax = 20;
constexpr std::size_t kMagicBytes = 2;

}  // namespace

HeaderVerdict judge_header(std::span<const unsigned char> bytes) {
    HeaderVerdict verdict;
    if (bytes.size() < kMagicBytes) {
        verdict.reason = "too short to hold a world header";
        return verdict;
    }
    const std::int16_t magic = catalogue::int16_from_le(bytes[0], bytes[1]);
    const Layout* layout = nullptr;
    if (magic == kZzt.magic) {
        layout = &kZzt;
        verdict.kind = WorldKind::zzt;
    } else if (magic == kSuperZzt.magic) {
        layout = &kSuperZzt;
        verdict.kind = WorldKind::super_zzt;
    } else {
        verdict.reason =
            "not a world file (its header starts with " + std::to_string(magic) + ", not -1 or -2)";
        return verdict;
    }
    // The flag's own index must exist, so a ZZT file needs 265 bytes. This covers the name as
    // well, which ends before byte 50 in both layouts.
    if (bytes.size() <= layout->saved_at) {
        verdict.reason =
            "too short to hold a world header (" + std::to_string(bytes.size()) + " bytes)";
        return verdict;
    }
    if (bytes[layout->saved_at] != 0) {
        verdict.reason = "a saved game, not a world";
        return verdict;
    }
    // A length beyond the field's twenty characters is taken as twenty.
    const std::size_t length = std::min<std::size_t>(bytes[layout->name_length_at], kNameMax);
    const auto* text = bytes.data() + layout->name_length_at + 1;
    verdict.name.assign(text, text + length);
    verdict.is_world = true;
    return verdict;
}

}  // namespace quorvel::tools
