// Tone, FX and imager at 48 kHz in 512-sample blocks: each section's cost per sample (seconds;
// the `per_sample` counter) at the parameter defaults (argument 0) and at its most expensive
// settings (1: 4x oversampling with every curve and effect at work; for the imager every unit on).
#include <benchmark/benchmark.h>

#include "support/block_bench.h"

#include <array>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "framework/flush_to_zero.h"
#include "keld/dsp/oversampling.h"
#include "keld/params/keld_params.h"
#include "keld/plugin/settings_snapshot.h"
#include "keld/plugin/snapshot_source.h"
#include "keld/stages/tone/fx.h"
#include "keld/stages/tone/imager.h"
#include "keld/stages/tone/tone.h"

namespace {

using bench::BLOCK;
using bench::default_settings;
using bench::noise_block;
using bench::per_sample_counter;
using bench::RATE;

using keld::Settings;

constexpr std::uint64_t OVERSAMPLING_LATENCY = 16;  // the studio modes'

Settings busy_settings() {
    Settings s = default_settings();
    s.tone_on = true;
    s.os_tone = 3;
    s.drive = 0.8f;
    s.sat_kind = 2;
    s.sat_kind2 = 7;
    s.sat_blend = 0.5f;
    s.exciter = 0.6f;
    s.exc_freq = 4000.0f;
    s.low_db = 3.0f;
    s.presence_db = 2.0f;
    s.air_db = 4.0f;
    s.tilt = 2.0f;
    s.tone_mix = 1.0f;
    s.fx_on = true;
    s.os_fx = 3;
    s.dist_mix = 0.7f;
    s.dist_drive = 0.8f;
    s.dist_type = 3;
    s.dist_type2 = 8;
    s.dist_blend = 0.5f;
    s.dist_tone = 0.5f;
    s.lofi = 0.5f;
    s.chorus_mix = 0.5f;
    s.chorus_rate = 0.8f;
    s.chorus_depth = 0.5f;
    s.ens_mix = 0.5f;
    s.ens_rate = 0.5f;
    s.ens_depth = 0.5f;
    s.phaser_mix = 0.5f;
    s.phaser_rate = 0.3f;
    s.fx_mix = 1.0f;
    s.img_on = true;
    s.low_width = 0.5f;
    s.mid_width = 1.5f;
    s.high_width = 2.0f;
    s.spread = 0.8f;
    s.haas = 12.0f;
    s.autopan_depth = 0.5f;
    s.autopan_rate = 0.5f;
    s.img_mix = 1.0f;
    return s;
}

Settings settings_for(std::int64_t arg) {
    return arg == 0 ? default_settings() : busy_settings();
}

void BM_Tone(benchmark::State& state) {
    const Settings s = settings_for(state.range(0));
    keld::Tone tone = keld::tone_new(RATE, OVERSAMPLING_LATENCY);
    std::array<keld::Oversampler, keld::TONE_OVERSAMPLERS> os;
    for (auto& o : os) o = keld::oversampler_new();
    const auto in = noise_block();
    const fw::ScopedFlushToZero ftz;
    for (auto _ : state) {
        keld::tone_prepare(tone, s);
        float sum = 0.0f;
        for (float x : in) sum += keld::tone_tick(tone, os, x);
        benchmark::DoNotOptimize(sum);
    }
    per_sample_counter(state);
}
BENCHMARK(BM_Tone)->Arg(0)->Arg(1);

void BM_Fx(benchmark::State& state) {
    const Settings s = settings_for(state.range(0));
    keld::Fx fx = keld::fx_new(RATE, OVERSAMPLING_LATENCY);
    std::array<keld::Oversampler, keld::FX_OVERSAMPLERS> os;
    for (auto& o : os) o = keld::oversampler_new();
    const auto in = noise_block();
    const fw::ScopedFlushToZero ftz;
    for (auto _ : state) {
        keld::fx_prepare(fx, s);
        float sum = 0.0f;
        for (float x : in) {
            const keld::StereoSample y = keld::fx_tick(fx, os, x);
            sum += y.left + y.right;
        }
        benchmark::DoNotOptimize(sum);
    }
    per_sample_counter(state);
}
BENCHMARK(BM_Fx)->Arg(0)->Arg(1);

void BM_Imager(benchmark::State& state) {
    const Settings s = settings_for(state.range(0));
    keld::ImagerState imager = keld::imager_new(RATE);
    const auto in = noise_block();
    const fw::ScopedFlushToZero ftz;
    for (auto _ : state) {
        keld::imager_prepare(imager, s);
        float sum = 0.0f;
        for (std::size_t i = 0; i < BLOCK; ++i) {
            const keld::StereoSample y = keld::imager_tick(imager, {in[i], in[BLOCK - 1 - i]});
            sum += y.left + y.right;
        }
        benchmark::DoNotOptimize(sum);
        // The chain reads the meters once after each run of samples.
        benchmark::DoNotOptimize(keld::imager_meters(imager));
    }
    per_sample_counter(state);
}
BENCHMARK(BM_Imager)->Arg(0)->Arg(1);

}  // namespace
