#pragma once
// Frames of the engine's history: 54 values every 4 ms (250 frames per second), for the editor's
// views. The chain loop fills record A (input, sections, post step) and stages it once per frame;
// the output pass fills record B (rider, limiter, output, loudness, five output bands) and
// publishes one frame per frame length into the history, taking B's own values from B and the
// rest from the staged A. The editor reads the history without locks.
//
// Frame values are peaks unless listed as "last" (kept across frames) or as value 3, the
// cleanup gate's lowest gain, which starts every frame at 1.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "keld/engine/loudness_meter.h"
#include "keld/stages/tuner/pitch_history.h"

namespace keld {

struct TakeRecorder;

inline constexpr std::size_t FRAME_VALUES = HISTORY_FRAME_VALUES;
inline constexpr std::size_t FRAME_STAGING = 64;
inline constexpr float FRAMES_PER_SECOND = 250.0f;

using Frame = std::array<float, FRAME_VALUES>;

// Positions in a frame that the input and output stages write; the stages write their own, the
// post step the section outputs (section_peak_index).
namespace frame_at {
inline constexpr std::size_t INPUT = 0;  // input mono after microphone model and restoration
inline constexpr std::size_t CLEANUP_IN = 1;
inline constexpr std::size_t CLEANUP_OUT = 2;
inline constexpr std::size_t GATE_GAIN = 3;     // lowest, linear
inline constexpr std::size_t BREATH_DB = 4;     // breath reduction
inline constexpr std::size_t CLICK_CHANGE = 5;  // |after - before| of the click remover
inline constexpr std::size_t DYNAMICS_IN = 6;
inline constexpr std::size_t COMP1_GR = 7;  // dB, and the following: compressor 2,
inline constexpr std::size_t COMP2_GR = 8;  // the de-esser, the three multiband bands
inline constexpr std::size_t DEESS_GR = 9;
inline constexpr std::size_t MULTIBAND_GR = 10;  // three values, magnitudes
inline constexpr std::size_t DYNAMICS_OUT = 13;
inline constexpr std::size_t TONE_IN = 20;
inline constexpr std::size_t TONE_OUT = 21;
inline constexpr std::size_t FX_OUT = 22;       // larger channel
inline constexpr std::size_t DOUBLER_WET = 23;  // the space sections' wet outputs
inline constexpr std::size_t DELAY_WET = 24;
inline constexpr std::size_t REVERB_WET = 25;
inline constexpr std::size_t SPACE_DUCK_DB = 26;  // deepest space ducking, dB
inline constexpr std::size_t RIDER_DB = 27;
inline constexpr std::size_t LIMITER_GR = 28;
inline constexpr std::size_t OUTPUT = 29;  // final output, larger channel
inline constexpr std::size_t SIDECHAIN = 30;
inline constexpr std::size_t SHORT_TERM = 31;
inline constexpr std::size_t LEVELER_DB = 33;    // last
inline constexpr std::size_t OUTPUT_BANDS = 34;  // five values: 20-100, -400, -2500, -8000, -20000 Hz
}  // namespace frame_at

inline constexpr std::size_t OUTPUT_BAND_COUNT = 5;

// Samples per frame: trunc(rate / 250), at least 1. [thread-safe]
std::uint64_t frame_length(float rate) noexcept;

// Record A after staging: peaks to 0, value 3 to 1, the "last" values kept. [thread-safe]
void frame_restart_a(Frame& a) noexcept;
// Record B after publication: everything to 0 but the "last" values. [thread-safe]
void frame_restart_b(Frame& b) noexcept;

// The five-band split of the output mono: cascaded one-pole pairs at 100, 400, 2500 and 8000 Hz.
struct OutputBands {
    std::array<float, OUTPUT_BAND_COUNT - 1> coef{};
    std::array<std::array<float, 2>, OUTPUT_BAND_COUNT - 1> state{};
};

struct FrameRecorder {
    std::uint64_t length = 1;  // samples per frame
    Frame b{};                 // the output pass's record
    std::array<Frame, FRAME_STAGING> staging{};
    std::uint64_t staged = 0, taken = 0;  // write and read counts of the staging ring
    std::uint64_t stage_count = 0;        // samples since the last staging
    std::uint64_t publish_count = 0;      // samples since the last publication
    OutputBands bands{};
};

// For `rate`, empty. [any thread]
FrameRecorder frame_recorder_new(float rate) noexcept;

// Empty again, the rate's coefficients kept. [audio-thread]
void frame_recorder_reset(FrameRecorder& f) noexcept;

// One sample of the chain loop's last segment: at each frame length A is staged and restarted.
// [audio-thread]
void frame_stage_tick(FrameRecorder& f, Frame& a) noexcept;

// frame_stage_tick `count` times, the ticks that stage nothing counted at once. [audio-thread]
void frame_stage_run(FrameRecorder& f, Frame& a, std::uint64_t count) noexcept;

// One output sample: raises the five band peaks of B from the output mono; the plain form of
// frame_bands_run. [audio-thread]
void frame_bands_tick(FrameRecorder& f, float x) noexcept;

// frame_bands_tick over a run of output samples, the same values to the bit (a NaN as some NaN),
// with the loudness meter fed the run's output pairs in the same loop, as loudness_feed takes them
// one at a time: the bands and the weighting each wait on their own filters, so that side by side
// their chains overlap. `left` and `right` are as long as `mono`, and the run at most the meter's
// room. [audio-thread]
void frame_bands_run(FrameRecorder& f, LoudnessFeed& loudness, std::span<const float> mono,
                     std::span<const float> left, std::span<const float> right) noexcept;

// Samples left until the next publication, the one that publishes included. [audio-thread]
std::uint64_t frame_publish_left(const FrameRecorder& f) noexcept;

// `count` output samples of the main engine, 1 <= count <= frame_publish_left: when the last one
// completes a frame, the next staged frame (or A when none waits) is published with B's values
// and `short_term` into `take`'s history. [audio-thread]
void frame_publish_run(FrameRecorder& f, const Frame& a, TakeRecorder& take, bool rider_on,
                       std::uint64_t count, float short_term) noexcept;

// Block end of a section copy: every staged frame into its history, in order. [audio-thread]
void frame_publish_staged(FrameRecorder& f, PitchHistory& history) noexcept;

// Value `index` of the frame written `age` frames before the newest; NaN when that frame was not
// written or the index is 54 or more. [thread-safe; tolerates a writer]
float history_value(const TakeRecorder& take, std::size_t index, std::uint64_t age) noexcept;
float history_value(const PitchHistory& history, std::size_t index, std::uint64_t age) noexcept;

}  // namespace keld
