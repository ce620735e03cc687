#pragma once
// The mixing rule of a section copy's slot, and of every section's own options: serial or parallel,
// level, channel choice, a gate that follows a level or the sung note, level matching, trim and
// polarity. One sample at a time.

#include "keld/dsp/stereo_sample.h"
#include "keld/records/copy_opt.h"

namespace keld {

// Per slot and per section; persists across blocks.
struct CopyMixState {
    float dry_env = 0.0f;
    float sc_env = 0.0f;
    float gate = 1.0f;
    float dry_pow = 0.0f;
    float wet_pow = 0.0f;
    float match_gain = 1.0f;
};

// One-pole coefficients (time_constant_coeff) of the follower, gate and matcher time constants.
struct CopyCoefs {
    float att = 0.0f;    // 5 ms
    float rel = 0.0f;    // 150 ms
    float gate = 0.0f;   // 30 ms
    float pow = 0.0f;    // 250 ms
    float match = 0.0f;  // 100 ms
};

// [thread-safe]
CopyCoefs copy_coefs(float sample_rate) noexcept;

// True when the options leave the wet signal as it is: serial, both channels, no gate, no match,
// no inversion and a trim within 0.01 dB. `level` and `thresh` do not matter then. [thread-safe]
bool copy_opt_neutral(const CopyOpt& opt) noexcept;

// One sample of the rule: dry is the input of the copy or section, wet its output; `note` is the
// tuner's voiced note (0 when none), `sidechain` the mono sidechain (0 without one). [audio-thread]
StereoSample mix_copy(const CopyOpt& opt, CopyMixState& state, const CopyCoefs& coefs, StereoSample dry,
                      StereoSample wet, float note, float sidechain) noexcept;

}  // namespace keld
