// Case-blind lookup of world files through listings of the directories.
#include "tools/world_lookup.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <utility>
#include <vector>

namespace quorvel::tools {

namespace {

// Finds the file an address means whatever the case of its letters, by comparing upper-cased names
// with directory listings. resolve() looks a plain name up in the game directory; for an address
// with separators place() first walks the folders, and world_in() then picks the file. Each
// directory is read once and its listing kept in listings_, so a file created later in a listed
// directory is not found.
constexpr std::string_view kDefaultExtension = ".ZZT";

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

struct DirectoryClose {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

}  // namespace

std::string_view address_text(std::string_view field) {
    // Only trailing spaces go; a field of nothing but spaces gives an empty address. The result
    // points into `field`.
    const std::size_t end = field.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : field.substr(0, end + 1);
}

std::string upper_case(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) {
        // Only a to z change; other bytes stay as they are, whatever the locale.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

WorldLookup::WorldLookup(const std::filesystem::path& game_directory)
    : root_(game_directory.native()) {}

const WorldLookup::Directory& WorldLookup::listing(const std::string& directory) {
    // The entry is made before the directory is opened, so one that cannot be opened is remembered
    // as empty and not tried again.
    const auto [found, added] = listings_.try_emplace(directory);
    Directory& listed = found->second;
    if (!added) {
        return listed;
    }
    const std::unique_ptr<DIR, DirectoryClose> handle(::opendir(directory.c_str()));
    if (!handle) {
        return listed;
    }
    while (const dirent* item = ::readdir(handle.get())) {
        const std::string_view name = item->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        unsigned char type = item->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            // Only here does a name need a look of its own: what a symbolic
            // link leads to, or a file system that gives no types.
            struct stat status {};
            const std::string path = directory + "/" + std::string(name);
            // stat follows the link, so a link to a world counts as a file. A dangling one is
            // neither file nor directory and is never matched as either.
            type = ::stat(path.c_str(), &status) != 0 ? DT_UNKNOWN
                   : S_ISDIR(status.st_mode)          ? DT_DIR
                   : S_ISREG(status.st_mode)          ? DT_REG
                                                      : DT_UNKNOWN;
        }
        listed.entries.push_back({std::string(name), type == DT_DIR, type == DT_REG});
    }
    // The table is made once, at its full size.
    listed.by_name.reserve(listed.entries.size());
    for (std::size_t at = 0; at < listed.entries.size(); ++at) {
        const auto [slot, fresh] =
            listed.by_name.try_emplace(upper_case(listed.entries[at].name), at);
        // Names that differ only in case share a key, and the lowest in byte order wins, so the
        // choice does not depend on the order of readdir: "TOWN.ZZT" beats "Town.zzt".
        if (!fresh && listed.entries[at].name < listed.entries[slot->second].name) {
            slot->second = at;
        }
    }
    return listed;
}

std::optional<std::string> WorldLookup::find(std::string_view address) {
    std::string path;
    if (!resolve(address, &path)) {
        return std::nullopt;
    }
    return path;
}

const WorldLookup::Entry* WorldLookup::world_in(const Directory& directory, std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return nullptr;
    }
    std::string key = upper_case(name);
    // Any dot keeps the extension off: "town" is looked up as "TOWN.ZZT", but "town.szt" as
    // "TOWN.SZT".
    if (name.find('.') == std::string_view::npos) {
        key += kDefaultExtension;
    }
    const auto found = directory.by_name.find(key);
    if (found == directory.by_name.end()) {
        return nullptr;
    }
    const Entry& entry = directory.entries[found->second];
    return entry.is_file ? &entry : nullptr;
}

std::optional<WorldLookup::Place> WorldLookup::place(std::string_view address) {
    const bool absolute = !address.empty() && is_separator(address.front());
    // The file system's root is held as an empty string while walking, so that appending "/" and a
    // name gives "/GAMES".
    Place result{absolute ? std::string() : root_, {}};
    std::string_view rest = address;
    for (;;) {
        while (!rest.empty() && is_separator(rest.front())) {
            rest.remove_prefix(1);
        }
        std::size_t end = 0;
        while (end < rest.size() && !is_separator(rest[end])) {
            ++end;
        }
        const std::string_view part = rest.substr(0, end);
        rest.remove_prefix(end);
        // Only separators are left, so this part is the name and trailing separators are dropped.
        // With root "/zzt", "games\town" gives "/zzt/GAMES", if that is the spelling on disk, and
        // the name "town".
        if (rest.find_first_not_of("/\\") == std::string_view::npos) {
            result.name = part;
            if (result.directory.empty()) {
                result.directory = "/";
            }
            return result;
        }
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            // Appended unresolved, which leaves it to the system to find the parent, also behind a
            // symbolic link.
            result.directory += "/..";
            continue;
        }
        const Directory& listed = listing(result.directory.empty() ? "/" : result.directory);
        const auto found = listed.by_name.find(upper_case(part));
        if (found == listed.by_name.end() || !listed.entries[found->second].is_directory) {
            return std::nullopt;
        }
        result.directory.append("/").append(listed.entries[found->second].name);
    }
}

bool WorldLookup::resolve(std::string_view address, std::string* path) {
    const Directory* entries = nullptr;
    std::optional<Place> where;
    const bool plain = address.find_first_of("/\\") == std::string_view::npos;
    if (plain) {
        // The usual address, a name in the game directory itself.
        if (root_listing_ == nullptr) {
            // Kept as a pointer to spare the usual address a search of listings_; it needs that
            // entry to stay in place.
            root_listing_ = &listing(root_);
        }
        entries = root_listing_;
    } else {
        where = place(address);
        if (!where) {
            return false;
        }
        entries = &listing(where->directory);
    }
    const Entry* world = world_in(*entries, plain ? address : where->name);
    if (world == nullptr) {
        return false;
    }
    // `path` may be null when only the answer matters. It gets the name as spelled on disk, not as
    // in the address, and is untouched on failure.
    if (path != nullptr) {
        *path = (plain ? root_ : where->directory) + "/" + world->name;
    }
    return true;
}

}  // namespace quorvel::tools
