// The lookups of `quorvel play` against their floor: before any engine
// starts, play finds the game program and the world in the game directory,
// which has to be listed once at least. With 3,000 files in it (a flat
// archive) the goal is at most 2 times that one listing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <variant>

#include "catalogue/world_lookup.hpp"
#include "directory_listing.hpp"
#include "launch/play.hpp"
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

}  // namespace
}  // namespace quorvel::bench
