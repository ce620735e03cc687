/*
 * Adds a main reverb and optional layers, each a tank followed by its own tone filter, width and
 * level, all fed by the same input and frozen together. reverb_run turns the settings into a
 * ReverbRun and updates filter designs; reverb_sample then uses that run for each sample, so it
 * has to come first. Per sample, the freeze logic goes before the tanks because it sets the flag
 * that lets input into a frozen tank. ReverbSection holds the tanks, followers and freeze state
 * from one sample to the next.
 */
#include "keld/stages/reverb.h"

#include <algorithm>
#include <cmath>

#include "keld/engine/float_convert.h"
#include "keld/engine/gain.h"

namespace keld {
namespace {

constexpr float ON_FLOOR = 0.001f;
constexpr float SECTION_FLOOR = 0.0001f;
constexpr float DELAY_SEND = 0.3f;
constexpr float DUCK_DB = 24.0f;       // at a duck amount of 1 and a duck level of 1
constexpr float FROZEN_LEVEL = 0.4f;   // x `rev_sec`: a frozen tail never plays softer
constexpr float BLEND_STEP = 0.0005f;  // per sample, about 2000 samples
constexpr float SINGING = 0.006f;      // voice follower above it suspends the freeze
// Two thresholds make one beat fire once: the follower must drop below the lower before the upper
// can trigger again.
constexpr float BEAT_ON = 0.12f, BEAT_REARM = 0.05f;
// How long input still feeds a tank after it freezes. At 48 kHz these are 7200 and 3360 samples.
constexpr float CAPTURE_S = 0.15f, BEAT_CAPTURE_S = 0.07f;

void design_tone(ReverbTone& t, float rate, float lc, float hc) noexcept {
    if (lc == t.lc && hc == t.hc) return;  // a NaN is never the same
    t.low_l.a = t.low_r.a = one_pole_coeff(rate, lc, 1.0f);
    t.high_l.a = t.high_r.a = one_pole_coeff(rate, hc, 1.0f);
    t.lc = lc;
    t.hc = hc;
}

// What `low` yields is subtracted from the signal, and the remainder runs through `high`. Each
// channel has its own filter memory.
[[gnu::always_inline]] inline StereoSample tone_tick(ReverbTone& t, StereoSample y) noexcept {
    return {one_pole_process(t.high_l, y.left - one_pole_process(t.low_l, y.left)),
            one_pole_process(t.high_r, y.right - one_pole_process(t.low_r, y.right))};
}

// Only the memories are cleared; the coefficients and the settings they were designed for stay
// valid together.
void clear_tone(ReverbTone& t) noexcept {
    t.low_l.y = t.high_l.y = t.low_r.y = t.high_r.y = 0.0f;
}

// A one-pole follower with separate speeds up and down. From 0 towards 1 at a rise of 0.3 it gives
// 0.3, then 0.51.
float follow(float env, float x, float rise, float fall) noexcept {
    return env + (x - env) * (x > env ? rise : fall);
}

struct FreezeStep {
    bool frozen = false;
    bool feed = false;
};

FreezeStep freeze_step(ReverbSection& r, const Settings& s, float x, float sidechain) noexcept {
    r.voice_env = follow(r.voice_env, std::fabs(x), 0.02f, 0.0004f);
    r.beat_env = follow(r.beat_env, std::fabs(sidechain), 0.3f, 0.002f);
    FreezeStep step;
    float target = 0.0f;
    if (!s.freeze) {
        r.latch = false;
    } else {
        const bool singing = s.freeze_vocal && r.voice_env > SINGING;
        // `latch` is still false only on the first sample without singing, so the capture is set
        // once there and can then run out.
        if (!singing && !r.latch) r.capture = saturating_cast<std::uint64_t>(std::floor(CAPTURE_S * r.rate));
        bool beat = false;
        if (s.freeze_beat) {
            // This comes after the ordinary capture so that the shorter beat count replaces it
            // when both fall on one sample. Setting `latch` stops the longer one from returning on
            // the next sample.
            if (r.armed && r.beat_env > BEAT_ON) {
                // A beat captures again, even while singing.
                r.armed = false;
                r.latch = true;
                r.capture = saturating_cast<std::uint64_t>(std::floor(BEAT_CAPTURE_S * r.rate));
                beat = true;
            } else if (r.beat_env < BEAT_REARM) {
                r.armed = true;
            }
        }
        if (!beat) r.latch = !singing;
        if (beat || !singing) {
            step.frozen = true;
            // Read before the countdown below, so a count of 7200 feeds exactly 7200 samples.
            step.feed = r.capture != 0;
            target = 1.0f;
        }
    }
    if (r.capture > 0) --r.capture;
    // Approaches the target exponentially, 63 % of the way after 2000 samples, so the level does
    // not jump when a freeze starts or ends.
    r.blend += (target - r.blend) * BLEND_STEP;
    r.main.feed_while_frozen = step.feed;
    for (ReverbTank& t : r.layers) t.feed_while_frozen = step.feed;
    return step;
}

// Gain of one tank's output: ducked, and while frozen raised towards its floor.
[[gnu::always_inline]] inline float level_of(float level, float duck, float duck_level, float section,
                                             float blend) noexcept {
    // A zero product skips the power function. Half amount at half duck level gives -6 dB, about
    // half the amplitude.
    if (duck * duck_level != 0.0f) level *= db_to_gain(-DUCK_DB * duck * duck_level);
    // The floor only raises: with a section of 1 and a full blend, a level of 0.1 becomes 0.4
    // while 0.6 stays 0.6.
    return level + (std::max(FROZEN_LEVEL * section, level) - level) * blend;
}

// Scales the difference between the channels: width 0 gives mono, 1 leaves the image alone and
// more widens it.
StereoSample widened(StereoSample y, float width, float level) noexcept {
    const float m = (y.left + y.right) * 0.5f;
    const float side = (y.left - y.right) * 0.5f * width;
    return {(m + side) * level, (m - side) * level};
}

}  // namespace

ReverbSection reverb_new(float rate) {
    ReverbSection r{
        .main = reverb_tank_new(rate),
        .layers = {reverb_tank_new(rate), reverb_tank_new(rate)},
        .rate = rate,
    };
    reverb_reset(r);
    return r;
}

void reverb_reset(ReverbSection& r) noexcept {
    reverb_tank_clear(r.main);
    for (ReverbTank& t : r.layers) reverb_tank_clear(t);
    clear_tone(r.tone);
    for (ReverbTone& t : r.layer_tone) clear_tone(t);
    r.voice_env = r.beat_env = 0.0f;
    r.capture = 0;
    r.blend = 0.0f;
    r.latch = false;
    // Armed at the start, so the first beat counts without waiting for a quiet moment.
    r.armed = true;
}

ReverbRun reverb_run(ReverbSection& r, const Settings& s) noexcept {
    // Done before the on check, so a change of type reaches the main tank even while the section
    // is off. Layers select theirs only while they are on.
    reverb_type_select(r.main, s.rev_kind);
    ReverbRun run;
    run.on = s.rev_on && s.rev_mix > ON_FLOOR && s.rev_sec > SECTION_FLOOR;
    if (!run.on) return run;
    design_tone(r.tone, r.rate, s.rev_lc, s.rev_hc);
    run.main = reverb_tank_run(r.main, s.rev_size, s.rev_damp, s.rev_pre, s.shimmer, s.rev_reverse);
    for (std::size_t k = 0; k < r.layers.size(); ++k) {
        const RevLayer& layer = s.rev_layers[k];
        // A layer below the floor is not ticked at all, so its tank keeps its contents until the
        // layer returns.
        run.layer_on[k] = layer.on && layer.level > ON_FLOOR;
        if (!run.layer_on[k]) continue;
        ReverbTank& tank = r.layers[k];
        design_tone(r.layer_tone[k], r.rate, layer.lc, layer.hc);
        reverb_type_select(tank, layer.kind);
        run.layers[k] =
            reverb_tank_run(tank, layer.size, layer.damp, layer.pre_ms, layer.shimmer, layer.reverse);
        run.layers_on = true;
    }
    return run;
}

StereoSample reverb_sample(ReverbSection& r, const Settings& s, const ReverbRun& run, const ReverbInput& in,
                           float& peak, float& duck_depth_db) noexcept {
    // While off, neither the tanks nor the freeze state advance.
    if (!run.on) return {};
    const float xr = in.x + DELAY_SEND * in.delay_send;
    // A non-finite sample would hold the freeze follower for good.
    const FreezeStep fz = freeze_step(r, s, std::isfinite(in.x) ? in.x : 0.0f, in.sidechain);

    const StereoSample wet = reverb_tank_tick(r.main, run.main, xr, fz.frozen);
    const float level = level_of(s.rev_mix * s.rev_sec, s.rev_duck, in.duck_level, s.rev_sec, r.blend);
    StereoSample out = widened(tone_tick(r.tone, wet), s.rev_width, level);

    for (std::size_t k = 0; run.layers_on && k < r.layers.size(); ++k) {
        if (!run.layer_on[k]) continue;
        const RevLayer& layer = s.rev_layers[k];
        const StereoSample y = reverb_tank_tick(r.layers[k], run.layers[k], xr, fz.frozen);
        // The layer's duck applies whatever its amount: 0 leaves the level as it is.
        const float layer_level =
            level_of(layer.level * s.rev_mix * s.rev_sec, layer.duck, in.duck_level, s.rev_sec, r.blend);
        const StereoSample w = widened(tone_tick(r.layer_tone[k], y), layer.width, layer_level);
        out.left += w.left;
        out.right += w.right;
    }

    // The caller's value only grows here, so clearing it is up to the caller.
    peak = std::max({peak, std::fabs(out.left), std::fabs(out.right)});
    // Reports the main reverb's ducking; the layers' amounts do not enter.
    if (s.rev_duck > ON_FLOOR) duck_depth_db = std::max(duck_depth_db, DUCK_DB * s.rev_duck * in.duck_level);
    return out;
}

StereoSample reverb_tick(ReverbSection& r, const Settings& s, const ReverbInput& in, float& peak,
                         float& duck_depth_db) noexcept {
    // Repeats the whole set-up for one sample. For a run with unchanged settings, reverb_run once
    // and reverb_sample per sample avoids that cost.
    return reverb_sample(r, s, reverb_run(r, s), in, peak, duck_depth_db);
}

}  // namespace keld
