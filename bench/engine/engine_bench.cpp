// The chain engine at 48 kHz with default settings: resident memory of one engine with its four
// section copies, and the real-time factor of 512-sample blocks (seconds of audio per CPU second).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "framework/flush_to_zero.h"
#include "keld/engine/chain_engine.h"
#include "keld/engine/chain_process.h"

namespace {

constexpr float RATE = 48000.0f;
constexpr std::size_t BLOCK = 512;

// Resident set size of this process in bytes, from /proc/self/statm.
double resident_bytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0.0;
    unsigned long size = 0, resident = 0;
    const int got = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    return got == 2 ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) : 0.0;
}

void BM_EngineResidentMemory(benchmark::State& state) {
    double grown = 0.0;
    for (auto _ : state) {
        const double before = resident_bytes();
        auto engine = std::make_unique<keld::ChainEngine>(keld::chain_engine_new(RATE, 0, 0));
        grown = resident_bytes() - before;
        benchmark::DoNotOptimize(engine.get());
    }
    state.counters["resident_MiB"] = grown / (1024.0 * 1024.0);
}
BENCHMARK(BM_EngineResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ChainProcessDefaults(benchmark::State& state) {
    keld::ChainEngine engine = keld::chain_engine_new(RATE, 0, 0);
    const keld::Settings settings{};
    std::vector<float> left(BLOCK), right(BLOCK);
    std::size_t t = 0;
    // The plug-in runs every block under flush-to-zero.
    const fw::ScopedFlushToZero ftz;
    for (auto _ : state) {
        // A quiet sine, so that the engine never goes to sleep.
        for (std::size_t i = 0; i < BLOCK; ++i, ++t)
            left[i] = right[i] = 0.1f * std::sin(0.05f * static_cast<float>(t % 4096));
        keld::chain_process(engine, left, right, std::nullopt, settings, 120.0,
                            static_cast<double>(t) / RATE * 2.0);
        benchmark::DoNotOptimize(left.data());
    }
    // kIsRate divides by CPU time: audio seconds per CPU second.
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations() * BLOCK) / RATE, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChainProcessDefaults);

}  // namespace
