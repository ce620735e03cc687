#pragma once
// What the per-sample section benchmarks share: the rate and block they run at, the input they
// feed, the counter they report and the snapshot of a parameter set at its defaults.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "keld/params/keld_params.h"
#include "keld/plugin/settings_snapshot.h"
#include "keld/plugin/snapshot_source.h"
#include "keld/records/settings.h"

namespace bench {

inline constexpr float RATE = 48000.0f;
inline constexpr std::size_t BLOCK = 512;

// Half-scale noise, the same for every run.
inline std::vector<float> noise_block() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<float> v(BLOCK);
    for (float& x : v) x = dist(rng);
    return v;
}

// Seconds per sample of one block per iteration, as the `per_sample` counter.
inline void per_sample_counter(benchmark::State& state) {
    state.counters["per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations() * BLOCK),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The snapshot of a parameter set at its defaults, as the plug-in hands it to the engine.
inline keld::Settings default_settings() {
    const auto params = std::make_unique<keld::KeldParams>(keld::KeldParamsInit{});
    auto src = keld::snapshot_source_of(*params);
    return src ? keld::build_settings(*src) : keld::Settings{};
}

}  // namespace bench
