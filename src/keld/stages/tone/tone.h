#pragma once
// TONE: saturation blending two of twelve curve kinds, an exciter on the top end, a sweetening
// EQ (warmth shelf, presence bell, air shelf), a tilt around 1 kHz and a dry/wet blend. A mono
// section: the dispatch hands it the mid and adds the side back, delayed by `tone_latency`. The
// non-linear parts run through the oversampling path of `os_tone`; the dry path is delayed to match.

#include <cstdint>
#include <span>

#include "keld/dsp/biquad.h"
#include "keld/dsp/delay_ring.h"
#include "keld/dsp/oversampling.h"
#include "keld/records/settings.h"
#include "keld/stages/tone/activity.h"
#include "keld/stages/tone/os_path.h"

namespace keld {

// Curve kinds of `sat_kind` and `sat_kind2`; 5 and anything above 11 blend as "no curve".
inline constexpr std::uint64_t SAT_KIND_COUNT = 12;
inline constexpr std::uint64_t SAT_KIND_OFF = 5;

// One curve, blended with the input by min(drive, 1). Kinds above 11 and drives at or below 0.001
// return x; kind 5 shapes like kind 0 (only the blend treats it as "Off"). [thread-safe]
float shape_saturation(float x, float drive, std::uint64_t kind) noexcept;

// shape_saturation with what depends only on the drive and kind worked out once, for a run.
struct SaturationCurve {
    std::uint64_t kind = SAT_KIND_COUNT;  // SAT_KIND_COUNT: returns x
    float c = 1.0f;                       // input gain
    float keep = 1.0f;                    // share of x left
    float gain = 0.0f;                    // the shaped share's weight times its make-up
    float tube = 1.0f;                    // the tube curve's make-up
    float bias = 0.0f, bias_rest = 0.0f;  // the warm curve's offset and its tanh (kinds 0 and 5)
};

// [thread-safe]
SaturationCurve saturation_curve(float drive, std::uint64_t kind) noexcept;

// shape_saturation(x, drive, kind) for the curve's drive and kind, bit for bit. [thread-safe]
float saturate(const SaturationCurve& curve, float x) noexcept;

// What the saturation blend needs of the settings.
struct ToneShaper {
    bool on = false;  // `tone_on`: otherwise the blend passes its input
    float drive = 0.0f;
    std::uint64_t kind_a = 0, kind_b = SAT_KIND_OFF;
    float blend = 0.0f;  // share of A
};

// The two-kind blend of one sample. [thread-safe]
float tone_blend(const ToneShaper& shaper, float u) noexcept;

// The blend's choices made once for a run: `one` alone, or `share` x one + (1 - share) x other.
struct ToneCurves {
    SaturationCurve one, other;
    float share = 1.0f;
    bool mix = false;
};

// [thread-safe]
ToneCurves tone_curves(const ToneShaper& shaper) noexcept;

// tone_blend(shaper, u) for the curves' shaper, bit for bit. [thread-safe]
float tone_blend(const ToneCurves& curves, float u) noexcept;

// tone_blend(curves, u) of each sample of y in place, bit for bit, eight samples side by side.
// [thread-safe]
void tone_blend_run(const ToneCurves& curves, std::span<float> y) noexcept;

// Oversamplers of the tone section, by index into the span it is given.
inline constexpr std::size_t TONE_OS_SAT = 0;
inline constexpr std::size_t TONE_OS_SAT_INNER = 1;
inline constexpr std::size_t TONE_OS_EXCITER = 2;
inline constexpr std::size_t TONE_OS_EXCITER_INNER = 3;
inline constexpr std::size_t TONE_OVERSAMPLERS = 4;

// Per-block constants, from `tone_prepare`.
struct ToneBlock {
    ToneShaper shaper;
    bool work = false;  // the settings give the section something to do
    bool exciter_on = false;
    float exciter = 0.0f;
    float mix = 0.0f;
    bool tilt_on = false;
    OsPath path = OsPath::base;
    std::uint64_t latency = 0;
};

// The sweetening EQ and the tilt, in the order they run.
struct ToneEq {
    Biquad warmth, presence, air, tilt_low, tilt_high;
};

struct Tone {
    float rate = 0.0f;
    std::uint64_t oversampling_latency = 0;  // the engine's: 16, or 0 in the zero-latency modes
    Activity activity;
    OnePole exciter_lp;
    float exciter_freq = 0.0f;  // the corner exciter_lp was set for
    DelayRing dry;              // section input, read `latency` samples back
    DelayRing side;             // side of a stereo input, delayed alike
    OnePole dc;                 // 10 Hz: what the saturation adds loses its DC
    ToneEq eq;
    float low_db = 0.0f, presence_db = 0.0f, air_db = 0.0f, tilt = 0.0f;  // designed for
    bool designed = false;
    ToneBlock block;
};

// Silent section for this rate and the engine's oversampling latency. Allocates. [main-thread]
Tone tone_new(float rate, std::uint64_t oversampling_latency);

// Silence in place; designs are redone at the next block. [audio-thread]
void tone_reset(Tone& t) noexcept;

// Per-block constants and the designs whose settings changed. [audio-thread]
void tone_prepare(Tone& t, const Settings& s) noexcept;

// Latency of the section this block, in samples. [audio-thread]
inline std::uint64_t tone_latency(const Tone& t) noexcept {
    return t.block.latency;
}

// Whether the section only delays its input by its latency for the rest of the block: switched off
// and at rest (a tick then pushes the dry and side rings and gives the delayed dry, or starts the
// section clean where that is not finite). [audio-thread]
inline bool tone_passes(const Tone& t) noexcept {
    return !t.block.shaper.on && !t.block.work && !t.activity.running;
}

// One mono sample; `os` holds TONE_OVERSAMPLERS oversamplers. A non-finite result resets the
// section and gives silence. [audio-thread]
float tone_tick(Tone& t, std::span<Oversampler, TONE_OVERSAMPLERS> os, float x) noexcept;

// The dry sample of the last tick: its input, `tone_latency` samples back. [audio-thread]
inline float tone_dry(const Tone& t) noexcept {
    return delay_ring_at(t.dry, t.block.latency + 1);
}

// The side of a stereo input, delayed by the section's latency. [audio-thread]
inline float tone_side(Tone& t, float side) noexcept {
    delay_ring_push(t.side, side);
    return t.block.latency == 0 ? side : delay_ring_at(t.side, t.block.latency + 1);
}

// tone_side and tone_tick, sample after sample, over a run in place: `mid` becomes the output,
// `side` the delayed side, and dry[k] gets tone_dry after sample k. [audio-thread]
void tone_run(Tone& t, std::span<Oversampler, TONE_OVERSAMPLERS> os, std::span<float> mid,
              std::span<float> side, std::span<float> dry) noexcept;

}  // namespace keld
