// The tuner at 48 kHz on a sung-like tone: seconds per sample (the `per_sample` counter) for
// latency rows 0 "Studio", 1 "Live", 2 "Ultra-Low" and 3 the tracking engine (built with "Live"),
// with harmony off (second argument 0) and with all seven harmony voices and both octave voices
// on (1).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "keld/stages/tuner/scale_notes.h"
#include "keld/stages/tuner/tuner.h"

namespace {

constexpr float RATE = 48000.0f;

std::vector<float> sung_tone(std::size_t n) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        // 220 Hz with a slow 5 Hz vibrato of a quarter tone.
        const double t = static_cast<double>(i) / RATE;
        const double ph =
            2.0 * std::numbers::pi * 220.0 * (t + 0.0036 * std::sin(2.0 * std::numbers::pi * 5.0 * t));
        v[i] = 0.25f * static_cast<float>(std::sin(ph) + 0.5 * std::sin(2 * ph) + 0.25 * std::sin(3 * ph));
    }
    return v;
}

void BM_Tuner(benchmark::State& state) {
    const auto row = static_cast<std::uint64_t>(state.range(0));
    const bool voices = state.range(1) != 0;
    keld::TunerState t = keld::tuner_state_new(RATE, row == 3 ? 1 : row);
    if (row == 3) keld::tuner_to_tracking(t);
    keld::TuneSettings s{};
    s.enabled = true;
    s.mask = keld::scale_note_mask(9, 2);
    s.speed = 80.0f;
    s.amount = 1.0f;
    if (voices) {
        s.harm_enabled = true;
        s.oct_down = s.oct_up = 0.5f;
        for (std::size_t i = 0; i < s.harm.size(); ++i)
            s.harm[i] = {
                .on = true, .interval = static_cast<std::int32_t>(i) - 3, .formant = 1.0f, .level = 0.4f};
    }
    const std::vector<float> in = sung_tone(static_cast<std::size_t>(RATE));
    for (float x : in) benchmark::DoNotOptimize(keld::tuner_process(t, x, s));  // voiced and settled
    std::size_t i = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k < 512; ++k) {
            benchmark::DoNotOptimize(keld::tuner_process(t, in[i], s));
            i = i + 1 == in.size() ? 0 : i + 1;
        }
    }
    state.counters["per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 512,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Tuner)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace
