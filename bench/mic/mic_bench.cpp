// The microphone model at 48 kHz. A redesign (the correction curve and the fit of up to 30 passes
// over 30 x 30 band responses) runs on the audio thread in the block where a choice, the amount
// or the distance changes:
//   BM_MicRedesign        one redesign per iteration, alternating two choices
//   BM_MicRedesignWorst   every recorded-with choice (8 generic, 939 database rows) against the
//                         hardest targets; the `worst_s` counter is the slowest single redesign
//   BM_MicSample          the per-sample step, `per_sample` seconds, every band and the warmth on
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "keld/stages/mic/mic_modeler.h"

namespace {

constexpr float RATE = 48000.0f;
constexpr std::size_t BLOCK = 512;

void BM_MicRedesign(benchmark::State& state) {
    keld::MicModeler m = keld::mic_modeler_new(RATE);
    m.distance = 5.0f;
    const keld::MicChoice from_a{.type = 6}, from_b{.type = 5}, to{.type = 9};
    bool flip = false;
    for (auto _ : state) {
        keld::mic_model_process(m, flip ? from_a : from_b, to, 1.0f);
        flip = !flip;
        benchmark::DoNotOptimize(m.band_gains);
    }
}
BENCHMARK(BM_MicRedesign);

void BM_MicRedesignWorst(benchmark::State& state) {
    std::vector<keld::MicChoice> froms;
    for (std::uint64_t t = 0; t < keld::MIC_TYPE_COUNT; ++t) froms.push_back({.type = t});
    for (std::uint64_t db = 1; db <= keld::MIC_MODEL_COUNT; ++db) froms.push_back({.db = db});
    // Close-up figure-8 and omni targets ask for the largest proximity terms.
    const std::vector<std::pair<keld::MicChoice, float>> tos{
        {{.type = 9}, 1.0f}, {{.type = 0}, 1.0f}, {{.type = 3}, 0.0f}};
    double worst = 0.0;
    std::size_t designs = 0;
    for (auto _ : state) {
        for (const auto& [to, distance] : tos) {
            for (const keld::MicChoice& from : froms) {
                // The fastest of three runs: what the design costs, without the shared machine's
                // interruptions.
                double fastest = 1e9;
                for (int run = 0; run < 3; ++run) {
                    keld::MicModeler m = keld::mic_modeler_new(RATE);
                    m.distance = distance;
                    const auto start = std::chrono::steady_clock::now();
                    keld::mic_model_process(m, from, to, 1.0f);
                    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                    fastest = std::min(fastest, took.count());
                    benchmark::DoNotOptimize(m.band_gains);
                    ++designs;
                }
                worst = std::max(worst, fastest);
            }
        }
    }
    state.counters["worst_s"] = worst;
    state.counters["designs"] = static_cast<double>(designs);
}
BENCHMARK(BM_MicRedesignWorst)->Unit(benchmark::kMillisecond);

void BM_MicSample(benchmark::State& state) {
    keld::Settings s{};
    s.mic_on = true;
    s.mic_from = 6;  // laptop: a correction at every band
    s.mic_to = 3;    // U47-style, with warmth
    s.mic_amt = 1.0f;
    s.mic_dist = 5.0f;
    keld::MicStage stage{keld::mic_modeler_new(RATE), {}};
    std::vector<float> block(BLOCK);
    for (std::size_t i = 0; i < BLOCK; ++i)
        block[i] = 0.25f * static_cast<float>((i * 7919) % 200) / 100.0f - 0.25f;
    for (auto _ : state) {
        float acc = 0.0f;
        for (const float x : block) acc += keld::mic_model_sample(stage, s, x);
        benchmark::DoNotOptimize(acc);
    }
    state.counters["per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations() * BLOCK),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MicSample);

}  // namespace
