#pragma once
// The MIC MODELER's response plot without drawing: the plot frequencies, the change the mic model
// applies at them (your mic out, the target in, scaled by MORPH, proximity for DISTANCE) and the
// cache that rebuilds it only when a setting moved by a step that shows. No Dear ImGui here.

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "keld/records/mic_models.h"

namespace keld {

inline constexpr int MIC_PLOT_LAST_POINT = 120;  // points 0..120, 40 per decade

// 20 x 10^(3i / 120) Hz for every i of first..last. Allocates. [thread-safe]
std::vector<float> mic_plot_grid(int first, int last);

// The six choice values, then trunc(10 x MORPH %) + 100000 x trunc(10 x DISTANCE cm).
using MicCurveKey = std::array<std::uint64_t, 7>;
MicCurveKey mic_curve_key(const MicChoice& from, const MicChoice& to, float amount_pct,
                          float distance_cm) noexcept;

struct MicCurveCache {
    MicCurveKey key{std::numeric_limits<std::uint64_t>::max()};  // no key a setting gives
    std::vector<float> db;                                       // at mic_plot_grid(0, 120)
};

// The modeler's response (dB) at each frequency, as a fresh 48 kHz model of these settings
// applies it. Allocates. [editor-thread]
std::vector<float> mic_curve_values(const MicChoice& from, const MicChoice& to, float amount_pct,
                                    float distance_cm, const std::vector<float>& freqs);

// Rebuilds the cache's curve when the key moved; true when it did. [editor-thread]
bool mic_curve_update(MicCurveCache& cache, const MicChoice& from, const MicChoice& to, float amount_pct,
                      float distance_cm);

}  // namespace keld
