#pragma once
// One whole publication of the live-analysis values, never a mix of two: the engine makes
// `analysis_writes` odd while it rewrites the values and even again after, and a reader that saw
// the count change (or odd) keeps its last whole copy. The writer never waits or allocates.

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "keld/stages/take/take_recorder.h"

namespace keld {

// Rewrites the values and then counts the publication in `analysis_updates` (release).
// [audio thread; the one writer]
inline void publish_analysis_values(TakeRecorder& take, std::span<const float> values,
                                    std::size_t skip = LIVE_ANALYSIS_VALUES) noexcept {
    take.analysis_writes.fetch_add(1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (std::size_t i = 0; i < values.size() && i < LIVE_ANALYSIS_VALUES; ++i)
        if (i != skip) take.analysis_values[i].store(values[i], std::memory_order_relaxed);
    take.analysis_writes.fetch_add(1, std::memory_order_release);
    take.analysis_updates.fetch_add(1, std::memory_order_release);
}

// Copies one whole publication into `out`; false, with `out` untouched, when a rewrite was under
// way. [any thread but the writer]
inline bool read_analysis_values(const TakeRecorder& take,
                                 std::array<float, LIVE_ANALYSIS_VALUES>& out) noexcept {
    const std::uint64_t before = take.analysis_writes.load(std::memory_order_acquire);
    if (before % 2 != 0) return false;
    std::array<float, LIVE_ANALYSIS_VALUES> copy;
    for (std::size_t i = 0; i < LIVE_ANALYSIS_VALUES; ++i)
        copy[i] = take.analysis_values[i].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (take.analysis_writes.load(std::memory_order_relaxed) != before) return false;
    out = copy;
    return true;
}

}  // namespace keld
