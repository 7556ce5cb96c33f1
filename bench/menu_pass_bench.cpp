// One pass of the main menu over the full-size catalogue: the rebuild of
// the view and the redraw of the whole menu into the console's screen model,
// set against the rebuild alone. The redraw writes 23 short lines into an
// 80x25 grid, which should cost next to nothing beside a scan of 2.4 MB;
// the goal is a pass of at most 1.1 times the rebuild.
//
// Also one key of the player's find over the sound full-size catalogue
// (every record a listed link): finding the text's matches in the index the
// find built when it opened, and drawing the menu with them, set against
// one rebuild of the view; the goal is at most 2 times the rebuild.
//
// The console has neither a terminal nor a redirected output here, so what
// is timed is the program's own drawing, not curses or a write().
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/devices/device.hpp"
#include "large_catalogue.hpp"
#include "menu/main_menu.hpp"
#include "no_keys.hpp"
#include "paired_timing.hpp"
#include "player/find.hpp"
#include "player/find_index.hpp"
#include "state/program_state.hpp"

namespace quorvel::bench {
namespace {

// A selection in the middle of the stored entries, so the window shows all
// five lines and the highlighted one.
constexpr float kSelection = 50;

struct MenuFixture {
    NoKeys keys;
    console::Console console{console::ConsoleDevices{keys}};
    state::Session session;

    explicit MenuFixture(LargeCatalogue& catalogue = large_catalogue())
        : session{console, catalogue.catalogue(), catalogue.directory(), catalogue.directory(),
                  state::ProgramState{}} {
        session.state.selection = kSelection;
        session.rebuild_view();
    }
};

void BM_MenuDraw(benchmark::State& state) {
    MenuFixture fixture;
    for ([[maybe_unused]] auto _ : state) {
        menu::draw_menu(fixture.session);
        benchmark::DoNotOptimize(fixture.console.screen());
    }
}
BENCHMARK(BM_MenuDraw);

void BM_MenuPass(benchmark::State& state) {
    MenuFixture fixture;
    for ([[maybe_unused]] auto _ : state) {
        fixture.session.rebuild_view();
        menu::draw_menu(fixture.session);
        benchmark::DoNotOptimize(fixture.console.screen());
    }
}
BENCHMARK(BM_MenuPass);

void BM_MenuPassOverRebuild(benchmark::State& state) {
    MenuFixture fixture;
    time_against_floor(
        state, {"pass", "rebuild"},
        [&] {
            fixture.session.rebuild_view();
            menu::draw_menu(fixture.session);
            benchmark::DoNotOptimize(fixture.console.screen());
        },
        [&] {
            fixture.session.rebuild_view();
            benchmark::DoNotOptimize(fixture.session.state.view);
        });
}
BENCHMARK(BM_MenuPassOverRebuild);

// The keys of a find typed one after another, each key's whole text: from
// a text every link holds to one only a few do.
constexpr std::array<std::string_view, 10> kTyped = {
    "w", "wo", "wor", "worl", "world", "world ", "world 3", "world 32", "world 321", "world 3210",
};

void BM_FindKeyOverRebuild(benchmark::State& state) {
    MenuFixture fixture(sound_catalogue());
    const player::FindIndex index =
        player::FindIndex::build(sound_catalogue().catalogue(), sound_catalogue().directory());
    std::vector<std::size_t> matches;
    std::size_t typed = 0;
    time_against_floor(
        state, {"find_key", "rebuild"},
        [&] {
            const std::string_view text = kTyped[typed];
            typed = (typed + 1) % kTyped.size();
            index.find(text, matches);
            player::draw_find(fixture.session, index, matches, 0, text);
            benchmark::DoNotOptimize(fixture.console.screen());
        },
        [&] {
            fixture.session.rebuild_view();
            benchmark::DoNotOptimize(fixture.session.state.view);
        });
    state.counters["links"] = static_cast<double>(index.links().size());
}
BENCHMARK(BM_FindKeyOverRebuild);

}  // namespace
}  // namespace quorvel::bench
