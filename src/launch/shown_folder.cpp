// The names of the folder the game is shown: DOS names taken as they are
// where they can be, chosen where they cannot, and the world's name again
// under the name its header gives, which the game opens when played again.
#include "launch/shown_folder.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "catalogue/world_lookup.hpp"

namespace quorvel::launch {

namespace {

constexpr std::size_t kDosStem = 8;
constexpr std::size_t kDosExtension = 3;

// The extensions of the files the game reads and writes in its folder.
constexpr std::string_view kShownExtensions[] = {".ZZT", ".SZT", ".SAV", ".HI", ".HGS"};
// The settings and help a world's folder may hold for itself.
constexpr std::string_view kFolderOwnFiles[] = {"ZZT.DAT", "SUPERZ.DAT", "ZZT.CFG", "SUPERZ.CFG"};
constexpr std::size_t kGamePrograms = 2;  // the first of kGameOwnFiles

// A character DOS takes in a file's name, in capitals.
bool is_dos_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool all_dos_characters(std::string_view part) {
    return std::all_of(part.begin(), part.end(), is_dos_character);
}

// The extension of `name` from its last ".", in capitals; empty without one.
std::string extension_of(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : catalogue::upper_case(name.substr(dot));
}

using Taken = std::unordered_set<std::string>;

// A name of its own for `name`, whose extension is `extension` (".SAV"):
// its letters and digits in capitals, up to eight, with a number at the end
// when that is taken.
std::string chosen_name(std::string_view name, const std::string& extension, const Taken& taken) {
    std::string stem;
    for (const char c : catalogue::upper_case(name.substr(0, name.rfind('.')))) {
        if (stem.size() < kDosStem && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            stem += c;
        }
    }
    if (stem.empty()) {
        stem = "FILE";
    }
    std::string candidate = stem + extension;
    for (unsigned number = 1; taken.contains(candidate); ++number) {
        const std::string digits = std::to_string(number);
        candidate = stem.substr(0, std::min(stem.size(), kDosStem - digits.size()));
        candidate.append(digits).append(extension);
    }
    return candidate;
}

class Plan {
  public:
    // Shows `target` under `dos_name` unless that is taken; whether it was.
    bool add(const std::string& dos_name, const std::string& target) {
        if (!taken_.insert(dos_name).second) {
            return false;
        }
        shown_.files.push_back({dos_name, target});
        return true;
    }

    // Shows each file of `folder` that `wanted` accepts, the DOS names as
    // they are first and then the others under names chosen for them;
    // gives the name `world_file` got, if it is among them.
    template <typename Wanted>
    std::string add_folder(const ListedFolder& folder, Wanted wanted,
                           std::string_view world_file = {}) {
        std::vector<std::string_view> names;
        for (const std::string& name : folder.names) {
            if (wanted(name)) {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        std::string world_name;
        std::vector<std::string_view> others;
        const auto note = [&](std::string_view name, const std::string& dos_name) {
            if (!world_file.empty() && name == world_file) {
                world_name = dos_name;
            }
        };
        for (const std::string_view name : names) {
            const std::optional<std::string> as_is = dos_name_as_is(name);
            if (as_is && add(*as_is, folder.path + "/" + std::string(name))) {
                note(name, *as_is);
            } else {
                others.push_back(name);
            }
        }
        for (const std::string_view name : others) {
            const std::string dos_name = chosen_name(name, extension_of(name), taken_);
            add(dos_name, folder.path + "/" + std::string(name));
            note(name, dos_name);
        }
        return world_name;
    }

    // A name of its own for `name`, given `extension`.
    std::string choose(std::string_view name, const std::string& extension) const {
        return chosen_name(name, extension, taken_);
    }

    ShownFolder take() { return std::move(shown_); }

  private:
    Taken taken_;
    ShownFolder shown_;
};

// The name in `folder` that is `wanted` ignoring case, if any.
std::optional<std::string> named_in(const ListedFolder& folder, std::string_view wanted) {
    for (const std::string& name : folder.names) {
        if (catalogue::upper_case(name) == wanted) {
            return name;
        }
    }
    return std::nullopt;
}

}  // namespace

bool is_shown_file(std::string_view name) {
    const std::string upper = catalogue::upper_case(name);
    const std::string extension = extension_of(upper);
    return (upper.size() > extension.size() &&
            std::find(std::begin(kShownExtensions), std::end(kShownExtensions), extension) !=
                std::end(kShownExtensions)) ||
           std::find(std::begin(kFolderOwnFiles), std::end(kFolderOwnFiles), upper) !=
               std::end(kFolderOwnFiles);
}

std::optional<std::string> dos_name_as_is(std::string_view name) {
    const std::string upper = catalogue::upper_case(name);
    const std::size_t dot = upper.find('.');
    const std::string_view stem = std::string_view(upper).substr(0, dot);
    const std::string_view extension =
        dot == std::string::npos ? std::string_view() : std::string_view(upper).substr(dot + 1);
    if (stem.empty() || stem.size() > kDosStem || !all_dos_characters(stem) ||
        (dot != std::string::npos && (extension.empty() || extension.size() > kDosExtension ||
                                      !all_dos_characters(extension)))) {
        return std::nullopt;
    }
    return upper;
}

std::optional<std::string> dos_name_of_world_name(std::string_view world_name,
                                                  std::string_view extension) {
    std::string stem;
    for (const char c : catalogue::upper_case(world_name)) {
        if (c != ' ') {
            stem += c;
        }
    }
    stem.resize(std::min(stem.size(), kDosStem));
    if (stem.empty() || !all_dos_characters(stem)) {
        return std::nullopt;
    }
    return stem + std::string(extension);
}

ShownFolder plan_shown_folder(const ListedFolder& kept, const ListedFolder& world_folder,
                              const ListedFolder& game_directory, std::string_view world_file,
                              std::string_view header_name, std::string_view extension) {
    Plan plan;
    // The game program is always the game directory's.
    for (std::size_t at = 0; at < kGamePrograms; ++at) {
        const std::string own(kGameOwnFiles[at]);
        if (const std::optional<std::string> name = named_in(game_directory, own)) {
            plan.add(own, game_directory.path + "/" + *name);
        }
    }
    plan.add_folder(kept, [](std::string_view name) { return dos_name_as_is(name).has_value(); });
    std::string world_name = plan.add_folder(world_folder, is_shown_file, world_file);
    const std::string world_target = world_folder.path + "/" + std::string(world_file);
    if (world_name.empty()) {
        // Shadowed by a kept file of its name, or of a kind not shown: it
        // is shown all the same, as the game is given it.
        world_name = plan.choose(world_file, std::string(extension));
        plan.add(world_name, world_target);
    }
    if (const std::optional<std::string> again = dos_name_of_world_name(header_name, extension)) {
        plan.add(*again, world_target);
    }
    for (std::size_t at = kGamePrograms; at < std::size(kGameOwnFiles); ++at) {
        const std::string own(kGameOwnFiles[at]);
        if (const std::optional<std::string> name = named_in(game_directory, own)) {
            plan.add(own, game_directory.path + "/" + *name);
        }
    }
    ShownFolder shown = plan.take();
    shown.world_name = world_name;
    return shown;
}

}  // namespace quorvel::launch
