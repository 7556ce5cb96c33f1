// How many keys the player's find takes to launch a world of a large
// archive: a catalogue of 3,000 worlds, made as an import makes one (a link
// in the main category to the first of a chain of categories of 99 worlds
// and a "More ..." link each, names sorted), with names like an archive's:
// about a third share their name with another world ("Town of ZZT" many
// times over), the rest are their own. For each of 100 worlds drawn by a
// fixed seed, the keys are "/", the shortest piece of the world's name or
// file name that makes it the first match, and Enter. The goal is a median
// of at most 8 keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue/records.hpp"
#include "player/find_index.hpp"

namespace quorvel::bench {
namespace {

constexpr int kWorlds = 3000;
constexpr int kPerCategory = 99;
constexpr int kDrawn = 100;
constexpr std::uint32_t kSeed = 1991;

// Names many worlds of an archive share, the first the most often.
constexpr std::array<std::string_view, 12> kSharedNames = {
    "Town of ZZT", "Caves of ZZT", "Dungeons of ZZT", "City of ZZT", "Untitled", "My World",
    "Test",        "Demo",         "Adventure",       "The Quest",   "RPG",      "Temple",
};
constexpr std::array<std::string_view, 24> kFirstWords = {
    "Dark",   "Lost",  "Crystal", "Shadow", "Iron",   "Silent", "Frozen",  "Burning",
    "Hidden", "Ruby",  "Ancient", "Broken", "Golden", "Mystic", "Savage",  "Emerald",
    "Hollow", "Storm", "Cursed",  "Sunken", "Secret", "Final",  "Eternal", "Wild",
};
constexpr std::array<std::string_view, 24> kSecondWords = {
    "Forest", "Castle", "Island",  "Tower",  "Valley", "Empire",   "Kingdom", "Planet",
    "Maze",   "Keep",   "Harbor",  "Desert", "Swamp",  "Abyss",    "Citadel", "Garden",
    "Mines",  "Realm",  "Station", "Fields", "Ruins",  "Fortress", "Caverns", "Sea",
};
constexpr std::array<std::string_view, 6> kThirdWords = {
    "", " II", " of Doom", " Returns", " 2", " Deluxe",
};

struct World {
    std::string name;
    std::string file;  // the file name, as the address ends
};

// 3,000 worlds: a third with a shared name (the first shared name for a
// sixth of those), the rest with names of their own, each with a file name
// of up to eight characters of its own.
std::vector<World> archive_worlds() {
    std::mt19937 random(kSeed);
    std::vector<World> worlds;
    std::set<std::string> own_names;
    for (int n = 0; n < kWorlds; ++n) {
        World world;
        if (n % 3 == 0) {
            world.name = std::string(n % 18 == 0 ? kSharedNames[0]
                                                 : kSharedNames[random() % kSharedNames.size()]);
        } else {
            do {
                world.name = std::string(kFirstWords[random() % kFirstWords.size()]) + " " +
                             std::string(kSecondWords[random() % kSecondWords.size()]) +
                             std::string(kThirdWords[random() % kThirdWords.size()]);
            } while (!own_names.insert(world.name).second);
        }
        std::string stem;
        for (const char c : world.name) {
            if (c >= 'A' && c <= 'Z' && stem.size() < 4) {
                stem += c;
            }
        }
        world.file = stem + std::to_string(n + 1);
        worlds.push_back(world);
    }
    std::sort(worlds.begin(), worlds.end(),
              [](const World& a, const World& b) { return a.name < b.name; });
    return worlds;
}

std::string record(std::string_view name, std::int16_t category, std::string_view address) {
    catalogue::LinkRecord link;
    catalogue::set_field(link.name, name);
    link.category = category;
    catalogue::set_field(link.address, address);
    const auto bytes = catalogue::encode(link);
    return {bytes.data(), bytes.size()};
}

// Writes the archive's catalogue into `directory`.
void write_archive(const std::filesystem::path& directory, const std::vector<World>& worlds) {
    std::string links = record("Archive", 0, "%c1");
    std::string categories;
    const int chain = (kWorlds + kPerCategory - 1) / kPerCategory;
    for (int category = 1; category <= chain; ++category) {
        std::string name = "Archive";
        if (category > 1) {
            name += " (" + std::to_string(category) + ")";
        }
        catalogue::CategoryRecord category_record;
        catalogue::set_field(category_record.name, name);
        const auto bytes = catalogue::encode(category_record);
        categories.append(bytes.data(), bytes.size());
        for (int i = 0; i < kPerCategory; ++i) {
            const std::size_t at =
                static_cast<std::size_t>(category - 1) * kPerCategory + static_cast<std::size_t>(i);
            if (at < worlds.size()) {
                links += record(worlds[at].name, static_cast<std::int16_t>(category),
                                "archive/" + worlds[at].file);
            }
        }
        if (category < chain) {
            links += record("More ...", static_cast<std::int16_t>(category),
                            "%c" + std::to_string(category + 1));
        }
    }
    std::ofstream(directory / catalogue::kLinkFileName, std::ios::binary) << links;
    std::ofstream(directory / catalogue::kCategoryFileName, std::ios::binary) << categories;
}

// The keys to launch link `target` of the index: "/", the shortest piece of
// its name or file name that makes it the first match, Enter. When no piece
// does, its whole name, the Down keys to reach it, Enter.
std::size_t keys_to_launch(const player::FindIndex& index, std::size_t target,
                           std::string_view file) {
    const player::IndexedLink& link = index.links()[target];
    std::string_view name = catalogue::field_text(link.name);
    name = name.substr(0, name.find_last_not_of(' ') + 1);
    std::vector<std::size_t> matches;
    const std::size_t longest = std::max(name.size(), file.size());
    for (std::size_t length = 1; length <= longest; ++length) {
        for (const std::string_view source : {name, file}) {
            for (std::size_t at = 0; at + length <= source.size(); ++at) {
                index.find(source.substr(at, length), matches);
                if (!matches.empty() && matches.front() == target) {
                    return length + 2;
                }
            }
        }
    }
    index.find(name, matches);
    const auto place = std::find(matches.begin(), matches.end(), target) - matches.begin();
    return name.size() + static_cast<std::size_t>(place) + 2;
}

void BM_KeysToLaunchInAnArchive(benchmark::State& state) {
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() /
        ("quorvel-archive-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directory(directory);
    const std::vector<World> worlds = archive_worlds();
    write_archive(directory, worlds);
    std::vector<std::size_t> keys;
    std::size_t links = 0;
    {
        catalogue::Catalogue catalogue(directory);
        const player::FindIndex index = player::FindIndex::build(catalogue);
        links = index.links().size();
        // The index lists the links in record order: the main category's
        // link, then each category's worlds and its "More ..." link.
        std::vector<std::size_t> world_link;
        for (std::size_t i = 0; i < index.links().size(); ++i) {
            if (index.links()[i].category > 0 &&
                !catalogue::field_text(index.links()[i].name).starts_with("More ...")) {
                world_link.push_back(i);
            }
        }
        std::mt19937 random(kSeed);
        for ([[maybe_unused]] auto _ : state) {
            keys.clear();
            for (int n = 0; n < kDrawn; ++n) {
                const std::size_t world = random() % worlds.size();
                keys.push_back(keys_to_launch(index, world_link[world], worlds[world].file));
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    std::sort(keys.begin(), keys.end());
    state.counters["links"] = static_cast<double>(links);
    state.counters["keys_median"] =
        static_cast<double>(keys[keys.size() / 2 - 1] + keys[keys.size() / 2]) / 2;
    state.counters["keys_worst"] = static_cast<double>(keys.back());
}
BENCHMARK(BM_KeysToLaunchInAnArchive)->Iterations(1);

}  // namespace
}  // namespace quorvel::bench
