#pragma once
// The true-peak guard a sample at a time, as plainly as it reads: the form the tests hold
// true_peak_guard_run (which reads the points of a whole run at once) to, bit for bit.

#include <span>

#include "keld/stages/dynamics/true_peak_guard.h"

namespace keld {

// What true_peak_guard_run does, pair by pair. [audio-thread]
void true_peak_guard_run_reference(TruePeakGuard& g, const ClipSettings& cs, bool active,
                                   std::span<float> left, std::span<float> right, std::span<float> peaks,
                                   std::span<float> gains) noexcept;

}  // namespace keld
