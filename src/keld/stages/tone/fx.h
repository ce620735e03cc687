#pragma once
// FX: a distortion blending two of eleven curve kinds (with its own tone filter and DC blocker,
// run through the oversampling path of `os_fx`), a lo-fi crusher, a two-voice chorus, a three-voice
// ensemble and a two-channel six-stage phaser, then the section blend `fx_mix`. Distortion and
// lo-fi work on the mid; chorus, ensemble and phaser make it stereo. The side of a stereo input is
// delayed by `fx_latency` and added back by the dispatch.

#include <array>
#include <cstdint>
#include <span>

#include "keld/dsp/biquad.h"
#include "keld/dsp/delay_ring.h"
#include "keld/dsp/oversampling.h"
#include "keld/dsp/stereo_sample.h"
#include "keld/records/settings.h"
#include "keld/stages/tone/activity.h"
#include "keld/stages/tone/os_path.h"

namespace keld {

// Distortion kinds of `dist_type` and `dist_type2`; anything above 10 means no curve ("Off" is 11).
inline constexpr std::uint64_t DIST_KIND_COUNT = 11;
inline constexpr std::uint64_t DIST_KIND_CRUSH = 4;
inline constexpr std::uint64_t DIST_KIND_AMP_CAB = 9;

// The distortion's filters and memories at one rate (the base rate, 2x or 4x).
struct FxCurve {
    float rate = 0.0f;
    OnePole input_lp;  // 120 Hz: the curve sees what lies above it
    OnePole dc;        // 10 Hz
    Biquad tone_lp;
    float tone = 0.0f;  // the corner tone_lp was designed for
    bool tone_designed = false;
    float crush_count = 0.0f;
    float crush_held = 0.0f;
    Biquad amp_in;
    std::array<Biquad, 4> cabinet;
};

// Filters designed for `rate`, memories zero. [any thread]
FxCurve fx_curve_new(float rate) noexcept;

// One curve kind on v; Crush and Amp / Cab advance the state's hold and filters. [audio-thread]
float fx_curve(FxCurve& c, float v, std::uint64_t kind, float drive) noexcept;

// The distortion of one sample: kind A and B blended by `blend` (the share of B), through the tone
// low-pass and DC blocker, mixed with x by `mix`. [audio-thread]
float fx_saturation_curve(FxCurve& c, float x, std::uint64_t kind_a, std::uint64_t kind_b, float blend,
                          float drive, float tone, float mix) noexcept;

// Oversamplers of the FX section, by index into the span it is given.
inline constexpr std::size_t FX_OS_OUTER = 0;
inline constexpr std::size_t FX_OS_INNER = 1;
inline constexpr std::size_t FX_OVERSAMPLERS = 2;

// Per-block constants, from `fx_prepare`.
struct FxBlock {
    bool on = false;
    bool work = false;  // the settings give the section something to do
    float dist_mix = 0.0f, dist_drive = 0.0f, dist_blend = 0.0f, dist_tone = 0.0f;
    std::uint64_t dist_type = 0, dist_type2 = 0;
    float lofi = 0.0f;
    float lofi_q = 1.0f;  // quantisation steps per unit
    float chorus_mix = 0.0f, chorus_step = 0.0f, chorus_depth = 0.0f;
    float ens_mix = 0.0f, ens_step = 0.0f, ens_depth = 0.0f;
    float phaser_mix = 0.0f, phaser_step = 0.0f;
    float fx_mix = 0.0f;
    OsPath path = OsPath::base;
    std::uint64_t latency = 0;
};

inline constexpr std::size_t PHASER_STAGES = 6;
inline constexpr std::size_t ENSEMBLE_VOICES = 3;

struct Fx {
    float rate = 0.0f;
    std::uint64_t oversampling_latency = 0;  // the engine's: 16, or 0 in the zero-latency modes
    Activity activity;
    std::array<FxCurve, 3> curves;  // at the base rate, 2x and 4x
    DelayRing dry, side;
    std::array<Biquad, 2> lofi_band;  // fixed designs: the crusher works on a narrowed band
    float lofi_count = 0.0f;
    float lofi_held = 0.0f;
    DelayRing chorus;
    float chorus_phase = 0.0f;  // cycles
    DelayRing ensemble;
    std::array<float, ENSEMBLE_VOICES> ens_slow{};  // cycles
    float ens_fast = 0.0f;
    float phaser_phase = 0.0f;
    std::array<std::array<float, PHASER_STAGES>, 2> phaser_z{};
    std::array<float, 2> phaser_fb{};
    FxBlock block;
};

// Silent section for this rate and the engine's oversampling latency. Allocates. [main-thread]
Fx fx_new(float rate, std::uint64_t oversampling_latency);

// Silence in place. [audio-thread]
void fx_reset(Fx& fx) noexcept;

// Per-block constants. [audio-thread]
void fx_prepare(Fx& fx, const Settings& s) noexcept;

// Latency of the section this block, in samples. [audio-thread]
inline std::uint64_t fx_latency(const Fx& fx) noexcept {
    return fx.block.latency;
}

// One mono sample to a stereo pair; `os` holds FX_OVERSAMPLERS oversamplers. A non-finite result
// resets the section and gives silence. [audio-thread]
StereoSample fx_tick(Fx& fx, std::span<Oversampler, FX_OVERSAMPLERS> os, float x) noexcept;

// Whether the section rests: nothing to do this block and its wet part faded out. A resting tick
// is `fx_dry_step` alone, and the section stays at rest for the block. [audio-thread]
inline bool fx_resting(const Fx& fx) noexcept {
    return !fx.block.work && !fx.activity.running;
}

// x into the dry ring; returns the dry sample, `fx_latency` samples back. [audio-thread]
inline float fx_dry_step(Fx& fx, float x) noexcept {
    delay_ring_push(fx.dry, x);
    return fx.block.latency == 0 ? x : delay_ring_at(fx.dry, fx.block.latency + 1);
}

// The dry sample of the last tick: its input, `fx_latency` samples back. [audio-thread]
inline float fx_dry(const Fx& fx) noexcept {
    return delay_ring_at(fx.dry, fx.block.latency + 1);
}

// The side of a stereo input, delayed by the section's latency. [audio-thread]
inline float fx_side(Fx& fx, float side) noexcept {
    delay_ring_push(fx.side, side);
    return fx.block.latency == 0 ? side : delay_ring_at(fx.side, fx.block.latency + 1);
}

}  // namespace keld
