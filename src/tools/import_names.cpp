// What the import calls the categories and links it makes, so that a player
// can tell which world is which: a folder that holds nothing but one
// subfolder is one category with it ("Deep Game / WORLDS"), the world of a
// one-world folder is named after the folder ("Fire Quest 2000: THEGEMET"),
// titles that repeat in one category carry the part of their files' paths
// that differs ("River: RIVER2"), and a continuation the name of the
// category it continues ("Caves 2"). Names here are catalogue bytes, at most
// a name field's 30 characters.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "catalogue/records.hpp"
#include "catalogue/world_lookup.hpp"
#include "tools/import_model.hpp"

namespace quorvel::tools {

namespace {

constexpr std::string_view kJoin = " / ";
constexpr std::string_view kApart = ": ";
// What a name keeps at least beside the part that tells it apart.
constexpr std::size_t kLeastName = 8;

std::string_view mark_of(const World& world) {
    return world.kind == world::Kind::super_zzt ? " (SZT)" : "";
}

bool is_separator(char c) {
    return c == ' ' || c == '_' || c == '-' || c == '/' || c == '.';
}

// The words of `text`, as where each starts and ends.
struct Word {
    std::size_t begin;
    std::size_t end;
};

std::vector<Word> words_of(std::string_view text) {
    std::vector<Word> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && is_separator(text[at])) {
            ++at;
        }
        const std::size_t begin = at;
        while (at < text.size() && !is_separator(text[at])) {
            ++at;
        }
        if (at > begin) {
            words.push_back({begin, at});
        }
    }
    return words;
}

bool same_word(std::string_view a, Word x, std::string_view b, Word y) {
    return catalogue::CaseBlindEqual()(a.substr(x.begin, x.end - x.begin),
                                       b.substr(y.begin, y.end - y.begin));
}

// Whether every part is there and no two are alike, ignoring case.
bool all_apart(const std::vector<std::string>& parts) {
    std::unordered_set<std::string> seen;
    return std::all_of(parts.begin(), parts.end(), [&](const std::string& part) {
        return !part.empty() && seen.insert(catalogue::upper_case(part)).second;
    });
}

// Each file's name without the words it starts with of its title's
// ("The Extremely Dark Part One" of "The Extremely Dark": "Part One").
std::vector<std::string> past_the_title(const std::vector<const World*>& worlds) {
    std::vector<std::string> parts;
    parts.reserve(worlds.size());
    for (const World* world : worlds) {
        const std::string_view stem =
            std::string_view(world->file).substr(0, world->file.size() - kExtensionLength);
        const std::string_view title = world->title.empty() ? world->name : world->title;
        const std::vector<Word> stem_words = words_of(stem);
        const std::vector<Word> title_words = words_of(title);
        std::size_t shared = 0;
        while (shared < stem_words.size() && shared < title_words.size() &&
               same_word(stem, stem_words[shared], title, title_words[shared])) {
            ++shared;
        }
        parts.push_back(shared < stem_words.size()
                            ? catalogue_text(stem.substr(stem_words[shared].begin))
                            : std::string());
    }
    return parts;
}

// Each path without the extension and the words all the paths start and
// end with: the file's name where they share a folder, the folders' where
// the files are named alike.
std::vector<std::string> differing_parts(const std::vector<const World*>& worlds) {
    std::vector<std::string_view> paths;
    std::vector<std::vector<Word>> words;
    paths.reserve(worlds.size());
    words.reserve(worlds.size());
    for (const World* world : worlds) {
        paths.push_back(
            std::string_view(world->path).substr(0, world->path.size() - kExtensionLength));
        words.push_back(words_of(paths.back()));
    }
    std::size_t fewest = words.front().size();
    for (const std::vector<Word>& some : words) {
        fewest = std::min(fewest, some.size());
    }
    enum class From { start, end };
    // How many words all the paths share, counted from their start or end.
    const auto shared = [&](From from) {
        const auto word_at = [&](std::size_t at, std::size_t n) {
            return from == From::start ? words[at][n] : words[at][words[at].size() - 1 - n];
        };
        for (std::size_t count = 0; count < fewest; ++count) {
            for (std::size_t at = 1; at < paths.size(); ++at) {
                if (!same_word(paths[at], word_at(at, count), paths[0], word_at(0, count))) {
                    return count;
                }
            }
        }
        return fewest;
    };
    const std::size_t leading = shared(From::start);
    const std::size_t trailing = shared(From::end);
    std::vector<std::string> parts;
    parts.reserve(paths.size());
    for (std::size_t at = 0; at < paths.size(); ++at) {
        const std::size_t count = words[at].size();
        if (leading + trailing >= count) {
            parts.emplace_back();
            continue;
        }
        const Word first = words[at][leading];
        const Word last = words[at][count - 1 - trailing];
        parts.push_back(catalogue_text(paths[at].substr(first.begin, last.end - first.begin)));
    }
    return parts;
}

}  // namespace

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string cut_at_word(std::string_view text, std::size_t width) {
    std::string_view cut = trimmed(text);
    if (cut.size() > width) {
        const std::size_t blank = cut.rfind(' ', width);
        cut = cut.substr(0, blank == std::string_view::npos || blank == 0 ? width : blank);
    }
    // A cut that ends at a join leaves it out too.
    for (bool again = true; again;) {
        const std::string_view before = cut;
        cut = trimmed(cut);
        if (cut.ends_with(" /")) {
            cut.remove_suffix(2);
        }
        again = cut != before;
    }
    return std::string(cut);
}

std::string joined_name(std::string_view outer, std::string_view inner) {
    const std::string whole = std::string(outer).append(kJoin).append(inner);
    std::string cut = cut_at_word(whole, catalogue::kNameWidth);
    if (cut.size() <= trimmed(outer).size()) {
        return cut_at_word(outer, catalogue::kNameWidth);
    }
    return cut;
}

void name_after_folder(Folder& folder) {
    if (!folder.merges()) {
        return;
    }
    World& world = folder.worlds.front();
    const std::string_view mark = mark_of(world);
    const std::string_view title = trimmed(world.title.empty() ? world.name : world.title);
    std::string name;
    if (!title.empty() && !catalogue::CaseBlindEqual()(title, trimmed(folder.name))) {
        name = std::string(trimmed(folder.name)).append(kApart).append(title).append(mark);
    }
    if (name.empty() || name.size() > catalogue::kNameWidth) {
        name = fitted_name(cut_at_word(folder.name, catalogue::kNameWidth - mark.size()), mark);
    }
    world.name = std::move(name);
    world.key = sort_key(world.name);
}

namespace {

// NOLINTNEXTLINE(misc-no-recursion): as deep as the folder tree.
void join_lone_subfolders(Folder& folder) {
    for (Folder& child : folder.children) {
        join_lone_subfolders(child);
    }
    if (folder.worlds.empty() && folder.children.size() == 1) {
        Folder inner = std::move(folder.children.front());
        inner.name = joined_name(folder.name, inner.name);
        folder = std::move(inner);
    }
}

// NOLINTNEXTLINE(misc-no-recursion): as deep as the folder tree.
void name_one_world_folders(std::vector<Folder>& folders) {
    for (Folder& folder : folders) {
        name_after_folder(folder);
        name_one_world_folders(folder.children);
    }
}

}  // namespace

void shape_folders(std::vector<Folder>& tops) {
    for (Folder& top : tops) {
        join_lone_subfolders(top);
        // A folder given is a category of its own, never merged.
        name_one_world_folders(top.children);
    }
}

std::vector<std::string> told_apart(const std::vector<const World*>& worlds) {
    if (std::vector<std::string> parts = past_the_title(worlds); all_apart(parts)) {
        return parts;
    }
    if (std::vector<std::string> parts = differing_parts(worlds); all_apart(parts)) {
        return parts;
    }
    std::vector<std::string> parts;
    parts.reserve(worlds.size());
    for (const World* world : worlds) {
        parts.push_back(catalogue_text(world->path));
    }
    return parts;
}

std::string with_part(std::string_view name, std::string_view part) {
    const std::size_t part_room =
        catalogue::kNameWidth - kApart.size() - std::min(trimmed(name).size(), kLeastName);
    const std::string shown_part = fitted_name(trimmed(part).substr(0, part_room), "");
    const std::string base =
        cut_at_word(name, catalogue::kNameWidth - kApart.size() - shown_part.size());
    return base + std::string(kApart) + shown_part;
}

std::string continuation_name(std::string_view continued, std::size_t number) {
    return fitted_name(trimmed(continued), " " + std::to_string(number));
}

}  // namespace quorvel::tools
