#pragma once
// The reverb unit shared by the reverb section, the harmony bus and the automatic throws: the late
// lines of reverb_late.h stretched by sixteen characters (early reflections, high cut, output
// gain), with a spring model, shimmer (octave-up feedback), reverse segments, a gated and a
// swelling character, and freeze.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "keld/dsp/biquad.h"
#include "keld/dsp/delay_ring.h"
#include "keld/dsp/pitch_shift.h"
#include "keld/dsp/stereo_sample.h"
#include "keld/stages/space/reverb_late.h"

namespace keld {

// One row of the character table.
struct ReverbCharacter {
    std::string_view name;
    float size = 1.0f;  // scales the comb lengths, and the all-pass lengths up to 1.2
    float fb_base = 0.0f, fb_slope = 0.0f;
    float damp = 0.0f;      // damping scale
    float pre_ms = 0.0f;    // extra pre-delay
    float high_cut = 0.0f;  // Hz, 0 = none
    float early = 0.0f, late = 0.0f, out = 0.0f;
};

inline constexpr std::size_t REVERB_KINDS = 16;
inline constexpr std::uint64_t REVERB_SPRING = 6;
inline constexpr std::uint64_t REVERB_GATED = 8;
inline constexpr std::uint64_t REVERB_BLOOM = 13;

// By `rev_kind`; the names are the reverb type's texts.
inline constexpr std::array<ReverbCharacter, REVERB_KINDS> REVERB_CHARACTERS{{
    {"Plate", 1.0f, 0.7f, 0.28f, 0.75f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f},
    {"Hall", 1.55f, 0.7f, 0.28f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f},
    {"Room", 0.55f, 0.7f, 0.28f, 1.0f, 0.0f, 0.0f, 0.25f, 1.0f, 1.0f},
    {"Chamber", 0.8f, 0.7f, 0.28f, 1.0f, 0.0f, 0.0f, 0.15f, 1.0f, 1.0f},
    {"Church", 2.1f, 0.8f, 0.19f, 1.35f, 35.0f, 7000.0f, 0.2f, 1.0f, 1.35f},
    {"Forest", 0.7f, 0.45f, 0.3f, 1.6f, 0.0f, 6000.0f, 1.0f, 0.35f, 2.6f},
    {"Spring", 0.6f, 0.5f, 0.2f, 1.0f, 0.0f, 4500.0f, 0.0f, 0.0f, 1.0f},
    {"Vintage Digital", 1.15f, 0.74f, 0.25f, 0.6f, 0.0f, 11000.0f, 0.0f, 1.0f, 1.05f},
    {"Gated 80s", 1.2f, 0.9f, 0.08f, 0.8f, 0.0f, 0.0f, 0.3f, 1.0f, 0.85f},
    {"Ambience", 0.32f, 0.42f, 0.3f, 1.2f, 0.0f, 12000.0f, 0.7f, 0.55f, 1.7f},
    {"Arena", 2.0f, 0.82f, 0.15f, 1.15f, 45.0f, 8500.0f, 0.35f, 1.0f, 1.2f},
    {"Tile Room", 0.45f, 0.72f, 0.2f, 0.25f, 0.0f, 0.0f, 0.75f, 0.9f, 1.2f},
    {"Cave", 1.85f, 0.8f, 0.17f, 1.55f, 20.0f, 4800.0f, 0.6f, 1.0f, 1.5f},
    {"Bloom", 1.6f, 0.8f, 0.18f, 0.9f, 10.0f, 10000.0f, 0.0f, 1.0f, 1.25f},
    {"Vocal Booth", 0.28f, 0.3f, 0.25f, 1.8f, 0.0f, 9000.0f, 0.85f, 0.3f, 2.0f},
    {"Dark Plate", 1.0f, 0.72f, 0.26f, 1.45f, 0.0f, 5500.0f, 0.0f, 1.0f, 1.15f},
}};

// Which characters take the early reflections and the high cut, bit n for character n.
inline constexpr std::uint32_t REVERB_EARLY_SET = 0x5f3c;
inline constexpr std::uint32_t REVERB_HIGH_CUT_SET = 0xf6f0;

// One spring loop: dispersion all-passes, a fixed loop delay and a 180 Hz - 4.2 kHz band-pass.
struct SpringLine {
    DelayRing ring;
    std::array<float, 24> dispersion{};  // 12 (previous input, previous output) pairs
    std::uint64_t loop = 1;              // samples
    OnePole low;                         // 180 Hz, its low-pass removed from the loop
    OnePole high;                        // 4.2 kHz; its state is the line's last output
};

// Plays segments of the past backwards with a sine fade.
struct ReverseLine {
    std::vector<float> buffer;
    std::uint64_t write = 0, segment = 0, start = 0, count = 0;
};

struct ReverbTank {
    ReverbLate late;
    DelayRing pre;
    PitchShiftLine shimmer_l, shimmer_r;
    ReverseLine reverse_l, reverse_r;
    DelayRing early;
    SpringLine spring_l, spring_r;
    OnePole input_hp;
    std::uint64_t kind = 0;
    float shimmer_fb_l = 0.0f, shimmer_fb_r = 0.0f;
    OnePole high_cut_l, high_cut_r;
    std::uint64_t gate_hold = 0, bloom_silence = 0;
    float rate = 0.0f;
    float gate_env = 0.0f, gate_gain = 0.0f, swell = 0.0f;
    bool feed_while_frozen = false;
};

// Spring loop of `loop_ms` for `rate` (0.49 x rate at least 1 Hz). Allocates. [main-thread]
SpringLine spring_line_new(float rate, float loop_ms);

// Silent tank of character 0 for `rate` (0.49 x rate at least 1 Hz). Allocates. [main-thread]
ReverbTank reverb_tank_new(float rate);

// Silence in place: every line, filter state, envelope and counter back to a new tank's; the
// character and its lengths and coefficients stay. [audio-thread]
void reverb_tank_clear(ReverbTank& tank) noexcept;

// Switches to character `index` (above 15 counts as 15); a new character clears the combs and
// all-passes, cutting the tail. The same character again costs one comparison. [audio-thread]
void reverb_type_select(ReverbTank& tank, std::uint64_t index) noexcept;

// What a sample of a tank needs of its settings, worked out once for a run of samples that share
// them and the tank's character.
struct ReverbTankRun {
    RingRead pre;                           // the pre-delay
    std::array<RingRead, 12> early{};       // the early reflections, where the character has them
    float g = 1.0f, d = 0.0f, feed = 0.0f;  // comb feedback, damping and shimmer feed
    float frozen_feed = 0.0f;               // the shimmer feed of a frozen tank (feedback 1)
    float spring_gain = 0.0f;
    float early_gain = 0.0f, late_gain = 0.0f, out = 0.0f;
    float shimmer = 0.0f, reverse = 0.0f;
    std::uint64_t gate_hold = 0;   // samples a loud input holds the gated character open
    float swell_time = 1.0f;       // samples of the swelling character's rise
    std::uint64_t bloom_wait = 0;  // samples of silence before its swell falls
    bool early_on = false, high_cut = false;
};

// The run values of `tank` as its character now stands; size and damp 0 .. 1 (clamped).
// [audio-thread]
ReverbTankRun reverb_tank_run(const ReverbTank& tank, float size, float damp, float pre_ms, float shimmer,
                              float reverse) noexcept;

// One mono sample in, the wet pair out, as space_process with the settings `run` was made from.
// [audio-thread]
StereoSample reverb_tank_tick(ReverbTank& tank, const ReverbTankRun& run, float x, bool frozen) noexcept;

// One mono sample in, the wet pair out. size and damp 0 .. 1 (clamped). A frozen tank holds its
// tail and takes input only while its feed flag is set. A non-finite input or tail clears the
// tank and gives silence. [audio-thread]
StereoSample space_process(ReverbTank& tank, float x, float size, float damp, float pre_ms, float shimmer,
                           float reverse, bool frozen) noexcept;

}  // namespace keld
