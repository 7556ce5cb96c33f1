// The first step of an import: walking each folder's tree, reading each world
// file's header, and working out the address the game is given for it. A
// file is opened only when it is a regular file, and then without waiting, so
// a FIFO or a device named like a world never holds the walk up; a folder met
// again (a symbolic link back up the tree) is not walked twice.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <unordered_set>

#include "catalogue/address.hpp"
#include "catalogue/world_lookup.hpp"
#include "console/failure_report.hpp"
#include "console/posix_io.hpp"
#include "console/screen/ascii.hpp"
#include "console/screen/utf8.hpp"
#include "launch/launch_batch.hpp"
#include "tools/import_model.hpp"
#include "world/header.hpp"

namespace quorvel::tools {

namespace fs = std::filesystem;
using catalogue::upper_case;
using catalogue::WorldLookup;
using console::utf8::printable_file_name;

namespace {

constexpr std::string_view kSuperZztMark = " (SZT)";
// A progress line is worth showing from this many files on, every so many.
constexpr std::size_t kProgressFrom = 500;
constexpr std::size_t kProgressEvery = 100;
constexpr std::size_t kExtensionLength = 4;  // ".ZZT"

bool ends_with_ignoring_case(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() &&
           catalogue::CaseBlindEqual()(name.substr(name.size() - suffix.size()), suffix);
}

bool is_world_file_name(std::string_view name) {
    return ends_with_ignoring_case(name, ".ZZT") || ends_with_ignoring_case(name, ".SZT");
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Header text the screen can show as a name: no control byte, not blank.
bool is_printable_name(std::string_view name) {
    return std::all_of(
               name.begin(), name.end(),
               [](char c) { return !console::ascii::is_control(static_cast<unsigned char>(c)); }) &&
           !trimmed(name).empty();
}

const WorldLookup::FileKey& key_of(const WorldLookup::Directory& listed,
                                   const WorldLookup::Entry& entry) {
    return listed.keys[static_cast<std::size_t>(&entry - listed.entries.data())];
}

// Which folder a path names, from a look at it.
std::optional<FileId> folder_id(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return std::nullopt;
    }
    return FileId{status.st_dev, status.st_ino};
}

// Deeper than this, a folder is taken for a loop that its names do not show
// (a folder mounted inside itself).
constexpr std::size_t kDeepestFolder = 64;

class Walk {
  public:
    Walk(const GatherOptions& options, ToolOutput& output, Gathered& gathered)
        : options_(options), output_(output), gathered_(gathered), lookup_(options.game) {
        if (const auto aliases = folder_id((options.game / kAliasFolder).native())) {
            seen_.insert(*aliases);  // the aliases are links to worlds found elsewhere
        }
    }

    // A folder given, at `path` (canonical), or nullopt when no world lies
    // beneath.
    std::optional<Folder> top(const fs::path& path) {
        const std::optional<FileId> id = folder_id(path.native());
        if (!id) {
            return std::nullopt;
        }
        const fs::path relative = path.lexically_relative(options_.game);
        const std::string folder_path = relative == "." ? "" : relative.generic_string();
        // The game finds the folder by the addresses' leading parts, ignoring
        // case (or finds another folder of the same name first).
        const std::optional<WorldLookup::Place> place =
            lookup_.place(folder_path.empty() ? "x" : folder_path + "/x");
        const bool reachable = place && place->directory == path.native();
        return folder({path.native(), folder_path, *id, reachable}, path.filename().string(), 0);
    }

    void finish() const {
        if (shown_progress_) {
            output_.err << "\r" << std::string(60, ' ') << "\r" << std::flush;
        }
    }

  private:
    // Where a folder is: its canonical path, its path relative to the game
    // directory, which file it is, and whether the game reaches it by its
    // own names.
    struct Where {
        std::string path;
        std::string relative;
        FileId id;
        bool reachable = false;
    };

    // The folder `name` at `where`, or nullopt when no world lies beneath.
    // NOLINTNEXTLINE(misc-no-recursion): at most kDeepestFolder deep.
    std::optional<Folder> folder(const Where& where, const std::string& name, std::size_t depth) {
        const std::string& path = where.path;
        const FileId id = where.id;
        if (depth > kDeepestFolder || !seen_.insert(id).second) {
            return std::nullopt;
        }
        Folder folder{catalogue_text(name), where.relative, {}, {}};
        const std::string prefix = folder.path.empty() ? "" : folder.path + "/";
        // Listed and its files opened through one open of the folder, as a
        // walk that reads each header must open it at least.
        console::Directory handle = console::open_directory(path.c_str());
        const WorldLookup::Directory& listed = lookup_.listing(path, handle.get());
        std::vector<const WorldLookup::Entry*> entries;
        entries.reserve(listed.entries.size());
        for (const WorldLookup::Entry& entry : listed.entries) {
            entries.push_back(&entry);
        }
        std::sort(entries.begin(), entries.end(),
                  [](const auto* a, const auto* b) { return a->name < b->name; });
        const bool reachable = where.reachable;
        const int folder_fd = handle ? ::dirfd(handle.get()) : -1;
        folder.worlds.reserve(static_cast<std::size_t>(
            std::count_if(entries.begin(), entries.end(), [](const WorldLookup::Entry* entry) {
                return !entry->is_directory && is_world_file_name(entry->name);
            })));
        for (const WorldLookup::Entry* entry : entries) {
            if (!entry->is_directory && is_world_file_name(entry->name)) {
                add_world(folder, listed, *entry, reachable ? &prefix : nullptr, folder_fd,
                          id.device);
            }
        }
        handle.reset();
        for (const WorldLookup::Entry* entry : entries) {
            if (entry->is_directory && options_.whole_tree) {
                const FileId child_id{key_of(listed, *entry).device != 0
                                          ? static_cast<dev_t>(key_of(listed, *entry).device)
                                          : id.device,
                                      static_cast<ino_t>(key_of(listed, *entry).inode)};
                // The game reaches a subfolder when it reaches this one and
                // finds this very entry for the name, of its case twins.
                const Where child_where{path + "/" + entry->name, prefix + entry->name, child_id,
                                        reachable && listed.find(entry->name) == entry};
                if (auto child = this->folder(child_where, entry->name, depth + 1)) {
                    folder.children.push_back(std::move(*child));
                }
            }
        }
        if (folder.worlds.empty() && folder.children.empty()) {
            return std::nullopt;
        }
        return folder;
    }

    void skip(const std::string& path, std::string_view reason) {
        std::string line = "skipped  ";
        gathered_.lines.push_back(
            line.append(printable_file_name(path)).append(": ").append(reason));
    }

    void progress() {
        ++gathered_.files;
        if (output_.progress && gathered_.files >= kProgressFrom &&
            gathered_.files % kProgressEvery == 0) {
            output_.err << "\rquorvel import: reading, " << gathered_.files << " files so far"
                        << std::flush;
            shown_progress_ = true;
        }
    }

    // `prefix`: the folder's address, or nullptr when the game cannot reach
    // it by its own name.
    void add_world(Folder& folder, const WorldLookup::Directory& listed,
                   const WorldLookup::Entry& entry, const std::string* prefix, int directory,
                   dev_t device) {
        progress();
        const std::string& file = entry.name;
        std::string path;
        path.reserve(folder.path.size() + 1 + file.size());
        path.append(folder.path).append(folder.path.empty() ? "" : "/").append(file);
        // A name the listing could not look at (a symbolic link leading
        // nowhere) is opened to learn why.
        const WorldLookup::FileKey& key = key_of(listed, entry);
        if (!entry.is_file && key.inode != 0) {
            skip(path, "not a regular file (a FIFO, device or socket), so it is never opened");
            return;
        }
        // A regular file (as its folder's listing says), opened without
        // waiting, should it have become a FIFO since, by its name in the
        // open folder: the kernel then looks up one name, not each part of
        // a path.
        const world::FileHeader head = world::read_header_file(directory, file);
        if (head.error_number != 0) {
            const std::string reason =
                "cannot be read (" + std::string(std::strerror(head.error_number)) + ")";
            console::FailureReport(output_.err, "import")(printable_file_name(path) + " " + reason);
            skip(path, reason);
            gathered_.status = kReported;
            return;
        }
        if (!head.reading.world) {
            skip(path, head.reading.reason);
            return;
        }
        const world::Header& header = *head.reading.world;
        const FileId id{key.device != 0 ? static_cast<dev_t>(key.device) : device,
                        static_cast<ino_t>(key.inode)};
        if (!worlds_.insert(id).second) {
            skip(path, "the same file as a world found before, by another path");
            return;
        }
        const std::string_view stem =
            std::string_view(file).substr(0, file.size() - kExtensionLength);
        const std::string_view mark = header.kind == world::Kind::super_zzt ? kSuperZztMark : "";
        const std::string base = is_printable_name(header.name) ? std::string(trimmed(header.name))
                                                                : catalogue_text(stem);
        World world{std::move(path), file, fitted_name(base, mark), {}, {}, header.kind, id};
        world.key = sort_key(world.name);
        if (prefix != nullptr) {
            world.address = own_address(listed, file, *prefix, header.kind);
        }
        folder.worlds.push_back(std::move(world));
        ++gathered_.worlds;
    }

    // The address the game is given: without ".ZZT" for a ZZT world, which
    // the game adds, unless the game would then open another file; empty
    // when no address of the file's own reaches it, so an alias must.
    static std::string own_address(const WorldLookup::Directory& listed, const std::string& file,
                                   const std::string& prefix, world::Kind kind) {
        const auto opens_this_file = [&](std::string_view name) {
            const WorldLookup::Entry* opened = WorldLookup::world_in(listed, name);
            return opened != nullptr && opened->name == file;
        };
        const std::string_view stem =
            std::string_view(file).substr(0, file.size() - kExtensionLength);
        const bool drop_extension =
            kind == world::Kind::zzt && ends_with_ignoring_case(file, ".ZZT");
        // A name ending in a blank would lose it in the address field.
        const std::string_view name =
            drop_extension && !stem.empty() && stem.back() != ' ' && opens_this_file(stem) ? stem
            : opens_this_file(file) ? std::string_view(file)
                                    : std::string_view();
        if (name.empty()) {
            return {};
        }
        std::string address;
        address.reserve(prefix.size() + name.size());
        address.append(prefix).append(name);
        if (address.size() > catalogue::kAddressWidth || address.ends_with(' ') ||
            !launch::can_launch(address) || catalogue::is_category_link(address)) {
            return {};
        }
        return address;
    }

    const GatherOptions& options_;
    ToolOutput& output_;
    Gathered& gathered_;
    WorldLookup lookup_;
    std::unordered_set<FileId, FileIdHash> seen_;    // folders walked
    std::unordered_set<FileId, FileIdHash> worlds_;  // world files kept
    bool shown_progress_ = false;
};

}  // namespace

std::string sort_key(std::string_view name) {
    std::string key = upper_case(trimmed(name));
    for (const std::string_view article : {"THE ", "A ", "AN "}) {
        if (key.starts_with(article) && key.size() > article.size()) {
            key.erase(0, article.size());
            break;
        }
    }
    return key;
}

std::string fitted_name(std::string_view base, std::string_view suffix) {
    const std::size_t room = catalogue::kNameWidth - std::min(suffix.size(), catalogue::kNameWidth);
    std::string name(base.substr(0, room));
    name.erase(name.find_last_not_of(' ') + 1);
    return name.append(suffix);
}

Gathered gather_worlds(const GatherOptions& options, ToolOutput& output) {
    Gathered gathered;
    Walk walk(options, output, gathered);
    for (const fs::path& folder : options.folders) {
        if (auto top = walk.top(folder)) {
            gathered.tops.push_back(std::move(*top));
        }
    }
    walk.finish();
    return gathered;
}

}  // namespace quorvel::tools
