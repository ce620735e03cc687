#pragma once
// The imager: three-band width of the side signal, a decorrelated copy of the mid written into the
// side of widened bands, a spread of a second decorrelated copy, a Haas delay of the right channel,
// an auto-pan of the sum signal and a dry/wet mix. It measures the output's correlation and the
// width of each band. Main engine only; it adds no latency. All arithmetic is f32.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "keld/dsp/biquad.h"
#include "keld/dsp/delay_ring.h"
#include "keld/dsp/stereo_sample.h"
#include "keld/records/settings.h"

namespace keld {

inline constexpr std::size_t DECORRELATOR_LINES = 4;

// Four Schroeder all-passes of gain 0.55 in series, each delaying by its buffer's length.
struct Decorrelator {
    std::array<std::vector<float>, DECORRELATOR_LINES> lines;
    std::array<std::size_t, DECORRELATOR_LINES> pos{};
};

// Lines of max(1, trunc(t x 0.001 x stretch x rate)) samples for t = 3.1, 4.7, 6.3, 8.9 ms. Allocates.
// [main-thread]
Decorrelator decorrelator_new(float rate, float stretch);

// One sample through the four lines. [audio-thread]
float decorrelator_tick(Decorrelator& d, float x) noexcept;

// Crossover one-poles, by index.
enum ImagerCrossover : std::size_t {
    SIDE_LOW,
    SIDE_HIGH,
    WIDEN_LOW,
    WIDEN_HIGH,
    MID_LOW,
    MID_HIGH,
    CROSSOVERS
};

// Per-block constants, from `imager_prepare`.
struct ImagerBlock {
    bool active = false;  // on and not comparing
    std::array<float, 3> width{};
    std::array<float, 3> excess{};  // max(width - 1, 0)
    bool widen = false;             // summed excess above 0.001
    float spread = 0.0f;
    bool haas = false;
    float haas_delay = 0.0f;  // samples, in the counting of delay_read_cubic
    float autopan_depth = 0.0f;
    float autopan_step = 0.0f;  // cycles per sample
    float mix = 0.0f;
    std::uint8_t solo = 0;
};

struct ImagerState {
    Decorrelator widen;  // 1.13 times longer lines than the spread's
    Decorrelator spread;
    DelayRing haas;
    std::array<OnePole, CROSSOVERS> crossovers;
    OnePole widen_hp;   // 150 Hz
    OnePole spread_hp;  // 220 Hz
    // Side and mid energies of the low, mid and high band.
    std::array<float, 3> side_energy{}, mid_energy{};
    float autopan_phase = 0.0f;  // cycles
    float rate = 0.0f;
    float cross = 0.0f, power_l = 0.0f, power_r = 0.0f;
    float low_x = 0.0f, high_x = 0.0f;  // the crossovers' corners
    bool designed = false;
    ImagerBlock block;
};

// What the editor's meters show: the output's correlation and the band widths (low, mid, high:
// 0 mono .. 1 side only) after the last active sample, the correlation 1.0 while the imager is off.
struct ImagerMeters {
    float correlation = 1.0f;
    std::array<float, 3> band_widths{};
};

// Needs 0.49 x rate >= 1. Allocates. [main-thread]
ImagerState imager_new(float rate);

// Silence in place; the crossovers are designed again at the next block. [audio-thread]
void imager_reset(ImagerState& im) noexcept;

// Per-block constants and the crossover design when `low_x` or `high_x` changed. [audio-thread]
void imager_prepare(ImagerState& im, const Settings& s) noexcept;

// One stereo sample while `block.active`. A non-finite result resets the state and gives silence.
// [audio-thread]
StereoSample imager_tick(ImagerState& im, StereoSample in) noexcept;

// imager_tick over a run of pairs in place, sample after sample. [audio-thread]
void imager_run(ImagerState& im, std::span<float> left, std::span<float> right) noexcept;

// The meters from the state's running energies: read once after a run of ticks rather than worked
// out at every sample. A soloed band leaves the correlation where it stood. [audio-thread]
ImagerMeters imager_meters(const ImagerState& im) noexcept;

}  // namespace keld
