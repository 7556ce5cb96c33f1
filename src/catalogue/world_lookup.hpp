// Finding the file a world link's address names, the way the game looks it
// up: relative to the game directory, each part of the path matched without
// regard to case, and ".ZZT" added when the last part has no extension.
// Each directory is listed once and kept, so looking up every link of a
// large catalogue costs one listing per directory, not a call per link.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue/records.hpp"

namespace quorvel::catalogue {

// A name in upper case, for comparing names as the game does (ASCII only).
std::string upper_case(std::string_view name);

// Hashing and comparing names as the game matches them, ignoring case
// (ASCII only), for tables of names that make no upper-case copy of each.
struct CaseBlindHash {
    std::size_t operator()(std::string_view name) const;
};
struct CaseBlindEqual {
    bool operator()(std::string_view a, std::string_view b) const;
};

// The extension the game adds to a world's name that has none.
inline constexpr std::string_view kDefaultExtension = ".ZZT";
// The extension of a Super ZZT world's file.
inline constexpr std::string_view kSuperZztExtension = ".SZT";

// The folder inside the game directory where an import keeps its aliases:
// symbolic links with 8.3 names to worlds whose own address would not fit
// a link's 40 characters, or that the game could not open by their own name.
inline constexpr std::string_view kAliasFolder = "QVLINKS";

// What an alias holds before the world's path: the way from the alias
// folder back to the game directory, relative, so that the game directory
// can move with its aliases.
inline constexpr std::string_view kAliasTargetPrefix = "../";

// The world file an import's alias at `address` leads to, relative to the
// game directory, or nullopt when `address` names no such alias there.
std::optional<std::string> alias_target(const std::filesystem::path& game_directory,
                                        std::string_view address);

// What the game looks for for `address`: the address, with ".ZZT" added
// when its last part ("/" and "\" separate parts) has no extension.
std::string looked_for(std::string_view address);

class WorldLookup {
  public:
    struct Entry {
        std::string name;  // as stored
        bool is_directory = false;
        bool is_file = false;  // a regular file, or a link to one
    };
    // The file an entry opens: its inode, and its device when the listing
    // looked at the entry itself (a symbolic link), else 0 for the
    // directory's own. Kept apart from the entries, which lookups touch.
    struct FileKey {
        std::uint64_t inode = 0;
        std::uint64_t device = 0;
    };
    // A directory's listing: every entry, and a table of the one the game
    // opens for each name regardless of case (of names that differ only in
    // case, the first in byte order). The table is open-addressed, so a
    // lookup among thousands of names touches a slot or two and the entry.
    class Directory {
      public:
        std::vector<Entry> entries;
        std::vector<FileKey> keys;  // for each entry

        // The entry for `name` followed by `extension`, ignoring case.
        const Entry* find(std::string_view name, std::string_view extension = {}) const;
        // Whether more than one entry has the name `name`, ignoring case.
        bool has_case_twins(std::string_view name) const;
        void index();  // makes the table, once the entries are in

      private:
        // Eight bytes, so that more of a large folder's table stays in cache.
        struct Slot {
            std::uint32_t hash = 0;
            std::uint32_t entry : 31 = 0;  // the entry's index plus one; 0 for an empty slot
            bool twins : 1 = false;        // another entry differs from that one only in case
        };
        std::vector<Slot> slots_;
        const Slot* slot_of(std::string_view name, std::string_view extension) const;
    };

    explicit WorldLookup(const std::filesystem::path& game_directory);

    // The path of the regular file the game opens for `address` (the game
    // directory's path, then each part as stored), or nullopt when there is
    // none. "/" and "\" both separate parts.
    std::optional<std::string> find(std::string_view address);
    bool has_world(std::string_view address) { return resolve(address, nullptr); }

    // The two halves of a lookup, for callers that look up many names in one
    // directory. The directory the parts of `address` before its last one
    // lead to (nullopt when one is missing), and that last part.
    struct Place {
        std::string directory;
        std::string_view name;
    };
    std::optional<Place> place(std::string_view address);
    // The file the game opens for the last part `name` in a directory of
    // these entries, or nullptr.
    static const Entry* world_in(const Directory& directory, std::string_view name);

    // The listing of a directory, made on first use; an unreadable
    // directory lists nothing.
    const Directory& listing(const std::string& directory);
    // The same from `handle`, the directory opened by the caller (nullptr
    // when it could not be), which keeps it for opening the files it lists.
    const Directory& listing(const std::string& directory, DIR* handle);

  private:
    bool resolve(std::string_view address, std::string* path);

    std::string root_;
    const Directory* root_listing_ = nullptr;
    std::unordered_map<std::string, Directory> listings_;
};

}  // namespace quorvel::catalogue
