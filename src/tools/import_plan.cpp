// The second step of an import: from the gathered tree and one survey of the
// catalogue, the records to write. The categories follow the folders; a
// folder's new entries go where its worlds are linked already, found by the
// links rather than by a category's name, so a category the player renamed or
// moved is still the folder's. A category left empty by an import that was
// cut short is taken up again under the name it was made with. Also here:
// the addresses the gathered worlds and aliases go by, and which worlds the
// catalogue links already, matched by address or else by the file itself.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "catalogue/address.hpp"
#include "catalogue/category_view.hpp"
#include "catalogue/world_lookup.hpp"
#include "console/posix_io.hpp"
#include "tools/import_model.hpp"

namespace quorvel::tools {

namespace fs = std::filesystem;
using catalogue::upper_case;
using catalogue::WorldLookup;

namespace {

// A category of the tree lists this many entries; its hundredth position is
// kept for the link to its continuation.
constexpr std::size_t kEntriesPerCategory = catalogue::kViewCapacity - 1;
constexpr std::int64_t kLastCategory = 32767;  // a link's category field is 16-bit
constexpr std::int64_t kNone = -1;
constexpr std::int64_t kNoBound = std::numeric_limits<std::int64_t>::max();

const std::string kLinkFileFull = "the link file is full: links past record 32767 are never listed";
const std::string kCategoryFileFull =
    "the category file holds 32767 categories, the most a link can name";

std::string name_key(std::string_view fitted) {
    catalogue::NameField field{};
    catalogue::set_field(field, fitted);
    return std::string(catalogue::field_text(field));
}

void add_skip_line(std::string& lines, const std::string& path, std::string_view reason) {
    lines.append("skipped  ");
    append_file_name(lines, path);
    lines.append(": ").append(reason).append("\n");
}

// The link records new links go to: deleted slots and then the records past
// the file's end, never past the last one the list can hold.
class Slots {
  public:
    explicit Slots(const Survey& survey) : next_append_(survey.link_records() + 1) {
        for (std::size_t at = 0; at < survey.links.size(); ++at) {
            if (survey.listing[at] == catalogue::Listing::deleted &&
                static_cast<std::int64_t>(at) + 1 <= catalogue::kLastListableRecord) {
                free_.insert(static_cast<std::int64_t>(at) + 1);
            }
        }
    }
    // The first free record after `low` and before `high`.
    std::optional<std::int64_t> take(std::int64_t low, std::int64_t high) {
        const auto free = free_.upper_bound(low);
        if (free != free_.end() && *free < high) {
            const std::int64_t record = *free;
            free_.erase(free);
            return record;
        }
        if (high == kNoBound && next_append_ <= catalogue::kLastListableRecord &&
            next_append_ > low) {
            return next_append_++;
        }
        return std::nullopt;
    }

  private:
    std::set<std::int64_t> free_;
    std::int64_t next_append_;
};

// The aliases already in the alias folder, by the world each leads to.
struct Aliases {
    std::unordered_map<FileId, std::string, FileIdHash> by_world;
    std::unordered_set<std::string> names;             // in upper case
    std::unordered_map<std::string, int> next_number;  // the last number tried, by base

    Aliases(const fs::path& game, const std::vector<Folder>& tops) {
        const fs::path path = game / catalogue::kAliasFolder;
        const console::Directory handle = console::open_directory(path.c_str());
        if (!handle) {
            return;
        }
        // An alias an import made holds the world's path from the alias
        // folder, which leads to the world when that folder is no symbolic
        // link itself: reading it is far cheaper than following it.
        struct stat folder_status {};
        std::unordered_map<std::string_view, FileId> worlds;
        if (::lstat(path.c_str(), &folder_status) == 0 && S_ISDIR(folder_status.st_mode)) {
            worlds = worlds_by_path(tops);
        }
        // Any other alias is looked at by its name in the open folder.
        const int folder = ::dirfd(handle.get());
        std::array<char, PATH_MAX> target{};
        console::list_directory(handle.get(), [&](const dirent& item) {
            const std::string name = item.d_name;
            names.insert(upper_case(name));
            if (item.d_type == DT_LNK && !worlds.empty()) {
                const ssize_t length =
                    ::readlinkat(folder, item.d_name, target.data(), target.size());
                const std::string_view held(target.data(),
                                            length > 0 ? static_cast<std::size_t>(length) : 0);
                const auto world =
                    held.starts_with(catalogue::kAliasTargetPrefix)
                        ? worlds.find(held.substr(catalogue::kAliasTargetPrefix.size()))
                        : worlds.end();
                if (world != worlds.end()) {
                    by_world.try_emplace(world->second, name);
                    return;
                }
            }
            struct stat status {};
            if (::fstatat(folder, item.d_name, &status, 0) == 0 && S_ISREG(status.st_mode)) {
                by_world.try_emplace(FileId{status.st_dev, status.st_ino}, name);
            }
        });
    }

    // The gathered worlds by their paths.
    static std::unordered_map<std::string_view, FileId> worlds_by_path(
        const std::vector<Folder>& tops) {
        std::unordered_map<std::string_view, FileId> worlds;
        const std::function<void(const Folder&)> add = [&](const Folder& folder) {
            for (const World& world : folder.worlds) {
                worlds.emplace(world.path, world.id);
            }
            for (const Folder& child : folder.children) {
                add(child);
            }
        };
        for (const Folder& top : tops) {
            add(top);
        }
        return worlds;
    }

    // A new 8.3 name for the world: up to four letters or digits of its own
    // name, then a number (the letters give way to a number past 9999).
    std::string make_name(const World& world) {
        constexpr std::size_t kStem = 8;
        constexpr std::size_t kOwnLetters = 4;
        std::string base;
        for (const char c : upper_case(world.file.substr(0, world.file.size() - 4))) {
            if (base.size() < kOwnLetters && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
                base.push_back(c);
            }
        }
        base = base.empty() ? "W" : base;
        const std::string extension = world.kind == world::Kind::super_zzt ? ".SZT" : ".ZZT";
        for (int& number = next_number[base + extension];;) {
            ++number;
            const std::string digits = std::to_string(number);
            std::string name = base.substr(0, kStem - std::min(kStem, digits.size()));
            name.append(kStem - std::min(kStem, name.size() + digits.size()), '0');
            name.append(digits).append(extension);
            if (names.insert(name).second) {
                return name;
            }
        }
    }
};

// One entry to add to a category: a world, a link to a subfolder's
// category, or the "More ..." link to a continuation.
struct NewEntry {
    std::string name;
    std::string key;
    const World* world = nullptr;
    const Folder* child = nullptr;  // a subfolder's category link
    std::int64_t target = kNone;    // a category link's target; kNone: to be made
};

class Planner {
  public:
    Planner(const Survey& survey, const fs::path& game, const std::vector<Folder>& tops, Plan& plan)
        : survey_(survey),
          plan_(plan),
          aliases_(game, tops),
          // An empty catalogue links no world: nothing to look for.
          linked_(survey.links.empty()
                      ? LinkedWorlds()
                      : linked_worlds(survey, game, known_addresses(tops, aliases_.by_world))),
          slots_(survey),
          next_category_(survey.last_category() + 1) {
        index_catalogue();
    }

    void place_tops(const std::vector<Folder>& tops) {
        Folder main;
        for (const Folder& top : tops) {
            home_of(top);
        }
        place_children(main, tops, kMainCategory, true);
        finish();
    }

  private:
    struct Entry {
        std::int64_t record;
        std::string key;
    };

    // A category new links can name.
    bool usable(std::int64_t category) const {
        return category >= 0 && static_cast<std::size_t>(category) < entries_.size() &&
               category <= kLastCategory;
    }

    void index_catalogue();
    std::int64_t home_of(const Folder& folder);
    // The first category of the chain of continuations that `category` is
    // in, and its place in the chain (the first's is 1).
    std::pair<std::int64_t, std::size_t> chain_place(std::int64_t category) const;
    std::int64_t head(std::int64_t category) const { return chain_place(category).first; }
    std::string category_name(std::int64_t category) const;
    std::optional<std::int64_t> linked_category(const World& world) const;
    std::pair<std::int64_t, bool> settle(const Folder& child, std::int64_t parent);
    std::optional<std::int64_t> adopt(const std::string& name, std::int64_t parent, bool& linked);
    std::optional<std::int64_t> adopt_or_make(const std::string& name, std::int64_t parent,
                                              bool& linked);
    void place_children(const Folder& folder, const std::vector<Folder>& children,
                        std::int64_t home, bool tops);
    void consider(const World& world, std::vector<NewEntry>& entries);
    std::vector<bool> add_entries(std::int64_t home, std::vector<NewEntry>& entries);
    std::int64_t chain_end(std::int64_t home) const;
    std::string make_room(std::int64_t& last);
    std::optional<std::int64_t> take_slot(std::int64_t category, const std::string& key,
                                          bool at_end);
    void push_link(std::int64_t record, std::int64_t category, const NewEntry& entry);
    void leave(const NewEntry& entry, const std::string& reason);
    void leave_folder(const Folder& folder, const std::string& reason);
    void finish();

    const Survey& survey_;
    Plan& plan_;
    Aliases aliases_;
    LinkedWorlds linked_;
    Slots slots_;
    std::int64_t next_category_;
    std::vector<std::vector<Entry>> entries_;  // the listed links of each category
    std::vector<std::int64_t> more_next_;      // the target of its "More ..." link
    std::vector<std::int64_t> more_from_;      // the category whose "More ..." leads here
    std::vector<std::int64_t> linked_from_;    // a category holding a listed link here
    std::map<std::string, std::vector<std::int64_t>> empty_by_name_;
    std::unordered_map<const Folder*, std::int64_t> homes_;
    std::vector<Step> aliases_made_;
    std::vector<Step> categories_made_;
    std::vector<Step> links_;
};

void Planner::index_catalogue() {
    const auto size = static_cast<std::size_t>(survey_.last_category()) + 1;
    entries_.resize(size);
    more_next_.assign(size, kNone);
    more_from_.assign(size, kNone);
    linked_from_.assign(size, kNone);
    const std::string more = name_key(catalogue::kMoreName);
    for (std::size_t at = 0; at < survey_.links.size(); ++at) {
        const catalogue::LinkRecord& link = survey_.links[at];
        if (survey_.listing[at] != catalogue::Listing::listed || !usable(link.category)) {
            continue;
        }
        const auto category = static_cast<std::size_t>(link.category);
        entries_[category].push_back(
            {static_cast<std::int64_t>(at) + 1, sort_key(catalogue::field_text(link.name))});
        const std::int64_t target =
            catalogue::whole_target(catalogue::field_text(link.address), survey_.category_count);
        if (target < 0) {
            continue;
        }
        const auto to = static_cast<std::size_t>(target);
        if (name_key(catalogue::field_text(link.name)) == more && more_next_[category] == kNone) {
            more_next_[category] = target;
            more_from_[to] = more_from_[to] == kNone ? link.category : more_from_[to];
        } else if (linked_from_[to] == kNone) {
            linked_from_[to] = link.category;
        }
    }
    const std::vector<bool> holds = holds_worlds(survey_);
    for (std::int64_t number = 1; number <= std::min(survey_.last_category(), kLastCategory);
         ++number) {
        const auto at = static_cast<std::size_t>(number);
        if (!holds[at] && more_from_[at] == kNone) {
            empty_by_name_[std::string(catalogue::field_text(survey_.categories[at - 1].name))]
                .push_back(number);
        }
    }
}

std::pair<std::int64_t, std::size_t> Planner::chain_place(std::int64_t category) const {
    std::int64_t at = category;
    std::size_t place = 1;
    for (std::size_t steps = 0;
         steps < entries_.size() && usable(at) && more_from_[static_cast<std::size_t>(at)] != kNone;
         ++steps) {
        at = more_from_[static_cast<std::size_t>(at)];
        ++place;
    }
    return {at, place};
}

// A category's name as the catalogue has it, or as this import makes it.
std::string Planner::category_name(std::int64_t category) const {
    const auto& field =
        category <= survey_.last_category()
            ? survey_.categories[static_cast<std::size_t>(category) - 1].name
            : categories_made_[static_cast<std::size_t>(category - survey_.last_category()) - 1]
                  .category.name;
    return std::string(catalogue::without_fill(catalogue::field_text(field)));
}

std::optional<std::int64_t> Planner::linked_category(const World& world) const {
    const auto there = linked_.find(world.id);
    if (there == linked_.end()) {
        return std::nullopt;
    }
    return survey_.links[static_cast<std::size_t>(there->second - 1)].category;
}

// The category a folder's entries are in: where its worlds are linked, or
// where the links to its subfolders' categories are.
// NOLINTNEXTLINE(misc-no-recursion): as deep as the folder tree, which the walk bounds.
std::int64_t Planner::home_of(const Folder& folder) {
    std::int64_t home = kNone;
    const auto consider_home = [&](std::int64_t category) {
        if (home == kNone && usable(category)) {
            home = category;
        }
    };
    for (const World& world : folder.worlds) {
        if (const auto category = linked_category(world)) {
            consider_home(*category);
        }
    }
    for (const Folder& child : folder.children) {
        const std::int64_t child_home = home_of(child);
        if (child.merges() && child_home != kNone) {
            consider_home(child_home);
        } else if (child_home != kNone) {
            consider_home(linked_from_[static_cast<std::size_t>(head(child_home))]);
        }
    }
    homes_[&folder] = home;
    return home;
}

// A subfolder's category, and whether a link to it is still to be added.
std::pair<std::int64_t, bool> Planner::settle(const Folder& child, std::int64_t parent) {
    const std::int64_t home = homes_[&child];
    if (home == kNone) {
        return {kNone, true};
    }
    const std::int64_t first = head(home);
    return {home, first != kMainCategory &&
                      linked_from_[static_cast<std::size_t>(first)] == kNone && first != parent};
}

// A category named `name` that holds no world, left by an earlier import
// cut short, for entries reached from `parent`: one linked from `parent`'s
// chain (so `linked`), or else one linked from nowhere.
std::optional<std::int64_t> Planner::adopt(const std::string& name, std::int64_t parent,
                                           bool& linked) {
    auto found = empty_by_name_.find(name_key(name));
    if (found == empty_by_name_.end()) {
        return std::nullopt;
    }
    std::vector<std::int64_t>& numbers = found->second;
    auto chosen = numbers.end();
    for (auto at = numbers.begin(); at != numbers.end(); ++at) {
        const std::int64_t from = linked_from_[static_cast<std::size_t>(*at)];
        if (from != kNone && head(from) == head(parent)) {
            chosen = at;
            break;
        }
        if (from == kNone && chosen == numbers.end()) {
            chosen = at;
        }
    }
    if (chosen == numbers.end()) {
        return std::nullopt;
    }
    const std::int64_t number = *chosen;
    linked = linked_from_[static_cast<std::size_t>(number)] != kNone;
    numbers.erase(chosen);
    return number;
}

// A category named `name` for entries reached from `parent`: one adopt()
// finds, or a new one.
std::optional<std::int64_t> Planner::adopt_or_make(const std::string& name, std::int64_t parent,
                                                   bool& linked) {
    if (const auto adopted = adopt(name, parent, linked)) {
        return adopted;
    }
    if (next_category_ > kLastCategory) {
        return std::nullopt;
    }
    Step step;
    step.kind = Step::Kind::category;
    step.record = next_category_;
    catalogue::set_field(step.category.name, name);
    categories_made_.push_back(std::move(step));
    entries_.emplace_back();
    more_next_.push_back(kNone);
    more_from_.push_back(kNone);
    linked_from_.push_back(parent);
    linked = false;
    return next_category_++;
}

void Planner::consider(const World& world, std::vector<NewEntry>& entries) {
    const auto there = linked_.find(world.id);
    if (there != linked_.end()) {
        plan_.lines.append("present  ");
        append_file_name(plan_.lines, world.path);
        plan_.lines.append(": already linked, record ")
            .append(std::to_string(there->second))
            .append("\n");
        ++plan_.already;
        return;
    }
    entries.push_back({world.name, world.key, &world, nullptr, kNone});
}

// NOLINTNEXTLINE(misc-no-recursion): as deep as the folder tree, which the walk bounds.
void Planner::place_children(const Folder& folder, const std::vector<Folder>& children,
                             std::int64_t home, bool tops) {
    std::vector<NewEntry> entries;
    for (const World& world : folder.worlds) {
        consider(world, entries);
    }
    std::vector<std::pair<const Folder*, std::int64_t>> settled;
    for (const Folder& child : children) {
        if (child.merges() && !tops) {
            consider(child.worlds.front(), entries);
            continue;
        }
        const auto [child_home, needs_link] = settle(child, home);
        if (needs_link) {
            entries.push_back(
                {fitted_name(child.name, ""), sort_key(child.name), nullptr, &child, child_home});
        } else {
            settled.emplace_back(&child, child_home);
        }
    }
    const std::vector<bool> placed = add_entries(home, entries);
    for (std::size_t at = 0; at < entries.size(); ++at) {
        if (entries[at].child != nullptr && placed[at]) {
            settled.emplace_back(entries[at].child, entries[at].target);
        }
    }
    for (const auto& [child, child_home] : settled) {
        place_children(*child, child->children, child_home, false);
    }
}

std::optional<std::int64_t> Planner::take_slot(std::int64_t category, const std::string& key,
                                               bool at_end) {
    std::vector<Entry>& listed = entries_[static_cast<std::size_t>(category)];
    // In sorted place where a free record lies between the neighbours,
    // otherwise after the category's last link.
    std::size_t next = listed.size();
    // Entries mostly come in order, after the last one.
    if (!at_end && !listed.empty() && listed.back().key > key) {
        next = static_cast<std::size_t>(std::find_if(listed.begin(), listed.end(),
                                                     [&](const Entry& e) { return e.key > key; }) -
                                        listed.begin());
    }
    const std::int64_t low = next == 0 ? 0 : listed[next - 1].record;
    const std::int64_t high = next == listed.size() ? kNoBound : listed[next].record;
    std::optional<std::int64_t> record = slots_.take(low, high);
    if (!record && high != kNoBound) {
        record = slots_.take(listed.empty() ? 0 : listed.back().record, kNoBound);
    }
    if (record) {
        const auto at =
            std::upper_bound(listed.begin(), listed.end(), *record,
                             [](std::int64_t r, const Entry& e) { return r < e.record; });
        listed.insert(at, Entry{*record, key});
    }
    return record;
}

void Planner::push_link(std::int64_t record, std::int64_t category, const NewEntry& entry) {
    Step step;
    step.record = record;
    step.world = entry.world;
    catalogue::set_field(step.link.name, entry.name);
    step.link.category = static_cast<std::int16_t>(category);
    std::string made;  // an address made for the link, which `address` then views
    std::string_view address;
    if (entry.world == nullptr) {
        address = made = catalogue::category_address(entry.target);
    } else if (!entry.world->address.empty()) {
        address = entry.world->address;
    } else {
        const auto existing = aliases_.by_world.find(entry.world->id);
        std::string alias = existing != aliases_.by_world.end() ? existing->second
                                                                : aliases_.make_name(*entry.world);
        if (existing == aliases_.by_world.end()) {
            Step alias_step;
            alias_step.kind = Step::Kind::alias;
            alias_step.world = entry.world;
            alias_step.alias = alias;
            aliases_made_.push_back(std::move(alias_step));
            aliases_.by_world.emplace(entry.world->id, alias);
        }
        if (entry.world->kind == world::Kind::zzt && upper_case(alias).ends_with(".ZZT")) {
            alias.resize(alias.size() - 4);
        }
        address = made = std::string(catalogue::kAliasFolder) + "/" + alias;
    }
    catalogue::set_field(step.link.address, address);
    links_.push_back(std::move(step));
}

void Planner::leave(const NewEntry& entry, const std::string& reason) {
    if (entry.world != nullptr) {
        add_skip_line(plan_.lines, entry.world->path, reason);
        ++plan_.left;
    } else if (entry.child != nullptr) {
        leave_folder(*entry.child, reason);
    }
}

// NOLINTNEXTLINE(misc-no-recursion): as deep as the folder tree, which the walk bounds.
void Planner::leave_folder(const Folder& folder, const std::string& reason) {
    for (const World& world : folder.worlds) {
        if (!linked_.contains(world.id)) {
            add_skip_line(plan_.lines, world.path, reason);
            ++plan_.left;
        }
    }
    for (const Folder& child : folder.children) {
        leave_folder(child, reason);
    }
}

// Sorts the entries; worlds whose titles repeat are told apart by the part
// of their files' paths that differs.
void sort_entries(std::vector<NewEntry>& entries) {
    const auto before = [](const NewEntry& a, const NewEntry& b) {
        return std::tie(a.key, a.name) < std::tie(b.key, b.name);
    };
    // Entries often come in order already, as their files' names sort.
    if (!std::is_sorted(entries.begin(), entries.end(), before)) {
        std::stable_sort(entries.begin(), entries.end(), before);
    }
    std::vector<NewEntry*> repeated;
    std::vector<const World*> worlds;
    for (std::size_t from = 0; from < entries.size();) {
        std::size_t to = from + 1;
        while (to < entries.size() && entries[to].key == entries[from].key) {
            ++to;
        }
        repeated.clear();
        worlds.clear();
        for (std::size_t at = from; at < to; ++at) {
            if (entries[at].world != nullptr) {
                repeated.push_back(&entries[at]);
                worlds.push_back(entries[at].world);
            }
        }
        if (worlds.size() > 1) {
            const std::vector<std::string> parts = told_apart(worlds);
            for (std::size_t at = 0; at < repeated.size(); ++at) {
                repeated[at]->name = with_part(repeated[at]->name, parts[at]);
            }
        }
        from = to;
    }
}

// The last category of the chain that starts at `home`.
std::int64_t Planner::chain_end(std::int64_t home) const {
    std::int64_t last = home;
    for (std::size_t steps = 0; last != kMainCategory && steps < entries_.size() &&
                                more_next_[static_cast<std::size_t>(last)] != kNone;
         ++steps) {
        last = more_next_[static_cast<std::size_t>(last)];
    }
    return last;
}

// Makes room for one more entry in `last` when it is full, by a continuation
// named after the chain's first category and its place in the chain; why
// there is no room, or empty.
std::string Planner::make_room(std::int64_t& last) {
    const std::size_t held = entries_[static_cast<std::size_t>(last)].size();
    if (held < (last == kMainCategory ? catalogue::kViewCapacity : kEntriesPerCategory)) {
        return {};
    }
    if (last == kMainCategory || held >= catalogue::kViewCapacity) {
        return "category " + std::to_string(last) + " (" +
               (last == kMainCategory ? std::string(catalogue::kMainCategoryName)
                                      : "the folder's") +
               ") already lists 100 links";
    }
    bool linked = false;
    const auto [first, place] = chain_place(last);
    const auto made =
        adopt_or_make(continuation_name(category_name(first), place + 1), last, linked);
    if (!made) {
        return kCategoryFileFull;
    }
    if (!linked) {
        const std::optional<std::int64_t> record = take_slot(last, "", true);
        if (!record) {
            return kLinkFileFull;
        }
        push_link(*record, last, {std::string(catalogue::kMoreName), {}, nullptr, nullptr, *made});
    }
    last = *made;
    return {};
}

// Adds the entries to the chain of categories that starts at `home`, in
// sorted order, going on into new continuations past 99 entries; whether
// each entry found room.
std::vector<bool> Planner::add_entries(std::int64_t home, std::vector<NewEntry>& entries) {
    sort_entries(entries);
    std::int64_t last = chain_end(home);
    std::vector<bool> placed(entries.size(), false);
    std::string stop = !usable(last) ? "its category goes on into category " +
                                           std::to_string(last) + ", which no link can name"
                                     : "";
    for (std::size_t at = 0; at < entries.size(); ++at) {
        NewEntry& entry = entries[at];
        // A subfolder's category that a cut import made and linked from
        // here already needs no second link.
        bool linked = false;
        if (stop.empty() && entry.child != nullptr && entry.target == kNone) {
            entry.target = adopt(entry.child->name, last, linked).value_or(kNone);
            if (linked) {
                placed[at] = true;
                continue;
            }
        }
        if (stop.empty()) {
            stop = make_room(last);
        }
        std::optional<std::int64_t> record;
        if (stop.empty()) {
            record = take_slot(last, entry.key, false);
            stop = record ? "" : kLinkFileFull;
        }
        if (stop.empty() && entry.child != nullptr && entry.target == kNone) {
            const auto made = adopt_or_make(entry.child->name, last, linked);
            stop = made ? "" : kCategoryFileFull;
            entry.target = made.value_or(kNone);
        }
        if (!stop.empty()) {
            leave(entry, stop);
            continue;
        }
        push_link(*record, last, entry);
        placed[at] = true;
    }
    return placed;
}

void Planner::finish() {
    std::vector<Step>& steps = plan_.steps;
    steps = std::move(aliases_made_);
    steps.reserve(steps.size() + categories_made_.size() + links_.size());
    std::move(categories_made_.begin(), categories_made_.end(), std::back_inserter(steps));
    std::move(links_.begin(), links_.end(), std::back_inserter(steps));
}

}  // namespace

KnownAddresses known_addresses(const std::vector<Folder>& tops,
                               const std::unordered_map<FileId, std::string, FileIdHash>& aliases) {
    KnownAddresses known;
    known.alias_addresses.reserve(aliases.size());
    for (const auto& [id, name] : aliases) {
        const std::string_view address = known.alias_addresses.emplace_back(
            std::string(catalogue::kAliasFolder).append("/").append(name));
        known.by_address.emplace(address, id);
        if (address.size() >= catalogue::kDefaultExtension.size() &&
            catalogue::CaseBlindEqual()(
                address.substr(address.size() - catalogue::kDefaultExtension.size()),
                catalogue::kDefaultExtension)) {
            known.by_address.emplace(
                address.substr(0, address.size() - catalogue::kDefaultExtension.size()), id);
        }
    }
    const std::function<void(const Folder&)> add = [&](const Folder& folder) {
        for (const World& world : folder.worlds) {
            if (!world.address.empty()) {
                known.by_address.emplace(world.address, world.id);
            }
        }
        for (const Folder& child : folder.children) {
            add(child);
        }
    };
    for (const Folder& top : tops) {
        add(top);
    }
    return known;
}

LinkedWorlds linked_worlds(const Survey& survey, const fs::path& game,
                           const KnownAddresses& known) {
    LinkedWorlds linked;
    WorldLookup lookup(game);
    for (std::size_t at = 0; at < survey.links.size(); ++at) {
        if (survey.listing[at] == catalogue::Listing::deleted) {
            continue;
        }
        const std::string_view address =
            catalogue::without_fill(catalogue::field_text(survey.links[at].address));
        if (address.empty() || catalogue::is_category_link(address)) {
            continue;
        }
        if (const auto there = known.by_address.find(address); there != known.by_address.end()) {
            linked.try_emplace(there->second, static_cast<std::int64_t>(at) + 1);
            continue;
        }
        const std::optional<std::string> path = lookup.find(address);
        struct stat status {};
        if (path && ::stat(path->c_str(), &status) == 0) {
            linked.try_emplace(FileId{status.st_dev, status.st_ino},
                               static_cast<std::int64_t>(at) + 1);
        }
    }
    return linked;
}

Plan plan_import(const Survey& survey, const fs::path& game, const std::vector<Folder>& tops) {
    Plan plan;
    Planner planner(survey, game, tops, plan);
    planner.place_tops(tops);
    return plan;
}

}  // namespace quorvel::tools
