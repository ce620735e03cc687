// The correction cascade with all 60 bands at 48 kHz (time per sample and the real-time factor
// of one channel), and a full fit: 40 passes of 60 x 60 section responses, the work done inside
// the block in which the model or tilt changes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "tarn/correction_filter.h"

namespace {

constexpr float RATE = 48000.0f;
constexpr std::size_t BLOCK = 512;

void CascadePerSample(benchmark::State& state) {
    tarn::CorrectionFilter f;
    tarn::correction_filter_reset(f, RATE);
    tarn::fit_correction(f, 1, 1.0f, 0.0f);
    std::vector<float> block(BLOCK);
    for (std::size_t i = 0; i < BLOCK; ++i) block[i] = 0.25f * std::sin(0.01f * static_cast<float>(i));
    const auto sections = std::span(f.sections_first).first(f.band_count);
    for (auto _ : state) {
        tarn::correction_channel(sections, block, 1.0f, 0.0f);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * BLOCK));
    // Seconds of audio per second of CPU, one channel.
    state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(state.iterations() * BLOCK) / RATE,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(CascadePerSample);

// A tilt the fit cannot meet within 0.05 dB runs all 40 passes; alternating the model forces
// a full fit every time.
void WorstFit(benchmark::State& state) {
    tarn::CorrectionFilter f;
    tarn::correction_filter_reset(f, RATE);
    std::uint64_t model = 1;
    for (auto _ : state) {
        model = model == 1 ? 17 : 1;
        tarn::fit_correction(f, model, 1.0f, 1.5f);
        benchmark::DoNotOptimize(f.preamp_db);
    }
}
BENCHMARK(WorstFit)->Unit(benchmark::kMillisecond);

}  // namespace
