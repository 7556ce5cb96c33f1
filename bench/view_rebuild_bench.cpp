// How long rebuilding the category view takes over the largest link file it
// can list (32,767 records, about 2.4 MB), set against reading the same
// bytes with plain read() calls. The rebuild has to read every byte anyway,
// so the ratio between the two shows what the record handling on top of the
// reading costs; the goal is at most 1.3.
//
// Besides the two separate timings, BM_ViewRebuildOverPlainRead times both
// in every iteration and reports their ratio as "rebuild_over_read".
#include <benchmark/benchmark.h>

#include "catalogue/category_view.hpp"
#include "large_catalogue.hpp"
#include "paired_timing.hpp"

namespace quorvel::bench {
namespace {

void set_bytes_processed(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLinkFileBytes);
}

void BM_PlainRead(benchmark::State& state) {
    LargeCatalogue& fixture = large_catalogue();
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(fixture.plain_read());
    }
    set_bytes_processed(state);
}
BENCHMARK(BM_PlainRead);

void BM_ViewRebuild(benchmark::State& state) {
    LargeCatalogue& fixture = large_catalogue();
    for ([[maybe_unused]] auto _ : state) {
        auto view = catalogue::load_category_view(fixture.catalogue(), 0.0f);
        benchmark::DoNotOptimize(view);
    }
    set_bytes_processed(state);
}
BENCHMARK(BM_ViewRebuild);

void BM_ViewRebuildOverPlainRead(benchmark::State& state) {
    LargeCatalogue& fixture = large_catalogue();
    time_against_floor(
        state, {"rebuild", "read"},
        [&] {
            auto view = catalogue::load_category_view(fixture.catalogue(), 0.0f);
            benchmark::DoNotOptimize(view);
        },
        [&] { benchmark::DoNotOptimize(fixture.plain_read()); });
}
BENCHMARK(BM_ViewRebuildOverPlainRead);

}  // namespace
}  // namespace quorvel::bench
