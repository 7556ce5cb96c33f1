// Case-blind lookup of world files through listings of the directories.
#include "catalogue/world_lookup.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <utility>
#include <vector>

#include "catalogue/records.hpp"
#include "console/fnv1a.hpp"
#include "console/posix_io.hpp"

namespace quorvel::catalogue {

namespace {

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

char upper(char c) {
    // Only the bytes a to z change. Every other byte, including those of accented or multi-byte
    // characters, comes back as it is, whatever the locale.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

struct UpperCase {
    char operator()(char c) const { return upper(c); }
};

// The program's hash over the name's bytes in upper case, so that names
// differing only in case meet in one slot; the table keeps its low 32 bits.
std::uint64_t hash_on(std::uint64_t hash, std::string_view text) {
    // The hash so far is passed in, so a name and its extension can be hashed one after the other
    // and give the same value as the joined name.
    return console::fnv1a(text, hash, UpperCase{});
}

// Whether `stored` is `name` followed by `extension`, ignoring case.
bool same_name(std::string_view stored, std::string_view name, std::string_view extension) {
    // The length check comes first so that the cuts at name.size() below stay inside `stored` and
    // the loop can index both texts with one counter.
    if (stored.size() != name.size() + extension.size()) {
        return false;
    }
    // Most names are asked for as they are stored.
    if (stored.substr(0, name.size()) == name && stored.substr(name.size()) == extension) {
        return true;
    }
    const auto same = [](std::string_view a, std::string_view b) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (upper(a[i]) != upper(b[i])) {
                return false;
            }
        }
        return true;
    };
    return same(stored.substr(0, name.size()), name) && same(stored.substr(name.size()), extension);
}

}  // namespace

std::size_t CaseBlindHash::operator()(std::string_view name) const {
    // Folds case through the same upper() as CaseBlindEqual. The two must agree, since a hash
    // table needs names that compare equal to hash equally.
    return static_cast<std::size_t>(hash_on(console::kFnv1aStart, name));
}

bool CaseBlindEqual::operator()(std::string_view a, std::string_view b) const {
    return same_name(a, b, {});
}

std::string upper_case(std::string_view name) {
    std::string result(name);
    for (char& c : result) {
        c = upper(c);
    }
    return result;
}

namespace {

// The extension the game adds to the last part `name`: none when it has one.
std::string_view added_extension(std::string_view name) {
    // A dot anywhere in the name counts, so "TOWN" gets ".ZZT" while "TOWN." and ".town" get
    // nothing.
    return name.find('.') == std::string_view::npos ? kDefaultExtension : std::string_view();
}

}  // namespace

std::string looked_for(std::string_view address) {
    // Only the last part is tested for a dot, so one in a folder's name does not count: "a.b/TOWN"
    // becomes "a.b/TOWN.ZZT".
    const std::size_t last_part = address.find_last_of("/\\");
    const std::string_view name =
        last_part == std::string_view::npos ? address : address.substr(last_part + 1);
    return std::string(address).append(added_extension(name));
}

std::optional<std::string> alias_target(const std::filesystem::path& game_directory,
                                        std::string_view address) {
    const std::string folder = std::string(kAliasFolder) + "/";
    // The address must be the folder's name in exactly this case, a "/", and one last part; a
    // further separator of either kind rules it out.
    if (!address.starts_with(folder) ||
        address.find_first_of("/\\", folder.size()) != std::string_view::npos) {
        return std::nullopt;
    }
    const std::filesystem::path alias = game_directory / looked_for(address);
    std::array<char, PATH_MAX> target{};
    const ssize_t length = ::readlink(alias.c_str(), target.data(), target.size());
    // readlink fails on a file that is not a symbolic link, and it neither ends the text with a
    // null nor reports a cut. A result that fills the whole buffer may therefore be incomplete and
    // is turned down.
    if (length <= 0 || static_cast<std::size_t>(length) == target.size()) {
        return std::nullopt;
    }
    const std::string_view held(target.data(), static_cast<std::size_t>(length));
    if (!held.starts_with(kAliasTargetPrefix)) {
        return std::nullopt;
    }
    // An alias holding "../worlds/TOWN.ZZT" gives "worlds/TOWN.ZZT".
    return std::string(held.substr(kAliasTargetPrefix.size()));
}

const WorldLookup::Directory::Slot* WorldLookup::Directory::slot_of(
    std::string_view name, std::string_view extension) const {
    // Before index() has run there are no slots, as for a directory that could not be opened. The
    // mask below would then wrap round to the largest value and index past the table.
    if (slots_.empty()) {
        return nullptr;
    }
    const auto hash =
        static_cast<std::uint32_t>(hash_on(hash_on(console::kFnv1aStart, name), extension));
    const std::size_t mask = slots_.size() - 1;
    // Linear probing from the hash's low bits, wrapping at the table's end. It stops at the first
    // empty slot, which must exist; index() sees to that by its choice of size.
    for (std::size_t at = hash & mask; slots_[at].entry != 0; at = (at + 1) & mask) {
        const Entry& entry = entries[slots_[at].entry - 1];
        // The stored hash is compared first, so that names which merely share a run of slots are
        // passed over without comparing their text.
        if (slots_[at].hash == hash && same_name(entry.name, name, extension)) {
            return &slots_[at];
        }
    }
    return nullptr;
}

const WorldLookup::Entry* WorldLookup::Directory::find(std::string_view name,
                                                       std::string_view extension) const {
    const Slot* slot = slot_of(name, extension);
    return slot == nullptr ? nullptr : &entries[slot->entry - 1];
}

bool WorldLookup::Directory::has_case_twins(std::string_view name) const {
    const Slot* slot = slot_of(name, {});
    return slot != nullptr && slot->twins;
}

void WorldLookup::Directory::index() {
    // At most half full, so that probes stay short.
    std::size_t size = 1;
    // The size is a power of two so that a mask can stand in for a remainder: three entries give 8
    // slots and a mask of 7. With no entries the one slot stays empty, and a search ends there at
    // once.
    while (size < 2 * entries.size()) {
        size *= 2;
    }
    slots_.assign(size, Slot{});
    const std::size_t mask = size - 1;
    for (std::size_t number = 0; number < entries.size(); ++number) {
        const std::string& name = entries[number].name;
        const auto hash = static_cast<std::uint32_t>(hash_on(console::kFnv1aStart, name));
        std::size_t at = hash & mask;
        for (; slots_[at].entry != 0; at = (at + 1) & mask) {
            const std::string& other = entries[slots_[at].entry - 1].name;
            if (slots_[at].hash == hash && same_name(other, name, {})) {
                break;
            }
        }
        const bool twins = slots_[at].entry != 0;
        // The smaller name in byte order takes the slot, so the choice does not depend on the
        // order the directory lists them in. With "Town.zzt" and "TOWN.ZZT" the latter wins, as
        // "O" sorts before "o". Either way the slot is marked as having twins.
        if (!twins || name < entries[slots_[at].entry - 1].name) {
            slots_[at] = {hash, static_cast<std::uint32_t>(number + 1), twins};
        } else {
            slots_[at].twins = true;
        }
    }
}

WorldLookup::WorldLookup(const std::filesystem::path& game_directory)
    : root_(game_directory.native()) {}

const WorldLookup::Directory& WorldLookup::listing(const std::string& directory) {
    if (const auto found = listings_.find(directory); found != listings_.end()) {
        return found->second;
    }
    // The temporary that holds the opened directory lives until the end of this full expression,
    // so the handle stays open while the other overload reads it.
    return listing(directory, console::open_directory(directory.c_str()).get());
}

const WorldLookup::Directory& WorldLookup::listing(const std::string& directory, DIR* handle) {
    // A directory already in the map is returned as first listed, and the handle goes unused. A
    // null handle leaves an empty listing in the map, so later lookups do not try to open that
    // directory again. References to the map's values stay valid when it grows, which callers rely
    // on.
    const auto [found, added] = listings_.try_emplace(directory);
    Directory& listed = found->second;
    if (!added || handle == nullptr) {
        return listed;
    }
    // Room for a small folder's names at once: most hold a few, and growing
    // one name at a time would allocate again at each power of two.
    constexpr std::size_t kSmallFolder = 16;
    listed.entries.reserve(kSmallFolder);
    listed.keys.reserve(kSmallFolder);
    console::list_directory(handle, [&](const dirent& item) {
        const std::string_view name = item.d_name;
        unsigned char type = item.d_type;
        std::uint64_t inode = item.d_ino;
        std::uint64_t device = 0;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            // Only here does a name need a look of its own: what a symbolic
            // link leads to, or a file system that gives no types.
            struct stat status {};
            const std::string path = directory + "/" + std::string(name);
            type = ::stat(path.c_str(), &status) != 0 ? DT_UNKNOWN
                   : S_ISDIR(status.st_mode)          ? DT_DIR
                   : S_ISREG(status.st_mode)          ? DT_REG
                                                      : DT_UNKNOWN;
            inode = status.st_ino;
            device = status.st_dev;
        }
        // Both vectors grow together, so that a key has the same index as its entry. A link whose
        // target cannot be examined is neither a directory nor a file.
        listed.entries.push_back({std::string(name), type == DT_DIR, type == DT_REG});
        listed.keys.push_back({inode, device});
    });
    // Must follow the last entry, because the slots refer to entries by index and the table's size
    // comes from their number.
    listed.index();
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
    // An empty name would otherwise be given the default extension and match a file called just
    // ".ZZT".
    if (name.empty() || name == "." || name == "..") {
        return nullptr;
    }
    const Entry* entry = directory.find(name, added_extension(name));
    return entry != nullptr && entry->is_file ? entry : nullptr;
}

std::optional<WorldLookup::Place> WorldLookup::place(std::string_view address) {
    const bool absolute = !address.empty() && is_separator(address.front());
    // An absolute address starts from an empty string rather than "/", since each part is added
    // with its own leading slash. The returned name is a view into `address`, which must outlive
    // it.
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
        // Nothing but separators is left, so this part is the last one. It is returned without
        // being looked up, and trailing separators are ignored.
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
            // Left in the path for the system to resolve, so that after a symbolic link it means
            // the parent of the link's target.
            result.directory += "/..";
            continue;
        }
        const Directory& listed = listing(result.directory.empty() ? "/" : result.directory);
        const Entry* found = listed.find(part);
        if (found == nullptr || !found->is_directory) {
            return std::nullopt;
        }
        // The stored spelling is added, not the one asked for: with a root of "/g" and a folder
        // "Worlds", the address "worlds\town" gives the directory "/g/Worlds" and the name "town".
        result.directory.append("/").append(found->name);
    }
}

bool WorldLookup::resolve(std::string_view address, std::string* path) {
    const Directory* entries = nullptr;
    std::optional<Place> where;
    const bool plain = std::none_of(address.begin(), address.end(), is_separator);
    if (plain) {
        // The usual address, a name in the game directory itself.
        if (root_listing_ == nullptr) {
            // The pointer can be kept for the object's lifetime, as listings are never removed
            // from the map and do not move when others are added. It saves hashing the root's path
            // on each plain lookup.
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
    // has_world() passes null here, which spares building a path when only the answer is wanted.
    if (path != nullptr) {
        *path = (plain ? root_ : where->directory) + "/" + world->name;
    }
    return true;
}

}  // namespace quorvel::catalogue
