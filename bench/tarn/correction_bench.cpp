// The correction cascade with all 60 bands at 48 kHz: one channel one section after the other
// (time per sample and real-time factor), and a stereo frame as the plug-in runs it, the sections
// side by side (ns_per_frame); and a full fit: 40 passes of 60 x 60 section responses, the work
// done inside the block in which the model or tilt changes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/flush_to_zero.h"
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

// The whole correction as the plug-in runs it: both channels of a stereo block side by side, all
// 60 bands at 48 kHz. Items are stereo frames: the time per item is the cost of one frame.
void CascadeStereoFrame(benchmark::State& state) {
    tarn::CorrectionFilter f;
    tarn::correction_filter_reset(f, RATE);
    tarn::fit_correction(f, 1, 1.0f, 0.0f);
    std::vector<float> source_l(BLOCK), source_r(BLOCK), left(BLOCK), right(BLOCK);
    for (std::size_t i = 0; i < BLOCK; ++i) {
        source_l[i] = 0.25f * std::sin(0.01f * static_cast<float>(i));
        source_r[i] = 0.25f * std::cos(0.013f * static_cast<float>(i));
    }
    const auto first = std::span(f.sections_first).first(f.band_count);
    const auto rest = std::span(f.sections_rest).first(f.band_count);
    // As the host adapter runs every block: decaying sections would otherwise crawl through denormals.
    const fw::ScopedFlushToZero ftz;
    for (auto _ : state) {
        // A fresh block each time: corrected again and again in place, the signal would grow
        // without bound (the preamp is left out here) and leave the range the cascade runs in.
        std::ranges::copy(source_l, left.begin());
        std::ranges::copy(source_r, right.begin());
        tarn::correction_pair(first, rest, left, right, 1.0f, 0.0f);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * BLOCK));
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations() * BLOCK) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bands"] = static_cast<double>(f.band_count);
}
BENCHMARK(CascadeStereoFrame);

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
