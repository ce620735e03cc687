#pragma once
// The doubler: up to four extra voices, each a delayed, detuned or octave-shifted copy of the
// section input (a two-tap delay-line shifter with a 40 ms window on one shared ring, a second
// stage for two octaves), with slow random offsets per phrase, an LFO, character shelves, gain,
// low and high cuts (one-poles per voice or Butterworth cascades on the sum) and a place in the
// stereo field, in 3D, or on a stage with its room. It does not duck.

#include <array>
#include <cstdint>

#include "keld/dsp/biquad.h"
#include "keld/dsp/delay_ring.h"
#include "keld/dsp/stereo_sample.h"
#include "keld/records/settings.h"
#include "keld/stages/space/voice_panner.h"
#include "keld/stages/space/voice_room.h"

namespace keld {

inline constexpr std::size_t DOUBLER_VOICES = 4;

struct DoublerVoiceState {
    DelayRing second;  // the second octave stage's ring
    VoicePanner panner;
    VoicePlacement placement;
    float phase = 0.0f;         // first shifter stage
    float second_phase = 0.0f;  // second stage
    float lfo = 0.0f;           // cycles
    OnePole low_cut, high_cut;
    float offset = 0.0f, offset_target = 0.0f;  // random delay offset, ms
    Biquad low_shelf, high_shelf;               // character
    float character = 0.0f;                     // the value the shelves belong to; NaN until designed
};

struct DoublerState {
    DelayRing input;
    std::array<DoublerVoiceState, DOUBLER_VOICES> voices;
    // The one-poles' (`dbl_lc`, `dbl_hc`); NaN until the first design.
    float lc = 0.0f, hc = 0.0f;
    // Butterworth cascades on the sum: low cut and high cut, left and right.
    std::array<std::array<Biquad, 4>, 2> low_cascade{}, high_cascade{};
    std::uint64_t lc_slope = 0, hc_slope = 0;  // as designed; the largest u64 until then
    float lc_reso = 0.0f, hc_reso = 0.0f;
    std::uint64_t silence = 0;  // samples of the input below 0.003 since it was last voiced
    float rate = 0.0f;
    float env = 0.0f;
    std::uint32_t random = 0;
    std::array<DblVoice, DOUBLER_VOICES> block_voices{};  // this block's voices, moved by motion
};

// Silent doubler for `rate` (0.45 x rate at least 10 Hz). Allocates. [main-thread]
DoublerState doubler_new(float rate);

// Silence in place; phases, offsets and designs back to a new doubler's. [audio-thread]
void doubler_reset(DoublerState& d) noexcept;

// This block's voices: `dbl_voices` with voice motion at `beats`. [audio-thread]
void doubler_block(DoublerState& d, const Settings& s, double beats) noexcept;

// Whether the doubler gives nothing for these settings: off, or at no level. It then leaves its
// state as it is. [thread-safe]
inline bool doubler_quiet(const Settings& s) noexcept {
    return !s.dbl_on || s.doubler <= 0.001f || s.dbl_sec <= 0.0001f;
}

// One sample of the wet pair for the mono input x; adds to the held peak. A non-finite input
// counts as silence, and a non-finite result resets the doubler. [audio-thread]
StereoSample doubler_tick(DoublerState& d, const Settings& s, float x, float& peak) noexcept;

}  // namespace keld
