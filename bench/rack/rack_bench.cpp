// The effect rack at 48 kHz in 512-sample blocks: each of the 32 effects' cost per sample (the
// `per_sample` counter, seconds) with every knob at its default 0.5; a slot's change of effect
// (buffers cleared in place, nothing allocated); and the memory the engine keeps resident
// (`engine_MiB`), of it the rack's slots in the main engine and its four copies (`rack_MiB`).
// Every slot holds the buffers of the largest effect from the start, so the rack's memory is the
// same empty or full.
#include <benchmark/benchmark.h>

#include "support/block_bench.h"

#include <malloc.h>

#include <memory>
#include <random>
#include <vector>

#include "framework/flush_to_zero.h"
#include "keld/engine/chain_engine.h"
#include "keld/stages/rack.h"

namespace {

using bench::BLOCK;
using bench::noise_block;
using bench::per_sample_counter;
using bench::RATE;

void BM_RackEffect(benchmark::State& state) {
    const auto kind = static_cast<std::uint64_t>(state.range(0));
    keld::RackSlotState slot = keld::rack_slot_new(RATE);
    keld::rack_slot_rebuild(slot, kind);
    const keld::SlotSettings p{.kind = kind,
                               .on = true,
                               .mix = 1.0f,
                               .a = 0.5f,
                               .b = 0.5f,
                               .c = 0.5f,
                               .d = 0.5f,
                               .e = 0.5f,
                               .f = 0.5f};
    const auto in = noise_block();
    const fw::ScopedFlushToZero ftz;
    double position = 0.0;
    for (auto _ : state) {
        float sum = 0.0f;
        for (float x : in) {
            sum += keld::rack_process(slot, {x, -x}, p, 120.0f, position, x).left;
            position += 120.0 / 60.0 / RATE;
        }
        benchmark::DoNotOptimize(sum);
    }
    per_sample_counter(state);
}
BENCHMARK(BM_RackEffect)->DenseRange(1, 32);

// A change of effect away from `kind` after it ran a block: the slot clears the buffers that
// effect wrote (the rings, the pitch lines, the reverser's and granular's recordings).
void BM_RackKindChange(benchmark::State& state) {
    const auto kind = static_cast<std::uint64_t>(state.range(0));
    keld::RackSlotState slot = keld::rack_slot_new(RATE);
    const keld::SlotSettings p{.kind = kind,
                               .on = true,
                               .mix = 1.0f,
                               .a = 0.5f,
                               .b = 0.5f,
                               .c = 0.5f,
                               .d = 0.5f,
                               .e = 0.5f,
                               .f = 0.5f};
    const auto in = noise_block();
    for (auto _ : state) {
        state.PauseTiming();
        keld::rack_slot_rebuild(slot, kind);
        for (float x : in) benchmark::DoNotOptimize(keld::rack_process(slot, {x, x}, p, 120.0f, 0.0, 0.0f));
        state.ResumeTiming();
        keld::rack_slot_rebuild(slot, 2);
        benchmark::DoNotOptimize(slot.ring_l.buffer.data());
    }
}
BENCHMARK(BM_RackKindChange)
    ->Arg(2)
    ->Arg(1)
    ->Arg(7)
    ->Arg(14)
    ->Arg(31)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond);

double allocated_bytes() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

double slot_bytes(const keld::RackSlotState& s) {
    const auto floats = [](const auto& v) { return static_cast<double>(v.capacity() * sizeof(float)); };
    double b = floats(s.ring_l.buffer) + floats(s.ring_r.buffer) + sizeof(keld::VocoderBank);
    for (std::size_t ch = 0; ch < 2; ++ch)
        b += floats(s.comb2[ch].buffer) + floats(s.shift[ch].buffer) + floats(s.work[ch]);
    return b;
}

void BM_EngineMemory(benchmark::State& state) {
    const auto rate = static_cast<float>(state.range(0));
    double engine = 0.0, rack = 0.0;
    for (auto _ : state) {
        const double before = allocated_bytes();
        auto e = std::make_unique<keld::ChainEngine>(keld::chain_engine_new(rate, 0, 0));
        engine = allocated_bytes() - before;
        rack = 0.0;
        for (const auto& slot : e->rack.slots) rack += slot_bytes(slot);
        for (const auto& copy : e->copies)
            for (const auto& slot : copy->rack.slots) rack += slot_bytes(slot);
        benchmark::DoNotOptimize(e.get());
    }
    constexpr double MIB = 1024.0 * 1024.0;
    state.counters["engine_MiB"] = engine / MIB;
    state.counters["rack_MiB"] = rack / MIB;
}
BENCHMARK(BM_EngineMemory)->Arg(48000)->Arg(192000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
