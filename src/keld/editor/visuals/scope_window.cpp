#include "keld/editor/visuals/scope_window.h"

#include <algorithm>
#include <cmath>

namespace keld {

namespace {

// Where the window starts: half the ring back from the write position, so a window plus the
// trigger search never reaches the samples being written.
constexpr std::uint64_t START_BACK = 2048;

float at(std::span<const std::atomic<float>> ring, std::uint64_t pos) noexcept {
    return ring[pos % ring.size()].load(std::memory_order_relaxed);
}

}  // namespace

std::size_t scope_trigger(std::span<const std::atomic<float>> ring, std::uint64_t write) noexcept {
    if (ring.empty()) return 0;
    for (std::size_t s = 1; s < SCOPE_WINDOW; ++s)
        if (at(ring, write + START_BACK - 1 + s) <= 0.0f && at(ring, write + START_BACK + s) > 0.0f) return s;
    return 0;
}

void scope_window(std::span<const std::atomic<float>> before, std::span<const std::atomic<float>> after,
                  std::uint64_t write, ScopeWindow& out) noexcept {
    out.peak = SCOPE_PEAK_FLOOR;
    if (before.empty() || after.size() != before.size()) {
        out.before.fill(0.0f);
        out.after.fill(0.0f);
        return;
    }
    const std::uint64_t first = write + START_BACK + scope_trigger(before, write);
    for (std::size_t i = 0; i < SCOPE_WINDOW; ++i) {
        out.before[i] = at(before, first + i);
        out.after[i] = at(after, first + i);
        // A NaN sample leaves the peak alone (max keeps its first argument).
        out.peak = std::max(out.peak, std::fabs(out.before[i]));
        out.peak = std::max(out.peak, std::fabs(out.after[i]));
    }
}

}  // namespace keld
