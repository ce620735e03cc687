#pragma once
// Levels of a magnitude spectrum at given frequencies, a third of an octave each way: what the
// match EQ measures its captures with. No Dear ImGui here.

#include <span>

namespace keld {

// The floor of every spectrum read, the displays' too: a mean power below 1e-14 reads as that.
inline constexpr double BAND_POWER_FLOOR = 1e-14;
inline constexpr float BAND_LEVEL_FLOOR_DB = -140.0f;  // 10 log10 of BAND_POWER_FLOOR

// Per frequency f of `freqs` into `out` (as many as both hold): 10 log10 of the mean squared
// magnitude over the bins from max(floor(f / 1.26 / w), 1) to max(floor(f / 1.26 / w) + 1,
// min(floor(1.26 f / w), n - 1)), floored at 1e-14, with bin k at k x w Hz. Bin 0 is never read
// and nothing past bin n - 1: a band whose lowest bin is at or past the last, a non-finite
// frequency or bin width, or a spectrum of fewer than two bins reads the floor. No allocation.
// [thread-safe]
void band_level_db(std::span<const float> magnitudes, float bin_hz, std::span<const float> freqs,
                   std::span<float> out) noexcept;

}  // namespace keld
