// Finding the file a world link's address names, the way the game looks it
// up: relative to the game directory, each part of the path matched without
// regard to case, and ".ZZT" added when the last part has no extension.
// Each directory is listed once and kept, so looking up every link of a
// large catalogue costs one listing per directory, not a call per link.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorvel::tools {

// The world an address is given to the game as: trailing blanks (the
// field's fill) removed.
std::string_view address_text(std::string_view field);

class WorldLookup {
  public:
    explicit WorldLookup(std::filesystem::path game_directory);

    // The regular file (or link to one) the game opens for `address`, or
    // nullopt when there is none. "/" and "\" both separate parts.
    std::optional<std::filesystem::path> find(std::string_view address);

  private:
    struct Entry {
        std::string name;  // as stored
        bool is_directory = false;
        bool is_file = false;
    };
    // Entries by their name in upper case; of names that differ only in
    // case, the first in byte order.
    using Listing = std::unordered_map<std::string, Entry>;
    const Listing& listing(const std::filesystem::path& directory);

    std::filesystem::path root_;
    std::unordered_map<std::string, Listing> listings_;
};

// A name in upper case, for comparing names as the game does (ASCII only).
std::string upper_case(std::string_view name);

}  // namespace quorvel::tools
