#pragma once
// What the before/after scope shows of the visual tap rings: 1024 samples of both rings that
// start at a rising zero crossing of the before-ring (so a steady tone stands still) and end
// before the write position, and the common peak they are scaled to. No Dear ImGui here.
// [editor-thread]; the audio thread writes the rings meanwhile, and a window may mix samples of
// neighbouring blocks.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace keld {

inline constexpr std::size_t SCOPE_WINDOW = 1024;
// The scale never grows beyond 1 / this, so silence lies on the centre line.
inline constexpr float SCOPE_PEAK_FLOOR = 0.05f;

// The first s in 1..1023 where the before-ring's samples at w + 2047 + s and w + 2048 + s (modulo
// the ring's length) go from 0 or below to above 0; 0 when there is none. `ring` is 4096 long.
[[nodiscard]] std::size_t scope_trigger(std::span<const std::atomic<float>> ring,
                                        std::uint64_t write) noexcept;

struct ScopeWindow {
    std::array<float, SCOPE_WINDOW> before{}, after{};
    float peak = SCOPE_PEAK_FLOOR;  // the largest magnitude of both, at least SCOPE_PEAK_FLOOR
};

// Both rings from w + 2048 + the trigger on (4096-sample rings); zeros for rings that are empty
// or of different lengths.
void scope_window(std::span<const std::atomic<float>> before, std::span<const std::atomic<float>> after,
                  std::uint64_t write, ScopeWindow& out) noexcept;

}  // namespace keld
