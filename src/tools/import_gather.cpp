// The first step of an import: walking each folder's tree, reading each world
// file's header, and working out the address the game is given for it. A
// file is opened only when it is a regular file, and then without waiting, so
// a FIFO or a device named like a world never holds the walk up; a folder met
// again (a symbolic link back up the tree) is not walked twice. Folders
// reached through symbolic links are walked last, so that a folder is linked
// where it really is. What is no world (other files, dot-folders) gets a
// line each.
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/vfs.h>
#else
#include <sys/mount.h>
#include <sys/param.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <unordered_map>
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

bool ends_with_ignoring_case(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() &&
           catalogue::CaseBlindEqual()(name.substr(name.size() - suffix.size()), suffix);
}

bool is_world_file_name(std::string_view name) {
    return ends_with_ignoring_case(name, ".ZZT") || ends_with_ignoring_case(name, ".SZT");
}

// Why a file not named like a world is passed over.
std::string_view other_file_reason(std::string_view name) {
    struct Kind {
        std::string_view extension;
        std::string_view reason;
    };
    static constexpr std::array<Kind, 2> kKinds = {{
        {".SAV", "a saved game, not a world"},
        {".HI", "a high-score file, not a world"},
    }};
    for (const Kind& kind : kKinds) {
        if (ends_with_ignoring_case(name, kind.extension)) {
            return kind.reason;
        }
    }
    return "not a world (its name ends in neither .ZZT nor .SZT)";
}

// Header text the screen can show as a name: no control byte, not blank.
bool is_printable_name(std::string_view name) {
    return std::all_of(
               name.begin(), name.end(),
               [](char c) { return !console::ascii::is_control(static_cast<unsigned char>(c)); }) &&
           !trimmed(name).empty();
}

// Whether the game and the launch batch take `address` as it is: not when
// it holds a byte the batch breaks on, a control character (TAB and ESC
// included), a backslash, which the game reads as a folder's end, or a
// character the command processor running the batch takes for its own
// (a variable's "%", a redirection's "<" and ">", a pipe's "|").
bool carried_as_address(std::string_view address) {
    constexpr std::string_view kNotCarried = "\\%<>|";
    return launch::can_launch(address) && std::none_of(address.begin(), address.end(), [&](char c) {
               return console::ascii::is_control(static_cast<unsigned char>(c)) ||
                      kNotCarried.find(c) != std::string_view::npos;
           });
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

// The file systems a kernel makes up from its own state (processes,
// devices, settings), which hold no worlds and can be endless or change
// while they are read: the name of the one the open folder `fd` lies on,
// or empty. Told by the file system's type, not by where it is mounted.
std::string_view pseudo_file_system(int fd, dev_t device) {
#if defined(__linux__)
    struct Magic {
        std::uint32_t magic;
        std::string_view name;
    };
    static constexpr std::array<Magic, 17> kPseudo = {{
        {0x9fa0, "proc"},
        {0x62656572, "sysfs"},
        {0x1cd1, "devpts"},
        {0x27e0eb, "cgroup"},
        {0x63677270, "cgroup2"},
        {0x64626720, "debugfs"},
        {0x74726163, "tracefs"},
        {0x73636673, "securityfs"},
        {0xcafe4a11, "bpf"},
        {0x6165676c, "pstore"},
        {0x62656570, "configfs"},
        {0xde5e81e4, "efivarfs"},
        {0xf97cff8c, "selinuxfs"},
        {0x6e736673, "nsfs"},
        {0x42494e4d, "binfmt_misc"},
        {0x65735543, "fusectl"},
        {0x19800202, "mqueue"},
    }};
    constexpr std::uint32_t kTmpfs = 0x01021994;
    struct statfs status {};
    if (::fstatfs(fd, &status) != 0) {
        return {};
    }
    const auto type = static_cast<std::uint32_t>(status.f_type);
    for (const Magic& pseudo : kPseudo) {
        if (pseudo.magic == type) {
            return pseudo.name;
        }
    }
    // The device folder is a tmpfs like any other, but the one that holds
    // the null device (looked at once).
    static const dev_t kNullDevice = [] {
        struct stat null_device {};
        return ::stat("/dev/null", &null_device) == 0 ? null_device.st_dev : dev_t{0};
    }();
    if (type == kTmpfs && kNullDevice != 0 && kNullDevice == device) {
        return "devtmpfs";
    }
    return {};
#else
    static constexpr std::array<std::string_view, 6> kPseudo = {"devfs",    "procfs",  "linprocfs",
                                                                "linsysfs", "fdescfs", "mqueuefs"};
    static_cast<void>(device);
    struct statfs status {};
    if (::fstatfs(fd, &status) != 0) {
        return {};
    }
    for (const std::string_view name : kPseudo) {
        if (name == status.f_fstypename) {
            return name;
        }
    }
    return {};
#endif
}

class Walk {
  public:
    Walk(const GatherOptions& options, ToolOutput& output, Gathered& gathered)
        : options_(options), output_(output), gathered_(gathered), lookup_(options.game) {
        if (const auto aliases = folder_id((options.game / catalogue::kAliasFolder).native())) {
            seen_.emplace(*aliases, catalogue::kAliasFolder);  // links to worlds found elsewhere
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
        return folder({path.native(), folder_path, *id, reachable}, path.filename().string());
    }

    // Walks the folders reached through symbolic links, in the tree's
    // order, each one whose folder the walk has not met yet where the link
    // is; the others have a line saying where their worlds are linked.
    // Then drops the folders left with no world beneath.
    void walk_links(std::vector<Folder>& tops) {
        std::vector<Folder*> waiting;
        if (!linked_.empty()) {
            waiting_in(tops, waiting);
        }
        while (!waiting.empty()) {
            std::vector<Folder*> next;
            for (Folder* placeholder : waiting) {
                auto node = linked_.extract(placeholder->path);
                const Linked& link = node.mapped();
                if (const auto walked_at = seen_.find(link.where.id); walked_at != seen_.end()) {
                    const std::string target = shown_target(link.where.path);
                    pass_over(placeholder->path,
                              "a symbolic link to " + target + ", whose worlds are linked " +
                                  (walked_at->second == target
                                       ? std::string("where that folder is")
                                       : "where another link to it is, " + walked_at->second));
                } else if (auto walked = folder(link.where, link.name)) {
                    *placeholder = std::move(*walked);
                    waiting_in(placeholder->children, next);
                }
            }
            waiting = std::move(next);
        }
        drop_empty(tops);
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
        dev_t parent_device = 0;  // the file system of the folder it is listed in
    };

    // The folder `name` at `where`, or nullopt when no world lies beneath.
    // As deep as the tree goes: a path past the system's limit cannot be
    // opened, and is reported as a folder that cannot be read.
    // NOLINTNEXTLINE(misc-no-recursion): as deep as the system lets a path be.
    std::optional<Folder> folder(const Where& where, const std::string& name) {
        const std::string& path = where.path;
        const FileId id = where.id;
        if (!seen_.emplace(id, where.relative.empty() ? "." : where.relative).second) {
            return std::nullopt;
        }
        Folder folder{catalogue_text(name), where.relative, {}, {}};
        const std::string prefix = folder.path.empty() ? "" : folder.path + "/";
        // Listed and its files opened through one open of the folder, as a
        // walk that reads each header must open it at least.
        console::Directory handle = console::open_directory(path.c_str());
        if (!handle) {
            not_read(folder.path,
                     "a folder that cannot be read (" + std::string(std::strerror(errno)) + ")");
            return std::nullopt;
        }
        // A folder on another file system than its parent's (a mount point,
        // a link, a folder given) has the file system's type looked at.
        struct stat status {};
        const int folder_fd = ::dirfd(handle.get());
        const dev_t device = ::fstat(folder_fd, &status) == 0 ? status.st_dev : id.device;
        if (const std::string_view pseudo = device != where.parent_device
                                                ? pseudo_file_system(folder_fd, device)
                                                : std::string_view();
            !pseudo.empty()) {
            not_read(folder.path, "a folder on " + std::string(pseudo) +
                                      ", a file system the system makes up, which holds no"
                                      " worlds; not walked");
            return std::nullopt;
        }
        const WorldLookup::Directory& listed = lookup_.listing(path, handle.get());
        std::vector<const WorldLookup::Entry*> entries;
        entries.reserve(listed.entries.size());
        for (const WorldLookup::Entry& entry : listed.entries) {
            entries.push_back(&entry);
        }
        std::sort(entries.begin(), entries.end(),
                  [](const auto* a, const auto* b) { return a->name < b->name; });
        const bool reachable = where.reachable;
        folder.worlds.reserve(static_cast<std::size_t>(
            std::count_if(entries.begin(), entries.end(), [](const WorldLookup::Entry* entry) {
                return !entry->is_directory && is_world_file_name(entry->name);
            })));
        for (const WorldLookup::Entry* entry : entries) {
            if (entry->is_directory) {
                continue;
            }
            if (is_world_file_name(entry->name)) {
                add_world(folder, listed, *entry, reachable ? &prefix : nullptr, folder_fd,
                          id.device);
            } else {
                pass_over(prefix + entry->name, other_file_reason(entry->name));
            }
        }
        handle.reset();
        for (const WorldLookup::Entry* entry : entries) {
            if (!entry->is_directory || !options_.whole_tree) {
                continue;
            }
            const std::string child_path = path + "/" + entry->name;
            const std::string child_relative = prefix + entry->name;
            if (entry->name.starts_with('.')) {
                pass_over(child_relative,
                          "a folder whose name starts with a dot, not walked (name it to"
                          " import it)");
                continue;
            }
            // The listing looked at an entry of its own only when it is a
            // symbolic link (or the file system gives no types).
            const bool looked_at = key_of(listed, *entry).device != 0;
            const bool link = looked_at && is_symbolic_link(child_path);
            if (link && !may_follow(child_path, child_relative)) {
                continue;
            }
            const FileId child_id{
                looked_at ? static_cast<dev_t>(key_of(listed, *entry).device) : id.device,
                static_cast<ino_t>(key_of(listed, *entry).inode)};
            // The game reaches a subfolder when it reaches this one and
            // finds this very entry for the name, of its case twins.
            const Where child_where{child_path, child_relative, child_id,
                                    reachable && listed.find(entry->name) == entry, device};
            if (link) {
                // Walked once every folder reached without a link has been,
                // so that a folder reached both ways is linked where it is,
                // whatever the names' order.
                folder.children.push_back(
                    Folder{catalogue_text(entry->name), child_relative, {}, {}});
                linked_.emplace(child_relative, Linked{child_where, entry->name});
                continue;
            }
            if (auto child = this->folder(child_where, entry->name)) {
                folder.children.push_back(std::move(*child));
            }
        }
        if (folder.worlds.empty() && folder.children.empty()) {
            return std::nullopt;
        }
        return folder;
    }

    static bool is_symbolic_link(const std::string& path) {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
    }

    // Whether the walk goes into the folder the symbolic link at `path`
    // (`relative` to the game directory) leads to: not when it leads out of
    // the folders given, unless that is asked for.
    bool may_follow(const std::string& path, const std::string& relative) {
        if (options_.follow_outside) {
            return true;
        }
        std::error_code error;
        const fs::path target = fs::canonical(path, error);
        if (error) {
            return true;  // the walk then finds it cannot be read, and says so
        }
        const bool inside = std::any_of(
            options_.folders.begin(), options_.folders.end(), [&](const fs::path& given) {
                const auto [end, rest] =
                    std::mismatch(given.begin(), given.end(), target.begin(), target.end());
                return end == given.end();
            });
        if (!inside) {
            not_read(relative,
                     "a symbolic link to " + target.string() +
                         ", outside the folders given, not followed",
                     " (--follow-outside follows it)");
        }
        return inside;
    }

    // One line for the folder or file at `path`, its reason and a hint for
    // the import; the reason alone is kept for check.
    void not_read(const std::string& path, std::string reason, std::string_view hint = {}) {
        const std::string shown_path = path.empty() ? "." : path;
        skip(shown_path, reason + std::string(hint));
        gathered_.not_read.push_back({shown_path, std::move(reason)});
    }

    // A line for what is passed over as no world, which leaves the exit
    // status alone.
    void pass_over(const std::string& path, std::string_view reason) {
        skip(path, reason);
        ++gathered_.passed_over;
    }

    void skip(const std::string& path, std::string_view reason) {
        std::string line = "skipped  ";
        gathered_.lines.push_back(
            line.append(printable_file_name(path)).append(": ").append(reason));
    }

    // Counts a world file read (or never opened), with a progress line now
    // and then.
    void count_file() {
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
        const std::string& file = entry.name;
        std::string path;
        path.reserve(folder.path.size() + 1 + file.size());
        path.append(folder.path).append(folder.path.empty() ? "" : "/").append(file);
        // A name the listing could not look at (a symbolic link leading
        // nowhere) is opened to learn why.
        const WorldLookup::FileKey& key = key_of(listed, entry);
        if (!entry.is_file && key.inode != 0) {
            count_file();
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
            not_read(path, reason);
            return;
        }
        count_file();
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
        const std::string base = is_printable_name(header.name) ? header_text(trimmed(header.name))
                                                                : catalogue_text(stem);
        World world{std::move(path), file, fitted_name(base, mark), {}, {}, header.kind, id, base};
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
            !carried_as_address(address) || catalogue::is_category_link(address)) {
            return {};
        }
        return address;
    }

    // The placeholders among `folders` and below, in the tree's order.
    // NOLINTNEXTLINE(misc-no-recursion): as deep as the folder tree.
    void waiting_in(std::vector<Folder>& folders, std::vector<Folder*>& waiting) const {
        for (Folder& folder : folders) {
            if (folder.worlds.empty() && folder.children.empty() && linked_.contains(folder.path)) {
                waiting.push_back(&folder);
            } else {
                waiting_in(folder.children, waiting);
            }
        }
    }

    // NOLINTNEXTLINE(misc-no-recursion): as deep as the folder tree.
    static void drop_empty(std::vector<Folder>& folders) {
        for (Folder& folder : folders) {
            drop_empty(folder.children);
        }
        std::erase_if(folders, [](const Folder& folder) {
            return folder.worlds.empty() && folder.children.empty();
        });
    }

    // The folder a symbolic link leads to, relative to the game directory
    // when it is inside it.
    std::string shown_target(const std::string& path) const {
        std::error_code error;
        const fs::path target = fs::canonical(path, error);
        const fs::path relative = target.lexically_relative(options_.game);
        return relative.empty() || *relative.begin() == ".." ? target.string()
                                                             : relative.generic_string();
    }

    // A folder reached through a symbolic link, walked after the others.
    struct Linked {
        Where where;
        std::string name;
    };

    const GatherOptions& options_;
    ToolOutput& output_;
    Gathered& gathered_;
    WorldLookup lookup_;
    std::unordered_map<FileId, std::string, FileIdHash> seen_;  // folders walked, and where
    std::unordered_set<FileId, FileIdHash> worlds_;             // world files kept
    std::unordered_map<std::string, Linked> linked_;            // by the placeholder's path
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
    walk.walk_links(gathered.tops);
    walk.finish();
    return gathered;
}

}  // namespace quorvel::tools
