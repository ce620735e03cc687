// The effect rack at 48 kHz in 512-sample blocks: each of the 32 effects' cost per sample (the
// `per_sample` counter, seconds) with every knob at its default 0.5; a slot's change of effect, on
// the audio thread (taking the new buffers that arrived, handing the old ones back, the rebuild)
// and on the main thread (building the new effect's buffers); and the memory the engine keeps
// (`engine_MiB`), of it the rack's slots in the main engine and its four copies (`rack_MiB`), at
// 48 and 192 kHz with the rack empty (second argument 0) and with the main rack's six slots holding
// the effect with the largest buffers (1). A slot holds only its own effect's buffers.
#include <benchmark/benchmark.h>

#include "support/block_bench.h"

#include <malloc.h>

#include <array>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "framework/flush_to_zero.h"
#include "keld/engine/chain_engine.h"
#include "keld/stages/rack/rack.h"

namespace {

using bench::BLOCK;
using bench::noise_block;
using bench::per_sample_counter;
using bench::RATE;

void BM_RackEffect(benchmark::State& state) {
    const auto kind = static_cast<std::uint64_t>(state.range(0));
    keld::RackSlotState slot = keld::rack_slot_new(RATE, kind);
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

// A change of effect from the flanger (its rings written by a block) to `kind`, on the audio
// thread: the block step that takes the buffers the main thread built, hands the flanger's back
// and rebuilds the slot.
void BM_RackKindChange(benchmark::State& state) {
    const auto kind = static_cast<std::uint64_t>(state.range(0));
    constexpr std::uint64_t FROM = 1;
    const keld::SlotSettings p{.kind = FROM, .on = true, .mix = 1.0f, .a = 0.5f, .b = 0.5f, .c = 0.5f};
    const auto in = noise_block();
    for (auto _ : state) {
        keld::RackSlotState slot = keld::rack_slot_new(RATE, FROM);
        for (float x : in) benchmark::DoNotOptimize(keld::rack_process(slot, {x, x}, p, 120.0f, 0.0, 0.0f));
        keld::rack_slot_follow(slot, kind, true);  // asks
        keld::rack_slot_serve(slot);               // the main thread builds
        const auto start = std::chrono::steady_clock::now();
        keld::rack_slot_follow(slot, kind, true);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (slot.kind != kind) state.SkipWithError("the slot did not take its buffers");
        keld::rack_slot_serve(slot);  // frees the flanger's
        benchmark::DoNotOptimize(slot.ring_l.buffer.data());
    }
}
BENCHMARK(BM_RackKindChange)
    ->UseManualTime()
    ->Iterations(300)
    ->Arg(2)
    ->Arg(1)
    ->Arg(7)
    ->Arg(14)
    ->Arg(31)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond);

// The main thread's share of a change of effect: building `kind`'s buffers, zeroed.
void BM_RackBuffersBuild(benchmark::State& state) {
    const auto kind = static_cast<std::uint64_t>(state.range(0));
    for (auto _ : state) {
        keld::RackBuffers b = keld::rack_buffers_new(RATE, kind);
        benchmark::DoNotOptimize(b.work[0].data());
        benchmark::DoNotOptimize(b.ring_l.buffer.data());
    }
}
BENCHMARK(BM_RackBuffersBuild)->Arg(1)->Arg(14)->Arg(31)->Unit(benchmark::kMicrosecond);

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

double buffers_bytes(float rate, std::uint64_t kind) {
    keld::RackSlotState s = keld::rack_slot_new(rate, kind);
    return slot_bytes(s);
}

void BM_EngineMemory(benchmark::State& state) {
    const auto rate = static_cast<float>(state.range(0));
    const bool full = state.range(1) == 1;
    std::uint64_t largest = 1;
    for (std::uint64_t kind = 2; kind <= keld::RACK_KINDS; ++kind)
        if (buffers_bytes(rate, kind) > buffers_bytes(rate, largest)) largest = kind;
    double engine = 0.0, rack = 0.0;
    for (auto _ : state) {
        const double before = allocated_bytes();
        auto e = std::make_unique<keld::ChainEngine>(keld::chain_engine_new(rate, 0, 0));
        if (full) {
            std::array<keld::SlotSettings, keld::RACK_SLOTS> slots{};
            for (auto& slot : slots) slot.kind = largest;
            keld::rack_prepare(e->rack, slots);
        }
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
    state.counters["largest_kind"] = static_cast<double>(largest);
}
BENCHMARK(BM_EngineMemory)
    ->ArgsProduct({{48000, 192000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
