// What an import works with between its three steps: the tree of folders and
// worlds gathered from the file system, the plan of records made from it and
// one survey of the catalogue, and the writing of that plan. Each step has a
// file of its own (import_gather.cpp, import_plan.cpp, import_write.cpp), as
// do the names given to the categories and links (import_names.cpp).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue/records.hpp"
#include "catalogue/world_lookup.hpp"
#include "tools/survey.hpp"
#include "tools/tools.hpp"
#include "world/header.hpp"

namespace quorvel::tools {

// The length of a world file's extension (".ZZT", ".SZT").
inline constexpr std::size_t kExtensionLength = 4;

// Which file a path names, so that one world reached by two paths (a
// symbolic link, an alias) is one world.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

struct FileIdHash {
    std::size_t operator()(const FileId& id) const {
        return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(id.inode) * 31U +
                                          static_cast<std::uint64_t>(id.device));
    }
};

struct World {
    std::string path;     // relative to the game directory, for messages and aliases
    std::string file;     // its name in its folder
    std::string name;     // the link's name, catalogue bytes
    std::string key;      // what it sorts by
    std::string address;  // empty when only an alias reaches it
    world::Kind kind = world::Kind::zzt;
    FileId id;
    std::string title{};  // its own name, without the Super ZZT mark; empty: `name`'s
};

// A folder of the tree with worlds somewhere beneath it.
struct Folder {
    std::string name;  // its category's name, catalogue bytes
    std::string path;  // relative to the game directory, for messages
    std::vector<World> worlds;
    std::vector<Folder> children;
    // A folder of one world and no subfolders puts it in its parent's
    // category instead of one of its own.
    bool merges() const { return worlds.size() == 1 && children.empty(); }
};

// A folder or world file the walk could not read, or would not go into.
struct NotRead {
    std::string path;  // relative to the game directory
    std::string reason;
};

struct Gathered {
    std::vector<Folder> tops;        // one for each folder given
    std::vector<std::string> lines;  // a line for each file skipped or not read
    std::vector<NotRead> not_read;   // what no world of the tree was looked for in
    std::size_t files = 0;           // world files read, the skipped ones included
    std::size_t worlds = 0;          // worlds kept
    std::size_t passed_over = 0;     // other files, dot-folders and folders linked elsewhere
};

struct GatherOptions {
    std::filesystem::path game;                  // canonical
    std::vector<std::filesystem::path> folders;  // canonical, inside `game`
    bool whole_tree = true;
    // Whether a symbolic link to a folder outside `folders` is walked.
    bool follow_outside = false;
};

// The worlds of each folder's tree (or of the folder alone). `progress` set,
// a line on `err` tells how far a long walk has come.
Gathered gather_worlds(const GatherOptions& options, ToolOutput& output);

// The sort key of a name: upper case, without a leading article.
std::string sort_key(std::string_view name);

// `base` without trailing blanks, cut so that it and `suffix` fit a name.
std::string fitted_name(std::string_view base, std::string_view suffix);

// The names the import gives (import_names.cpp).
// `text` without leading and trailing blanks.
std::string_view trimmed(std::string_view text);
// `text` trimmed and cut to `width` at a word where it is longer (where a
// word must, when one word alone is longer), never ending in a " /".
std::string cut_at_word(std::string_view text, std::size_t width);
// The name of a folder that holds nothing but the folder `inner`, joined
// into one category with it: "Outer / Inner", cut at a word, or "Outer"
// when nothing of the inner name fits.
std::string joined_name(std::string_view outer, std::string_view inner);
// Joins each folder that holds nothing but one subfolder with it, and names
// the world of each one-world folder below the tops after its folder.
void shape_folders(std::vector<Folder>& tops);
// When `folder` merges into its parent's category, names its world after
// it: the folder's name, then ": " and the world's own when that differs
// and fits ("Fire Quest 2000: THEGEMET").
void name_after_folder(Folder& folder);
// For worlds whose names repeat in one category, the part of each that
// tells it apart: its file's name past the words it shares with its title,
// or else the part of its path the others do not share.
std::vector<std::string> told_apart(const std::vector<const World*>& worlds);
// `name`, then ": " and `part`, in a name's 30 characters (the part keeps
// all but eight of them at most, so neither is cut to nothing).
std::string with_part(std::string_view name, std::string_view part);
// The name of the `number`th category of a chain (the first continuation
// is the second) that continues `continued`: "Caves 2".
std::string continuation_name(std::string_view continued, std::size_t number);

// One thing to write.
struct Step {
    enum class Kind { alias, category, link };
    Kind kind = Kind::link;
    std::int64_t record = 0;  // the category number, or the link's record
    catalogue::CategoryRecord category;
    catalogue::LinkRecord link;
    const World* world = nullptr;  // the world a link or an alias is for
    std::string alias;             // an alias's name in the alias folder
};

struct Plan {
    std::vector<Step> steps;  // aliases, then categories by number, then links
    std::string lines;        // worlds already linked, and those left out, a line each
    std::size_t already = 0;  // worlds linked before
    std::size_t left = 0;     // worlds that found no room
};

// The worlds of the catalogue, by the file each link's address opens, to
// the link's record. An address that is one of `known` (the addresses of
// the worlds gathered) is taken to open that world without a look.
using LinkedWorlds = std::unordered_map<FileId, std::int64_t, FileIdHash>;
struct KnownAddresses {
    std::unordered_map<std::string_view, FileId, catalogue::CaseBlindHash,
                       catalogue::CaseBlindEqual>
        by_address;
    std::vector<std::string> alias_addresses;  // what the aliases' keys view
};
LinkedWorlds linked_worlds(const Survey& survey, const std::filesystem::path& game,
                           const KnownAddresses& known = {});
// The addresses of the worlds gathered, and of the aliases (by the world each
// leads to), matched ignoring case; the keys view the worlds' own addresses.
KnownAddresses known_addresses(const std::vector<Folder>& tops,
                               const std::unordered_map<FileId, std::string, FileIdHash>& aliases);

Plan plan_import(const Survey& survey, const std::filesystem::path& game,
                 const std::vector<Folder>& tops);

// Appends printable_file_name(name), or shown(bytes, charset), to `out`:
// the name itself when it is printable ASCII alone, as nearly every name is,
// without a string made for it. An import makes a line for each world.
void append_file_name(std::string& out, std::string_view name);
void append_shown(std::string& out, std::string_view bytes, Charset charset);

// The lines of the steps done, made in one buffer: an import of thousands
// of worlds prints thousands of them, after it lets go of the lock.
class StepLines {
  public:
    explicit StepLines(Charset charset) : charset_(charset) {}
    void add(const Step& step);
    const std::string& text() const { return text_; }
    std::size_t added() const { return added_; }  // worlds added

  private:
    Charset charset_;
    std::string text_;
    std::size_t added_ = 0;
};

// Writes the plan in order, adding a line for each step done. A failure of
// a catalogue file ends it through the catalogue's Ending, with every
// record written whole; an alias that cannot be made is a FileFailure.
void write_plan(catalogue::Catalogue& catalogue, const Survey& survey,
                const std::filesystem::path& game, const Plan& plan, StepLines& lines);

}  // namespace quorvel::tools
