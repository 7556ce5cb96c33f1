// One pass of the main menu over the full-size catalogue: the rebuild of
// the view and the redraw of the whole menu into the console's screen model,
// set against the rebuild alone. The redraw writes 23 short lines into an
// 80x25 grid, which should cost next to nothing beside a scan of 2.4 MB;
// the goal is a pass of at most 1.1 times the rebuild.
//
// The console has neither a terminal nor a redirected output here, so what
// is timed is the program's own drawing, not curses or a write().
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "app/main_menu.hpp"
#include "app/program_state.hpp"
#include "console/console.hpp"
#include "console/devices/device.hpp"
#include "large_catalogue.hpp"
#include "paired_timing.hpp"

namespace quorvel::bench {
namespace {

// The menu pass never reads a key; a key asked for all the same ends the
// program, as the end of a redirected input would.
class NoKeys final : public console::KeySource {
  public:
    console::Key next_key(int /*wait_ms*/, const console::KeyWaits& /*waits*/) override {
        console::end_program();
    }
    bool is_stream() const override { return true; }
    std::optional<std::string> read_line() override { return std::nullopt; }
    void discard_typed() override {}
};

// A selection in the middle of the stored entries, so the window shows all
// five lines and the highlighted one.
constexpr float kSelection = 50;

struct MenuFixture {
    NoKeys keys;
    console::Console console{console::ConsoleDevices{keys}};
    app::Session session{console, large_catalogue().catalogue(), large_catalogue().directory(),
                         app::ProgramState{}};

    MenuFixture() {
        session.state.selection = kSelection;
        session.rebuild_view();
    }
};

void BM_MenuDraw(benchmark::State& state) {
    MenuFixture fixture;
    for ([[maybe_unused]] auto _ : state) {
        app::draw_menu(fixture.session);
        benchmark::DoNotOptimize(fixture.console.screen());
    }
}
BENCHMARK(BM_MenuDraw);

void BM_MenuPass(benchmark::State& state) {
    MenuFixture fixture;
    for ([[maybe_unused]] auto _ : state) {
        fixture.session.rebuild_view();
        app::draw_menu(fixture.session);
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
            app::draw_menu(fixture.session);
            benchmark::DoNotOptimize(fixture.console.screen());
        },
        [&] {
            fixture.session.rebuild_view();
            benchmark::DoNotOptimize(fixture.session.state.view);
        });
}
BENCHMARK(BM_MenuPassOverRebuild);

}  // namespace
}  // namespace quorvel::bench
