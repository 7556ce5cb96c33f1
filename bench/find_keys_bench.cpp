// How many keys the player's find takes to launch a world of a large
// archive, counted two ways.
//
// The first, on a catalogue of 3,000 worlds made as an import makes one (a
// link in the main category to the first of a chain of categories of 99
// worlds and a "More ..." link each, names sorted), with names like an
// archive's: about a third share their name with another world ("Town of
// ZZT" many times over), the rest are their own. For each of 100 worlds
// drawn by a fixed seed, the keys are "/", the shortest piece of the
// world's name or file name that makes it the first match, and Enter.
//
// The second, on an archive kept as archives keep their games: authors'
// categories holding their games' categories, each game's worlds in it and
// its file under the author's and the game's folders; half the worlds have
// a title that other worlds have too (TOWN, RIVER: a header's name is
// usually its file's). The player types "/", the first letters of the
// title and, where the title repeats, a blank and the first letters of the
// game's folder (as few of each as do best, up to eight), then Down until
// the world is selected, and Enter.
//
// The goal for each is a median of at most 8 keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "catalogue/address.hpp"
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

// The counters both ways report: the catalogue's links, and the median
// and the most of the keys counted for the drawn worlds (an even count).
void report_keys(benchmark::State& state, std::size_t links, std::vector<std::size_t> keys) {
    std::sort(keys.begin(), keys.end());
    state.counters["links"] = static_cast<double>(links);
    state.counters["keys_median"] =
        static_cast<double>(keys[keys.size() / 2 - 1] + keys[keys.size() / 2]) / 2;
    state.counters["keys_worst"] = static_cast<double>(keys.back());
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
        const player::FindIndex index = player::FindIndex::build(catalogue, directory);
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
    report_keys(state, links, keys);
}
BENCHMARK(BM_KeysToLaunchInAnArchive)->Iterations(1);

// The second archive: kAuthors authors of kGamesPerAuthor games each, a
// game of one to six worlds.
constexpr int kAuthors = 90;
constexpr int kGamesPerAuthor = 10;
constexpr int kMostWorldsPerGame = 6;

constexpr std::array<std::string_view, 16> kRepeatedTitles = {
    "TOWN",   "RIVER",  "CAVES",  "DEMO",   "TEST",    "WORLD", "CASTLE", "INTRO",
    "PART 1", "PART 2", "ENDING", "FOREST", "DUNGEON", "TITLE", "MAIN",   "START",
};
constexpr std::array<std::string_view, 24> kSyllables = {
    "ka",  "lo", "mi",  "ren", "sa", "to", "vel", "dor", "fi",  "gan", "jo",  "pra",
    "bel", "cu", "dra", "el",  "hu", "ix", "mor", "nu",  "quo", "ril", "tsu", "zen",
};

// A made-up word of two or three syllables, capitalised: the names of
// authors, games and the titles of their own are as varied as real ones.
std::string made_up_word(std::mt19937& random) {
    std::string word;
    const int syllables = 2 + static_cast<int>(random() % 2);
    for (int i = 0; i < syllables; ++i) {
        word += kSyllables[random() % kSyllables.size()];
    }
    word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

// A name of a made-up word and, as often as not, a common one after it.
std::string made_up_name(std::mt19937& random) {
    std::string name = made_up_word(random);
    if (random() % 2 == 0) {
        name += " " + std::string(kSecondWords[random() % kSecondWords.size()]);
    }
    return name;
}

struct ArchiveWorld {
    std::string title;
    std::string game;  // the game's folder, as its category is named
    std::int16_t category = 0;
    std::string address;
};

struct KeptArchive {
    std::vector<ArchiveWorld> worlds;
    std::string links;
    std::string categories;
};

// The archive's catalogue as an import of its folders would make it: the
// main category lists the authors, each author's category its games, each
// game's category its worlds, by their titles.
KeptArchive kept_archive() {
    std::mt19937 random(kSeed);
    KeptArchive archive;
    std::set<std::string> games;
    std::set<std::string> titles;
    std::int16_t next_category = 1;
    const auto add_category = [&](const std::string& name) {
        catalogue::CategoryRecord record_of;
        catalogue::set_field(record_of.name, name);
        const auto bytes = catalogue::encode(record_of);
        archive.categories.append(bytes.data(), bytes.size());
        return next_category++;
    };
    for (int a = 0; a < kAuthors; ++a) {
        const std::string author = made_up_word(random) + " " + made_up_word(random);
        const std::int16_t author_category = add_category(author);
        archive.links += record(author, 0, "%c" + std::to_string(author_category));
        for (int g = 0; g < kGamesPerAuthor; ++g) {
            std::string game;
            do {
                game = made_up_name(random);
                if (random() % 3 == 0) {
                    game += " " + std::to_string(random() % 9 + 1);
                }
            } while (!games.insert(game).second);
            const std::int16_t game_category = add_category(game);
            archive.links += record(game, author_category, "%c" + std::to_string(game_category));
            const int count = static_cast<int>(random() % kMostWorldsPerGame) + 1;
            for (int w = 0; w < count; ++w) {
                ArchiveWorld world;
                if (random() % 2 == 0) {
                    world.title = std::string(kRepeatedTitles[random() % kRepeatedTitles.size()]);
                } else {
                    do {
                        world.title = made_up_name(random) +
                                      std::string(kThirdWords[random() % kThirdWords.size()]);
                    } while (!titles.insert(world.title).second);
                }
                world.game = game;
                world.category = game_category;
                world.address =
                    "A" + std::to_string(a) + "/G" + std::to_string(g) + "/W" + std::to_string(w);
                archive.links += record(world.title, game_category, world.address);
                archive.worlds.push_back(std::move(world));
            }
        }
    }
    return archive;
}

// The most letters of the game's folder the player types.
constexpr std::size_t kMostTyped = 8;

// The place of `target` among the matches of `text`.
std::size_t place_of(const player::FindIndex& index, std::size_t target, std::string_view text,
                     std::vector<std::size_t>& matches) {
    index.find(text, matches);
    return static_cast<std::size_t>(std::find(matches.begin(), matches.end(), target) -
                                    matches.begin());
}

// The fewest keys to launch `target` as the player types: "/", the first
// letters of its title and, when other worlds share the title, a blank and
// the first letters of its game's folder, up to kMostTyped; the Downs
// to the world; Enter.
std::size_t keys_as_typed(const player::FindIndex& index, std::size_t target,
                          const ArchiveWorld& world, bool repeated) {
    std::vector<std::size_t> matches;
    std::size_t fewest = std::numeric_limits<std::size_t>::max();
    const std::string_view title = world.title;
    const std::string_view game = world.game;
    for (std::size_t i = 1; i <= title.size(); ++i) {
        const std::size_t most_of_game = repeated ? std::min(game.size(), kMostTyped) : 0;
        for (std::size_t j = 0; j <= most_of_game; ++j) {
            std::string text(title.substr(0, i));
            if (j > 0) {
                text.append(" ").append(game.substr(0, j));
            }
            const std::size_t place = place_of(index, target, text, matches);
            if (place < matches.size()) {
                fewest = std::min(fewest, 1 + text.size() + place + 1);
            }
        }
    }
    return fewest;
}

void BM_KeysTypedAsAPlayer(benchmark::State& state) {
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() /
        ("quorvel-kept-archive-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directory(directory);
    const KeptArchive archive = kept_archive();
    std::ofstream(directory / catalogue::kLinkFileName, std::ios::binary) << archive.links;
    std::ofstream(directory / catalogue::kCategoryFileName, std::ios::binary) << archive.categories;
    std::vector<std::size_t> keys;
    std::size_t links = 0;
    {
        catalogue::Catalogue catalogue(directory);
        const player::FindIndex index = player::FindIndex::build(catalogue, directory);
        links = index.links().size();
        std::map<std::string, int> title_count;
        for (const ArchiveWorld& world : archive.worlds) {
            ++title_count[world.title];
        }
        // The index lists the links in record order, the worlds among them.
        std::vector<std::size_t> world_link;
        for (std::size_t i = 0; i < index.links().size(); ++i) {
            if (!catalogue::is_category_link(catalogue::field_text(index.links()[i].address))) {
                world_link.push_back(i);
            }
        }
        std::mt19937 random(kSeed);
        for ([[maybe_unused]] auto _ : state) {
            keys.clear();
            for (int n = 0; n < kDrawn; ++n) {
                const std::size_t world = random() % archive.worlds.size();
                const ArchiveWorld& drawn = archive.worlds[world];
                keys.push_back(
                    keys_as_typed(index, world_link[world], drawn, title_count[drawn.title] > 1));
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    report_keys(state, links, keys);
}
BENCHMARK(BM_KeysTypedAsAPlayer)->Iterations(1);

}  // namespace
}  // namespace quorvel::bench
