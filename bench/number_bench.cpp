// The number format and reading a number from text, over small tables of
// the kinds of value the program meets: category numbers, fractions, values
// that need the exponent form, and the texts behind "%c" addresses. Both run
// once per shown category number or followed link, so these only guard
// against a slow path creeping in; they have no goal of their own.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "console/numbers/number_format.hpp"
#include "console/numbers/read_number.hpp"

namespace quorvel::bench {
namespace {

constexpr std::array<float, 8> kSingles = {3.0f,        2.5f,     0.5f,        -0.75f,
                                           10000000.0f, 32767.0f, 1.0f / 3.0f, 1.5e-20f};
constexpr std::array<double, 6> kDoubles = {95.0 / 30.0, 3.0, 0.1, -2.5e-10, 1e300, 123456789.0};
constexpr std::array<std::string_view, 10> kTexts = {
    "3",   "12",       "1 2",      "&H10",    "&O777",
    "1D2", "-3.25E+4", "3 worlds", "0.00042", "123456789012345678901234",
};

template <typename Values, typename Run>
void over_table(benchmark::State& state, const Values& values, Run&& run) {
    for ([[maybe_unused]] auto _ : state) {
        for (const auto& value : values) {
            benchmark::DoNotOptimize(run(value));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(values.size()));
}

void BM_FormatSingle(benchmark::State& state) {
    over_table(state, kSingles, [](float value) { return console::format_single(value); });
}
BENCHMARK(BM_FormatSingle);

void BM_FormatDouble(benchmark::State& state) {
    over_table(state, kDoubles, [](double value) { return console::format_double(value); });
}
BENCHMARK(BM_FormatDouble);

void BM_ReadNumber(benchmark::State& state) {
    over_table(state, kTexts, [](std::string_view text) { return console::read_number(text); });
}
BENCHMARK(BM_ReadNumber);

}  // namespace
}  // namespace quorvel::bench
