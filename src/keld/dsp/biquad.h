#pragma once
// Biquad and one-pole filters: coefficient designers (RBJ audio-EQ formulas) and the per-sample
// steps every stage uses. All arithmetic is f32. Designers are pure and need 0.45 x rate >= 10 Hz.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "keld/records/stage_settings.h"

namespace keld {

// Coefficients already divided by a0.
struct BiquadCoeffs {
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    bool operator==(const BiquadCoeffs&) const = default;
};

inline constexpr BiquadCoeffs PASS_THROUGH_COEFFS{.b0 = 1.0f};

// Transposed direct form II. A zeroed Biquad outputs silence.
struct Biquad {
    BiquadCoeffs c;
    float s1 = 0.0f, s2 = 0.0f;
};

// One sample. [audio-thread]
inline float biquad_process(Biquad& f, float x) noexcept {
    const float y = f.c.b0 * x + f.s1;
    f.s1 = f.c.b1 * x - f.c.a1 * y + f.s2;
    f.s2 = f.c.b2 * x - f.c.a2 * y;
    return y;
}

// `filters` in series over `x` in place: bit for bit what biquad_process gives filter after filter
// and sample after sample. [audio-thread]
void biquad_cascade_run(std::span<Biquad> filters, std::span<float> x) noexcept;

// Low-pass y = a*y + (1 - a)*x; a = 0 means no smoothing.
struct OnePole {
    float a = 0.0f;
    float y = 0.0f;
};

// One sample of the low-pass. [audio-thread]
inline float one_pole_process(OnePole& f, float x) noexcept {
    f.y = f.a * f.y + (1.0f - f.a) * x;
    return f.y;
}

// exp(-2 pi f / rate) with f clamped to [min_hz, 0.49 x rate]. [thread-safe]
float one_pole_coeff(float rate, float freq, float min_hz = 0.0f) noexcept;

// The EQ band's filter; kinds above BAND_HIGH_CUT design a notch. Also used by the editor. [thread-safe]
BiquadCoeffs design_biquad(float rate, const Band& band) noexcept;

// Slope-1 shelves. [thread-safe]
BiquadCoeffs low_shelf_coeffs(float rate, float freq, float gain_db) noexcept;
BiquadCoeffs high_shelf_coeffs(float rate, float freq, float gain_db) noexcept;

// Q of each section of a Butterworth cascade: slope 1, 2, 3 give 12, 24, 48 dB per octave.
struct ButterworthQs {
    std::array<float, 4> q{};
    std::size_t count = 0;
    std::span<const float> values() const& noexcept { return {q.data(), count}; }
    std::span<const float> values() const&& = delete;  // would point into a temporary
};

// Empty for any slope outside 1 .. 3; the last Q is raised by 1 + 4 x clamp(resonance, 0, 1). [thread-safe]
ButterworthQs butterworth_qs(std::uint64_t slope, float resonance) noexcept;

}  // namespace keld
