// Restoration, cleanup, EQ and dynamics at 48 kHz in 512-sample blocks: each section's cost per
// sample (seconds; the `per_sample` counter) at the parameter defaults (argument 0) and with every
// unit on (1; for the EQ, 2 is its linear-phase form), and the whole chain's real-time factor
// (seconds of audio per CPU second) with the same two settings.
#include <benchmark/benchmark.h>

#include "support/block_bench.h"

#include <memory>
#include <random>
#include <vector>

#include "framework/flush_to_zero.h"
#include "keld/engine/chain_engine.h"
#include "keld/engine/chain_process.h"
#include "keld/params/keld_params.h"
#include "keld/plugin/settings_snapshot.h"
#include "keld/plugin/snapshot_source.h"
#include "keld/stages/dynamics/dynamics.h"
#include "keld/stages/eq/equaliser.h"
#include "keld/stages/repair/cleanup.h"
#include "keld/stages/repair/restoration.h"

namespace {

using bench::BLOCK;
using bench::default_settings;
using bench::noise_block;
using bench::per_sample_counter;
using bench::RATE;

using keld::Settings;

// Every unit of the four sections at work.
Settings busy_settings() {
    Settings s = default_settings();
    s.restore = {.noise = true, .noise_amt = 0.5f, .room = true, .room_amt = 0.5f, .room_size = 1.0f};
    s.clean_on = true;
    s.dehum = 50.0f;
    s.plosive = s.declick = s.breath = s.leveler = 0.5f;
    s.gate_db = -50.0f;
    s.eq_on = true;
    for (std::size_t b = 0; b < s.eq.size(); ++b)
        s.eq[b] = {.on = true,
                   .kind = b % 3,
                   .freq = 100.0f * static_cast<float>(b + 1),
                   .gain = 3.0f,
                   .q = 1.0f,
                   .dyn_on = b % 2 == 0,
                   .dyn_thr = -30.0f,
                   .dyn_range = -6.0f};
    s.dyn_on = s.comp2_on = s.mb_on = s.sm_on = s.ds_on = s.ds_smart = true;
    s.mb_up = 0.5f;
    s.sm.amount = 0.7f;
    return s;
}

Settings settings_for(std::int64_t arg) {
    Settings s = arg == 0 ? default_settings() : busy_settings();
    s.eq_linear = arg == 2;
    return s;
}

void BM_Restoration(benchmark::State& state) {
    const Settings s = settings_for(state.range(0));
    keld::SpectralProcessor p = keld::spectral_processor_new(RATE);
    std::uint64_t latency = 0;
    keld::update_restore_latency(p, latency, s.restore, true);
    const auto in = noise_block();
    const fw::ScopedFlushToZero ftz;
    for (auto _ : state) {
        float sum = 0.0f;
        // The input stage runs the stage only while it holds a latency.
        if (latency != 0)
            for (float x : in) sum += keld::restore_sample(p, s.restore, x);
        benchmark::DoNotOptimize(sum);
    }
    per_sample_counter(state);
}
BENCHMARK(BM_Restoration)->Arg(0)->Arg(1);

void BM_Cleanup(benchmark::State& state) {
    const Settings s = settings_for(state.range(0));
    keld::CleanupState c = keld::cleanup_new(RATE);
    const auto in = noise_block();
    const fw::ScopedFlushToZero ftz;
    for (auto _ : state) {
        keld::cleanup_refresh(c, s);
        float sum = 0.0f;
        for (float x : in) sum += keld::cleanup_process(c, s, x);
        benchmark::DoNotOptimize(sum);
    }
    per_sample_counter(state);
}
BENCHMARK(BM_Cleanup)->Arg(0)->Arg(1);

void BM_Equaliser(benchmark::State& state) {
    const Settings s = settings_for(state.range(0));
    keld::EqSection eq = keld::eq_section_new(RATE, true);
    const auto in = noise_block();
    const fw::ScopedFlushToZero ftz;
    for (auto _ : state) {
        keld::eq_section_refresh(eq, s, s.eq_linear);
        float sum = 0.0f;
        for (float x : in) sum += keld::eq_section_process(eq, s, {x, 0.0f}).mid;
        benchmark::DoNotOptimize(sum);
    }
    per_sample_counter(state);
}
BENCHMARK(BM_Equaliser)->Arg(0)->Arg(1)->Arg(2);

void BM_Dynamics(benchmark::State& state) {
    const Settings s = settings_for(state.range(0));
    keld::DynamicsState d = keld::dynamics_new(RATE);
    const auto in = noise_block();
    const fw::ScopedFlushToZero ftz;
    for (auto _ : state) {
        keld::dynamics_refresh(d, s);
        float sum = 0.0f;
        for (float x : in) sum += keld::dynamics_process(d, s, x);
        benchmark::DoNotOptimize(sum);
    }
    per_sample_counter(state);
}
BENCHMARK(BM_Dynamics)->Arg(0)->Arg(1);

// The run forms the block process calls, over the block in slices of 256 as it does, with the
// section on at its defaults (argument 0, as in the typical chain) or every unit on (1).
Settings run_settings_for(std::int64_t arg) {
    Settings s = settings_for(arg);
    s.clean_on = s.dyn_on = s.ds_on = true;
    return s;
}

template <class Run>
void section_run_bench(benchmark::State& state, Run&& run) {
    constexpr std::size_t SLICE = 256;  // the block process's slice of a mono section
    const auto in = noise_block();
    std::vector<float> x(BLOCK);
    const fw::ScopedFlushToZero ftz;
    for (auto _ : state) {
        x = in;
        for (std::size_t from = 0; from < BLOCK; from += SLICE) run(std::span(x).subspan(from, SLICE));
        benchmark::DoNotOptimize(x.data());
    }
    per_sample_counter(state);
}

void BM_CleanupRun(benchmark::State& state) {
    const Settings s = run_settings_for(state.range(0));
    keld::CleanupState c = keld::cleanup_new(RATE);
    keld::CleanupPeaks peaks;
    section_run_bench(state, [&](std::span<float> x) {
        keld::cleanup_refresh(c, s);
        keld::cleanup_process_run(c, s, x, peaks);
    });
}
BENCHMARK(BM_CleanupRun)->Arg(0)->Arg(1);

void BM_DynamicsRun(benchmark::State& state) {
    const Settings s = run_settings_for(state.range(0));
    keld::DynamicsState d = keld::dynamics_new(RATE);
    keld::DynamicsPeaks peaks;
    section_run_bench(state, [&](std::span<float> x) {
        keld::dynamics_refresh(d, s);
        keld::dynamics_process_run(d, s, x, peaks);
    });
}
BENCHMARK(BM_DynamicsRun)->Arg(0)->Arg(1);

void BM_Chain(benchmark::State& state) {
    const Settings s = settings_for(state.range(0));
    keld::ChainEngine engine = keld::chain_engine_new(RATE, 0, 0);
    const auto in = noise_block();
    std::vector<float> left(BLOCK), right(BLOCK);
    std::size_t blocks = 0;
    const fw::ScopedFlushToZero ftz;
    for (auto _ : state) {
        left = in;
        right = in;
        keld::chain_process(engine, left, right, std::nullopt, s, 120.0,
                            static_cast<double>(blocks++ * BLOCK) / RATE * 2.0);
        benchmark::DoNotOptimize(left.data());
    }
    // kIsRate divides by CPU time: audio seconds per CPU second.
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations() * BLOCK) / RATE, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Chain)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
