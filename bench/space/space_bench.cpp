// The space sections at 48 kHz in 512-sample blocks: each section's cost per sample (seconds; the
// `per_sample` counter) at the parameter defaults with the section on and its wet level up
// (argument 0) and with every voice, tap and layer at work (1); and the memory a whole engine
// holds, built and zeroed, at 48 and 192 kHz (`engine_MiB`), of it the space sections' buffers
// in the main engine and its four copies (`space_MiB`).
#include <benchmark/benchmark.h>

#include "support/block_bench.h"

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "framework/flush_to_zero.h"
#include "keld/engine/chain_engine.h"
#include "keld/params/keld_params.h"
#include "keld/plugin/settings_snapshot.h"
#include "keld/plugin/snapshot_source.h"
#include "keld/stages/space/reverb_block.h"
#include "keld/stages/space/space.h"

namespace {

using bench::BLOCK;
using bench::noise_block;
using bench::per_sample_counter;
using bench::RATE;

using keld::Settings;

Settings default_settings() {
    const auto params = std::make_unique<keld::KeldParams>(keld::KeldParamsInit{});
    auto src = keld::snapshot_source_of(*params);
    Settings s = src ? keld::build_settings(*src) : Settings{};
    // Switched on, and heard: the doubler's and the echo's wet levels start at 0.
    s.dbl_on = s.dly_on = s.rev_on = true;
    s.doubler = std::max(s.doubler, 0.5f);
    s.delay_mix = std::max(s.delay_mix, 0.3f);
    return s;
}

// Every voice, tap and layer at work, shimmer, reverse and the echo's sweep, drive and pitch.
Settings busy_settings() {
    Settings s = default_settings();
    for (std::size_t k = 0; k < s.dbl_voices.size(); ++k) {
        keld::DblVoice& v = s.dbl_voices[k];
        v.on = true;
        v.octave = static_cast<std::int32_t>(k) - 2;
        v.character = 3.0f;
        v.depth = 0.5f;
        v.rate = 0.5f;
    }
    s.dbl_room = 6;
    s.dbl_room_m = 12.0f;
    s.dbl_3d = true;
    s.dbl_motion = 1;
    s.dbl_lc_slope = s.dbl_hc_slope = 3;
    s.dbl_rand = 10.0f;
    s.taps_mix = 0.7f;
    for (std::size_t k = 0; k < s.taps.size(); ++k)
        s.taps[k] = {.on = true,
                     .sixteenths = static_cast<float>(k + 1),
                     .level = 0.5f,
                     .pan = 0.0f,
                     .high_cut = 6000.0f};
    s.tap_mod_depth = 0.5f;
    s.delay_mix = 0.5f;
    s.echo_drive = 0.5f;
    s.echo_pitch = 12.0f;
    s.sweep_depth = 0.5f;
    s.dly_duck = s.rev_duck = 0.5f;
    s.shimmer = 0.5f;
    s.rev_reverse = 0.5f;
    s.rev_kind = 10;  // early reflections and a high cut
    for (std::size_t k = 0; k < s.rev_layers.size(); ++k)
        s.rev_layers[k] = {.on = true,
                           .kind = 2 + 10 * k,
                           .level = 0.5f,
                           .size = 0.7f,
                           .pre_ms = 20.0f,
                           .damp = 0.3f,
                           .width = 1.0f,
                           .lc = 150.0f,
                           .hc = 9000.0f,
                           .duck = 0.5f,
                           .shimmer = 0.5f,
                           .reverse = 0.5f};
    return s;
}

Settings settings_for(const benchmark::State& state) {
    return state.range(0) == 0 ? default_settings() : busy_settings();
}

void BM_Doubler(benchmark::State& state) {
    const Settings s = settings_for(state);
    keld::DoublerState d = keld::doubler_new(RATE);
    const auto in = noise_block();
    const fw::ScopedFlushToZero ftz;
    double beats = 0.0;
    for (auto _ : state) {
        keld::doubler_block(d, s, beats += 1.0);
        float peak = 0.0f, sum = 0.0f;
        for (float x : in) sum += keld::doubler_tick(d, s, x, peak).left;
        benchmark::DoNotOptimize(sum);
    }
    per_sample_counter(state);
}
BENCHMARK(BM_Doubler)->Arg(0)->Arg(1);

void BM_Delay(benchmark::State& state) {
    const Settings s = settings_for(state);
    keld::DelayState d = keld::delay_new(RATE);
    const auto in = noise_block();
    const fw::ScopedFlushToZero ftz;
    for (auto _ : state) {
        keld::delay_block(d, s, 120.0);
        float peak = 0.0f, duck = 0.0f, sum = 0.0f;
        for (float x : in) sum += keld::delay_tick(d, s, x, 0.5f, peak, duck).left;
        benchmark::DoNotOptimize(sum);
    }
    per_sample_counter(state);
}
BENCHMARK(BM_Delay)->Arg(0)->Arg(1);

void BM_Reverb(benchmark::State& state) {
    const Settings s = settings_for(state);
    keld::ReverbSection r = keld::reverb_new(RATE);
    const auto in = noise_block();
    const fw::ScopedFlushToZero ftz;
    for (auto _ : state) {
        float peak = 0.0f, duck = 0.0f, sum = 0.0f;
        for (float x : in) sum += keld::reverb_tick(r, s, {.x = x, .duck_level = 0.5f}, peak, duck).left;
        benchmark::DoNotOptimize(sum);
    }
    per_sample_counter(state);
}
BENCHMARK(BM_Reverb)->Arg(0)->Arg(1);

// The run form the chain takes: the run values once a block, then the block.
void BM_ReverbBlock(benchmark::State& state) {
    const Settings s = settings_for(state);
    keld::ReverbSection r = keld::reverb_new(RATE);
    const auto noise = noise_block();
    std::vector<keld::ReverbInput> in(noise.size());
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = {.x = noise[i], .duck_level = 0.5f};
    std::vector<keld::StereoSample> out(in.size());
    const fw::ScopedFlushToZero ftz;
    for (auto _ : state) {
        float peak = 0.0f, duck = 0.0f;
        keld::reverb_block(r, s, keld::reverb_run(r, s), in, out, peak, duck);
        benchmark::DoNotOptimize(out.data());
    }
    per_sample_counter(state);
}
BENCHMARK(BM_ReverbBlock)->Arg(0)->Arg(1);

// Bytes the allocator has handed out and not taken back. Every engine buffer is written to zero
// when it is built, so this is memory the engine keeps resident.
double allocated_bytes() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

template <class Line>
double buffer_bytes(const Line& line) {
    return static_cast<double>(line.buffer.capacity() * sizeof(float));
}

double tank_bytes(const keld::ReverbTank& t) {
    double b = buffer_bytes(t.pre) + buffer_bytes(t.early) + buffer_bytes(t.shimmer_l) +
               buffer_bytes(t.shimmer_r) + buffer_bytes(t.reverse_l) + buffer_bytes(t.reverse_r) +
               buffer_bytes(t.spring_l.ring) + buffer_bytes(t.spring_r.ring);
    return b + static_cast<double>((t.late.combs.capacity() + t.late.allpasses.capacity()) * sizeof(float));
}

double space_bytes(const keld::SpaceState& s) {
    const keld::LongDelay& echo = s.delay.echo;
    double b = buffer_bytes(echo.ring_l) + buffer_bytes(echo.ring_r) + buffer_bytes(echo.shift_l) +
               buffer_bytes(echo.shift_r) + buffer_bytes(s.delay.tap_ring) + tank_bytes(s.reverb.main);
    for (const auto& t : s.reverb.layers) b += tank_bytes(t);
    b += buffer_bytes(s.doubler.input);
    for (const auto& v : s.doubler.voices)
        b += buffer_bytes(v.second) + buffer_bytes(v.panner.ring) + buffer_bytes(v.placement.ring);
    return b;
}

void BM_EngineMemory(benchmark::State& state) {
    const auto rate = static_cast<float>(state.range(0));
    double engine = 0.0, space = 0.0;
    for (auto _ : state) {
        const double before = allocated_bytes();
        auto e = std::make_unique<keld::ChainEngine>(keld::chain_engine_new(rate, 0, 0));
        engine = allocated_bytes() - before;
        space = space_bytes(e->space);
        for (const auto& copy : e->copies) space += space_bytes(copy->space);
        benchmark::DoNotOptimize(e.get());
    }
    constexpr double MIB = 1024.0 * 1024.0;
    state.counters["engine_MiB"] = engine / MIB;
    state.counters["space_MiB"] = space / MIB;
}
BENCHMARK(BM_EngineMemory)->Arg(48000)->Arg(192000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
