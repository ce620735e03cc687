#pragma once
// Test signals and the defaults of the tone, FX and imager settings, shared by their tests.

#include <cmath>
#include <cstdint>
#include <vector>

#include "keld/records/settings.h"
#include "support/test_constants.h"

namespace keld::test_signals {

using test::RATE;

// Deterministic uniform noise in [-amp, amp].
struct Noise {
    std::uint32_t x = 1;
    float next(float amp = 1.0f) noexcept {
        x = x * 1664525u + 1013904223u;
        return amp * (static_cast<float>(x >> 8) / static_cast<float>(1 << 23) - 1.0f);
    }
    float uniform(float lo, float hi) noexcept { return lo + (hi - lo) * (next() * 0.5f + 0.5f); }
};

inline float sine(float hz, std::size_t i, float amp = 1.0f) noexcept {
    return amp * std::sin(6.2831855f * hz * static_cast<float>(i) / RATE);
}

// The parameters' defaults for the three sections, each section on.
inline Settings defaults() {
    Settings s{};
    s.tone_on = true;
    s.sat_kind = 0;
    s.sat_kind2 = 5;
    s.sat_blend = 0.5f;
    s.exc_freq = 4000.0f;
    s.tone_mix = 1.0f;
    s.fx_on = true;
    s.dist_drive = 0.4f;
    s.dist_type = 0;
    s.dist_type2 = 11;
    s.dist_tone = 7000.0f;
    s.chorus_rate = 0.8f;
    s.chorus_depth = 0.5f;
    s.ens_rate = 0.6f;
    s.ens_depth = 0.6f;
    s.phaser_rate = 0.3f;
    s.fx_mix = 1.0f;
    s.oversample = true;
    s.img_on = true;
    s.low_width = s.mid_width = s.high_width = 1.0f;
    s.low_x = 250.0f;
    s.high_x = 4000.0f;
    s.autopan_rate = 0.25f;
    s.img_mix = 1.0f;
    return s;
}

}  // namespace keld::test_signals
