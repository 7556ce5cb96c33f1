// Timing a piece of work against its floor in the same benchmark: every
// iteration runs both, in turns (the floor first in even iterations, second
// in odd ones), so the two see the same caches, clock speed and load, and
// the ratio of their totals is reported beside each one's mean time.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace quorvel::bench {

struct PairNames {
    std::string work;   // counter prefix of the work measured
    std::string floor;  // counter prefix of its floor
};

// Adds the counters <work>_us, <floor>_us and <work>_over_<floor>.
// `prepare` runs before each run of the work, untimed.
template <typename Prepare, typename Work, typename Floor>
void time_against_floor(benchmark::State& state, const PairNames& names, Prepare&& prepare,
                        Work&& work, Floor&& floor) {
    using Clock = std::chrono::steady_clock;
    Clock::duration work_total{};
    Clock::duration floor_total{};
    bool floor_first = true;
    const auto timed = [](auto&& run, Clock::duration& total) {
        const auto start = Clock::now();
        run();
        total += Clock::now() - start;
    };
    for (auto _ : state) {
        if (floor_first) {
            timed(floor, floor_total);
            prepare();
            timed(work, work_total);
        } else {
            prepare();
            timed(work, work_total);
            timed(floor, floor_total);
        }
        floor_first = !floor_first;
    }
    const auto mean_us = [&](Clock::duration total) {
        return std::chrono::duration<double, std::micro>(total).count() /
               static_cast<double>(state.iterations());
    };
    state.counters[names.work + "_us"] = mean_us(work_total);
    state.counters[names.floor + "_us"] = mean_us(floor_total);
    state.counters[names.work + "_over_" + names.floor] =
        static_cast<double>(work_total.count()) / static_cast<double>(floor_total.count());
}

template <typename Work, typename Floor>
void time_against_floor(benchmark::State& state, const PairNames& names, Work&& work,
                        Floor&& floor) {
    time_against_floor(
        state, names, [] {}, work, floor);
}

}  // namespace quorvel::bench
