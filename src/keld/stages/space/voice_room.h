#pragma once
// A voice standing on the virtual stage: its motion over time, the direct sound (direction,
// distance, air) and up to twelve early reflections off the stage walls, floor and ceiling, and
// the per-voice unit that renders them.

#include <array>
#include <cstdint>

#include "keld/dsp/biquad.h"
#include "keld/dsp/delay_ring.h"
#include "keld/dsp/stereo_sample.h"
#include "keld/stages/space/voice_panner.h"
#include "keld/stages/space/voice_placement.h"

namespace keld {

inline constexpr std::size_t MAX_REFLECTIONS = 12;

// Motion patterns of "hmotion" and "dmotion".
enum VoiceMotion : std::uint64_t {
    MOTION_STILL = 0,
    MOTION_ORBIT = 1,
    MOTION_ORBIT_BACK = 2,
    MOTION_SWEEP = 3,
    MOTION_FRONT_BACK = 4,
    MOTION_RISE_FALL = 5,
    MOTION_FIGURE_8 = 6,
    MOTION_SPIRAL = 7,
    MOTION_DRIFT = 8,
};

// Cycle length in beats by motion rate index; indices past the table use the last.
inline constexpr std::array<double, 7> MOTION_CYCLE_BEATS{2, 4, 8, 16, 32, 64, 1};

struct Reflection {
    float delay_s = 0.0f;
    float gain = 0.0f;
    float pan = 0.0f;  // -1 .. 1
};

struct PlacementRecord {
    std::array<Reflection, MAX_REFLECTIONS> reflections{};
    std::size_t count = 0;
    float lateral = 0.0f;     // cos(elevation) x sin(azimuth)
    float front_back = 0.0f;  // cos(azimuth)
    float elevation = 0.0f;   // -1 .. 1
    float direct_gain = 0.0f;
    float air_hz = 0.0f;
    float distance_m = 0.0f;
};

struct ReflectionTap {
    float delay = 1.0f;  // samples
    float gain = 0.0f, left = 0.0f, right = 0.0f;
};

struct VoicePlacement {
    // The inputs the record was computed from; a NaN size until the first update.
    std::uint64_t shape = 0;
    float size = 0.0f, x = 0.0f, y = 0.0f, z = 0.0f;
    PlacementRecord record;
    float air_coef = 0.0f;
    float air = 0.0f;  // the air low-pass's state
    Biquad elevation;  // 7 kHz shelf
    std::array<ReflectionTap, MAX_REFLECTIONS> taps{};
    std::size_t tap_count = 0;
    float rate = 0.0f;
    float energy = 1.0f;  // direct gain^2 plus the taps' gains^2
    DelayRing ring;       // 0.4 s of the voice for its reflections
    float smoothing = 0.0f;
    StereoSample reflected{};  // the smoothed reflection pair
};

// The voice's position moved by a motion pattern at `beats` (n of m voices; m of 0 counts as 1).
// Pattern 0 or a size of 0 or less leaves it. [thread-safe]
StagePosition voice_motion(std::uint64_t pattern, double beats, std::uint64_t rate_index, float size,
                           std::uint64_t index, std::uint64_t count, float x, float y, float z) noexcept;

// Direct sound and reflections of a voice at (x, y, z) on a stage of this shape and size in
// metres. Off and open space have no reflections. [thread-safe]
PlacementRecord placement_compute(std::uint64_t shape, float size_m, float x, float y, float z) noexcept;

// A placement unit for `rate`, before its first update. Allocates. [main-thread]
VoicePlacement placement_new(float rate);

// Silence in place; the next update computes again. [audio-thread]
void placement_reset(VoicePlacement& p) noexcept;

// Recomputes the record, filters and taps when any input differs from the last. [audio-thread]
void voice_placement_update(VoicePlacement& p, std::uint64_t shape, float size_m, float x, float y,
                            float z) noexcept;

// One sample of the placed voice: the direct sound through `panner`, plus the reflections. The
// caller scales the sum of its placed voices by clamp(sqrt(n / total energy), 0.5, 6). [audio-thread]
StereoSample placement_tick(VoicePlacement& p, VoicePanner& panner, float v, bool three_d) noexcept;

}  // namespace keld
