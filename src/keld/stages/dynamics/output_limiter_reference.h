#pragma once
// The limiter given each pair's peak, a pair at a time through the gain law, with no resting
// stretches: the form the tests hold limiter_run_peaks to, bit for bit.

#include <span>

#include "keld/stages/dynamics/output_limiter.h"

namespace keld {

// What limiter_run_peaks does, pair by pair. [audio-thread]
void limiter_run_peaks_reference(Limiter& lim, const ClipSettings& cs, std::span<float> left,
                                 std::span<float> right, std::span<const float> peaks,
                                 std::span<float> gains) noexcept;

}  // namespace keld
