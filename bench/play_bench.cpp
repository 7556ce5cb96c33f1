// The lookups of `quorvel play` against their floor: before any engine
// starts, play finds the game program and the world in the game directory,
// which has to be listed once at least. With 3,000 files in it (a flat
// archive) the goal is at most 2 times that one listing. And the setup of
// the folder that shows the game a world's own folder of 3,000 files, 300
// of them worlds, saved games and high scores, against making the same
// links in an empty folder: at most 1.5 times that, and under 50 ms.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <variant>

#include "catalogue/world_lookup.hpp"
#include "directory_listing.hpp"
#include "launch/play.hpp"
#include "launch/shown_folder.hpp"
#include "paired_timing.hpp"
#include "scratch_directory.hpp"

namespace quorvel::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 3000;

// A temporary game directory holding ZZT.EXE and W0000.ZZT to W2999.ZZT.
class CrowdedGameDirectory {
  public:
    CrowdedGameDirectory() {
        std::ofstream(directory() / "ZZT.EXE") << "game";
        for (int n = 0; n < kFiles; ++n) {
            std::string name = std::to_string(n);
            name.insert(0, 4 - name.size(), '0');
            std::ofstream(directory() / ("W" + name + ".ZZT")) << name;
        }
    }

    const fs::path& directory() const { return scratch_.path(); }

  private:
    ScratchDirectory scratch_;
};

void BM_PlayLookupOverListing(benchmark::State& state) {
    static const CrowdedGameDirectory fixture;
    const std::string directory = fixture.directory().string();
    time_against_floor(
        state, {"lookup", "listing"},
        [&] {
            catalogue::WorldLookup lookup(directory);
            const auto found = launch::find_game_files(lookup, directory, "w1500",
                                                       console::FailureReport(std::cerr, "play"));
            if (!std::holds_alternative<launch::GameFiles>(found)) {
                state.SkipWithError("the world was not found");
            }
            benchmark::DoNotOptimize(found);
        },
        [&] { benchmark::DoNotOptimize(list_directory(fixture.directory())); });
}
BENCHMARK(BM_PlayLookupOverListing)->Unit(benchmark::kMicrosecond);

// A game directory holding ZZT.EXE and ZZT.DAT, and in it a world's own
// folder of 3,000 files: one in ten a world, a saved game or a high-score
// file (W0000.ZZT, W0010.SAV, W0020.HI, ...), the others notes.
class CrowdedWorldFolder {
  public:
    CrowdedWorldFolder() {
        std::ofstream(directory() / "ZZT.EXE") << "game";
        std::ofstream(directory() / "ZZT.DAT") << "help";
        fs::create_directories(world_folder());
        static constexpr const char* kKinds[] = {".ZZT", ".SAV", ".HI"};
        for (int n = 0; n < kFiles; ++n) {
            std::string name = std::to_string(n);
            name.insert(0, 4 - name.size(), '0');
            const bool usable = n % 10 == 0;
            std::ofstream(world_folder() / ((usable ? "W" : "Note ") + name +
                                            (usable ? kKinds[(n / 10) % 3] : ".txt")))
                << name;
        }
    }

    const fs::path& directory() const { return scratch_.path(); }
    fs::path world_folder() const { return directory() / "Crowded Folder"; }

  private:
    ScratchDirectory scratch_;
};

void BM_ShownFolderOverLinks(benchmark::State& state) {
    static const CrowdedWorldFolder fixture;
    const std::string directory = fixture.directory().string();
    const std::string world_folder = fs::canonical(fixture.world_folder()).string();
    catalogue::WorldLookup lookup(directory);
    const console::FailureReport say(std::cerr, "play");
    const auto found = launch::find_game_files(lookup, directory, "Crowded Folder/W0000", say);
    if (!std::holds_alternative<launch::GameFiles>(found)) {
        state.SkipWithError("the world was not found");
        return;
    }
    const auto& files = std::get<launch::GameFiles>(found);
    const fs::path shown = fixture.directory() / "shown";
    // Two folders for the floor's links, one for each turn: a floor timed
    // before the untimed clearing comes right after one timed after it.
    const fs::path floors[] = {fixture.directory() / "floor0", fixture.directory() / "floor1"};
    std::size_t turn = 0;
    // The links the setup makes, made by themselves for the floor.
    const auto setup = [&] {
        return launch::show_world_folder(shown.string(), lookup, directory, files, world_folder,
                                         std::nullopt);
    };
    std::vector<std::pair<std::string, std::string>> links;
    const auto clear = [&] {
        fs::remove_all(shown);
        for (const fs::path& floor : floors) {
            fs::remove_all(floor);
        }
    };
    clear();
    if (std::holds_alternative<std::string>(setup())) {
        for (const auto& entry : fs::directory_iterator(shown)) {
            links.emplace_back(fs::read_symlink(entry.path()).string(), entry.path().string());
        }
    }
    // The floor's paths made beforehand, so that it makes only the links.
    std::vector<std::pair<std::string, std::string>> floor_links[2];
    std::string floor_names[2];
    for (std::size_t at = 0; at < 2; ++at) {
        floor_names[at] = floors[at].string();
        for (const auto& [target, path] : links) {
            floor_links[at].emplace_back(target, (floors[at] / fs::path(path).filename()).string());
        }
    }
    time_against_floor(
        state, {"setup", "links"}, clear,
        [&] {
            if (!std::holds_alternative<std::string>(setup())) {
                state.SkipWithError("the shown folder was not made");
            }
        },
        [&] {
            const std::size_t at = turn++ % 2;
            ::mkdir(floor_names[at].c_str(), 0700);
            for (const auto& [target, path] : floor_links[at]) {
                ::symlink(target.c_str(), path.c_str());
            }
        });
    state.counters["links"] = static_cast<double>(links.size());
}
BENCHMARK(BM_ShownFolderOverLinks)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel::bench
