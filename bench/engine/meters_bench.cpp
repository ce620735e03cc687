// The output pass with clipper, limiter and true peak on (per sample, through the engine with
// every section off), the loudness meter and the voice analyser, each per sample at 48 kHz.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "framework/flush_to_zero.h"
#include "keld/engine/chain_process.h"
#include "keld/engine/loudness_meter.h"
#include "keld/stages/analysis/voice_analyzer.h"
#include "keld/stages/take/take_recorder.h"

namespace {

// Feeds one loud sine block through the engine, the loudness meter and the voice analyser, each in
// its own timed loop. The object under test is built once before its loop and keeps its state
// between blocks, so the rates describe continuous running rather than start-up.
constexpr float RATE = 48000.0f;
constexpr std::size_t BLOCK = 512;

std::vector<float> test_tone() {
    std::vector<float> v(BLOCK);
    // The peak of 1.5 is above full scale, which gives the clipper and limiter work; 0.05 radians
    // per sample is about 382 Hz at 48 kHz.
    for (std::size_t i = 0; i < BLOCK; ++i) v[i] = 1.5f * std::sin(0.05f * static_cast<float>(i));
    return v;
}

void BM_OutputPassClipLimiterTruePeak(benchmark::State& state) {
    keld::ChainEngine engine = keld::chain_engine_new(RATE, 0, 0);
    const auto take = keld::take_recorder_new();  // history, rings and five bands published too
    // The engine gets a raw pointer, so `take` keeps ownership and must outlive the loop.
    engine.take = take.get();
    keld::Settings s;
    s.mix = 1.0f;
    s.lim_on = s.clip_on = s.true_peak = true;
    s.ceiling = -1.0f;
    s.clip_push = 3.0f;
    s.lim_release = 80.0f;
    const auto tone = test_tone();
    std::vector<float> left(BLOCK), right(BLOCK);
    const fw::ScopedFlushToZero ftz;
    for (auto _ : state) {
        // Processing happens in place, so each pass needs a fresh copy; otherwise it would work on
        // its own earlier output. The copying is timed too.
        left = tone, right = tone;
        keld::chain_process(engine, left, right, std::nullopt, s, 120.0, std::nullopt);
        benchmark::DoNotOptimize(left.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * BLOCK));  // samples
}
BENCHMARK(BM_OutputPassClipLimiterTruePeak);

void BM_LoudnessMeter(benchmark::State& state) {
    keld::LoudnessMeter m = keld::loudness_meter_new(RATE);
    const auto tone = test_tone();
    const fw::ScopedFlushToZero ftz;
    for (auto _ : state) {
        // Right is left inverted: a mono sum of the two would be zero.
        for (float x : tone) keld::loudness_meter_push(m, x, -x);
        benchmark::DoNotOptimize(m.momentary);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * BLOCK));
}
BENCHMARK(BM_LoudnessMeter);

void BM_VoiceAnalyzer(benchmark::State& state) {
    keld::VoiceAnalyzer a = keld::voice_analyzer_new(RATE);
    const auto tone = test_tone();
    const fw::ScopedFlushToZero ftz;
    for (auto _ : state) {
        for (float x : tone) keld::analyzer_push(a, x, 0.5f * x);
        benchmark::DoNotOptimize(a.power_sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * BLOCK));
}
BENCHMARK(BM_VoiceAnalyzer);

}  // namespace
