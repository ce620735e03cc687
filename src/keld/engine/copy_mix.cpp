/*
 * Combines a dry and a wet sample under one set of options, carrying envelopes, powers and gains
 * from sample to sample in CopyMixState. The wet signal is trimmed and inverted first, then
 * level-matched, then weighted by a smoothed gate, and last either added to the dry signal or put
 * in its place. The order matters: the matcher measures the wet signal after the trim.
 */
#include "keld/engine/copy_mix.h"

#include <algorithm>
#include <cmath>

#include "keld/dsp/gain.h"

namespace keld {
namespace {

constexpr float TRIM_DEADBAND_DB = 0.01f;
constexpr float MIN_POWER = 1e-8f;  // below it the matcher holds its gain
constexpr float MATCH_MIN = 0.25f, MATCH_MAX = 4.0f;

enum Follow : std::uint8_t {
    FOLLOW_NONE = 0,
    FOLLOW_DRY_ABOVE = 1,
    FOLLOW_DRY_BELOW = 2,
    FOLLOW_NOTE_ABOVE = 3,
    FOLLOW_NOTE_BELOW = 4,
    FOLLOW_SC_ABOVE = 5,
    FOLLOW_SC_BELOW = 6,
};

enum Chan : std::uint8_t { CHAN_BOTH = 0, CHAN_MID = 1, CHAN_SIDE = 2, CHAN_LEFT = 3, CHAN_RIGHT = 4 };

// The coefficient is the share of the old envelope that stays, so a larger one moves more slowly.
// With env 0, p 1 and att 0.9 the result is 1 + (0 - 1) * 0.9 = 0.1.
float follow_env(float env, float p, const CopyCoefs& c) noexcept {
    return p + (env - p) * (env < p ? c.att : c.rel);
}

// The floor keeps the logarithm finite: silence reads as -180 dB.
float level_db(float env) noexcept {
    return 20.0f * std::log10(std::max(env, 1e-9f));
}

float gate_target(const CopyOpt& opt, const CopyMixState& s, float note) noexcept {
    switch (opt.follow) {
        case FOLLOW_NONE:
            return 1.0f;
        case FOLLOW_DRY_ABOVE:
            return level_db(s.dry_env) > opt.thresh ? 1.0f : 0.0f;
        case FOLLOW_DRY_BELOW:
            return opt.thresh > level_db(s.dry_env) ? 1.0f : 0.0f;
        // Both note modes close the gate when there is no voiced note, as a note of 0 fails the
        // first test.
        case FOLLOW_NOTE_ABOVE:
            return note > 1.0f && note >= opt.thresh ? 1.0f : 0.0f;
        case FOLLOW_NOTE_BELOW:
            return note > 1.0f && opt.thresh > note ? 1.0f : 0.0f;
        case FOLLOW_SC_ABOVE:
            return level_db(s.sc_env) > opt.thresh ? 1.0f : 0.0f;
        case FOLLOW_SC_BELOW:
            return opt.thresh > level_db(s.sc_env) ? 1.0f : 0.0f;
        default:
            return 1.0f;
    }
}

}  // namespace

CopyCoefs copy_coefs(float rate) noexcept {
    return {.att = time_constant_coeff(0.005f, rate),
            .rel = time_constant_coeff(0.15f, rate),
            .gate = time_constant_coeff(0.03f, rate),
            .pow = time_constant_coeff(0.25f, rate),
            .match = time_constant_coeff(0.1f, rate)};
}

// mix_copy also returns the wet signal under these options, but only once its gate has settled at
// 1.
bool copy_opt_neutral(const CopyOpt& opt) noexcept {
    return !opt.parallel && !opt.auto_match && !opt.invert && opt.chan == CHAN_BOTH &&
           opt.follow == FOLLOW_NONE && std::fabs(opt.trim_db) <= TRIM_DEADBAND_DB;
}

StereoSample mix_copy(const CopyOpt& opt, CopyMixState& s, const CopyCoefs& c, StereoSample d, StereoSample w,
                      float note, float sidechain) noexcept {
    float g = std::fabs(opt.trim_db) > TRIM_DEADBAND_DB ? db_to_gain(opt.trim_db) : 1.0f;
    if (opt.invert) g = -g;
    w.left *= g;
    w.right *= g;

    if (opt.auto_match) {
        const float dry = d.left * d.left + d.right * d.right;
        const float wet = w.left * w.left + w.right * w.right;
        // Being measured after the trim, the wet power makes the matcher work against the trim
        // within its limits. An inversion survives, since squaring drops the sign.
        s.dry_pow = dry + (s.dry_pow - dry) * c.pow;
        s.wet_pow = wet + (s.wet_pow - wet) * c.pow;
        // Both powers must be above the floor, which also keeps the division away from 0.
        // Otherwise the last gain is held through the silence.
        if (s.dry_pow > MIN_POWER && s.wet_pow > MIN_POWER) {
            // The root turns a power ratio into a gain: a dry power four times the wet one gives
            // 2. The limits are about 12 dB either way.
            const float r = std::clamp(std::sqrt(s.dry_pow / s.wet_pow), MATCH_MIN, MATCH_MAX);
            s.match_gain = r + (s.match_gain - r) * c.match;
        }
        w.left *= s.match_gain;
        w.right *= s.match_gain;
    }

    // Both envelopes advance whichever follow mode is set, so switching between dry and sidechain
    // finds them current. With no follow mode they stay where they were.
    if (opt.follow != FOLLOW_NONE) {
        s.dry_env = follow_env(s.dry_env, std::max(std::fabs(d.left), std::fabs(d.right)), c);
        s.sc_env = follow_env(s.sc_env, std::fabs(sidechain), c);
    }
    const float t = gate_target(opt, s, note);
    // The target jumps between 0 and 1; the gate glides towards it, which avoids a step in the
    // output.
    s.gate = t + (s.gate - t) * c.gate;

    if (opt.parallel) {
        switch (opt.chan) {
            case CHAN_MID:
                w.left = w.right = (w.left + w.right) * 0.5f;
                break;
            case CHAN_SIDE:
                w.left = (w.left - w.right) * 0.5f;
                // This takes the side value just stored in w.left, so the order of the two lines
                // matters: left 1 and right 0.2 become 0.4 and -0.4.
                w.right = -w.left;
                break;
            case CHAN_LEFT:
                w.right = 0.0f;
                break;
            case CHAN_RIGHT:
                w.left = 0.0f;
                break;
            default:
                break;
        }
        const float k = s.gate * opt.level;
        return {d.left + w.left * k, d.right + w.right * k};
    }

    StereoSample n = w;
    switch (opt.chan) {
        case CHAN_MID: {  // mid from the wet, side from the dry
            const float m = (w.left + w.right) * 0.5f, sd = (d.left - d.right) * 0.5f;
            n = {m + sd, m - sd};
            break;
        }
        case CHAN_SIDE: {  // mid from the dry, side from the wet
            const float m = (d.left + d.right) * 0.5f, sd = (w.left - w.right) * 0.5f;
            n = {m + sd, m - sd};
            break;
        }
        case CHAN_LEFT:
            n = {w.left, d.right};
            break;
        case CHAN_RIGHT:
            n = {d.left, w.right};
            break;
        default:
            break;
    }
    // The gate crossfades from dry to the new signal: with dry 1, new 0.2 and gate 0.25 the output
    // is 0.8. `level` has no part in serial mode.
    return {d.left + (n.left - d.left) * s.gate, d.right + (n.right - d.right) * s.gate};
}

}  // namespace keld
