#include "keld/stages/space/reverb.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <span>

#include "keld/dsp/float_convert.h"
#include "keld/dsp/gain.h"
#include "keld/dsp/instruction_set.h"
#include "keld/dsp/unfilled.h"
#include "keld/dsp/vec4.h"
#include "keld/stages/space/reverb_block.h"

namespace keld {
namespace {

constexpr float REVERB_ON_FLOOR = 0.001f;
constexpr float REVERB_SECTION_FLOOR = 0.0001f;
constexpr float DELAY_SEND = 0.3f;
constexpr float REVERB_DUCK_DB = 24.0f;  // at a duck amount of 1 and a duck level of 1
constexpr float FROZEN_LEVEL = 0.4f;     // x `rev_sec`: a frozen tail never plays softer
constexpr float BLEND_STEP = 0.0005f;    // per sample, about 2000 samples
constexpr float SINGING = 0.006f;        // voice follower above it suspends the freeze
constexpr float BEAT_ON = 0.12f, BEAT_REARM = 0.05f;
constexpr float CAPTURE_S = 0.15f, BEAT_CAPTURE_S = 0.07f;
// Samples whose freeze steps and wet pairs wait on the stack between the passes (about 1.5 KiB).
constexpr std::size_t REVERB_SLICE = 64;

void design_tone(ReverbTone& t, float rate, float lc, float hc) noexcept {
    if (lc == t.lc && hc == t.hc) return;  // a NaN is never the same
    t.low_l.a = t.low_r.a = one_pole_coeff(rate, lc, 1.0f);
    t.high_l.a = t.high_r.a = one_pole_coeff(rate, hc, 1.0f);
    t.lc = lc;
    t.hc = hc;
}

[[gnu::always_inline]] inline StereoSample tone_tick(ReverbTone& t, StereoSample y) noexcept {
    return {one_pole_process(t.high_l, y.left - one_pole_process(t.low_l, y.left)),
            one_pole_process(t.high_r, y.right - one_pole_process(t.low_r, y.right))};
}

void clear_tone(ReverbTone& t) noexcept {
    t.low_l.y = t.high_l.y = t.low_r.y = t.high_r.y = 0.0f;
}

float follow(float env, float x, float rise, float fall) noexcept {
    return env + (x - env) * (x > env ? rise : fall);
}

struct FreezeStep {
    bool frozen = false;
    bool feed = false;
};

// The voice and beat followers' rise and fall per sample.
constexpr float VOICE_RISE = 0.02f, VOICE_FALL = 0.0004f;
constexpr float BEAT_RISE = 0.3f, BEAT_FALL = 0.002f;

// The voice and beat followers of one sample.
[[gnu::always_inline]] inline void follow_step(ReverbFreeze& f, float x, float sidechain) noexcept {
    f.voice_env = follow(f.voice_env, std::fabs(x), VOICE_RISE, VOICE_FALL);
    f.beat_env = follow(f.beat_env, std::fabs(sidechain), BEAT_RISE, BEAT_FALL);
}

// follow_step sample after sample, the voice and beat followers side by side in two lanes (each
// lane follow()'s arithmetic), from each input's x made finite (0 for a non-finite one). Lanes 2
// and 3 repeat lanes 0 and 1.
struct FollowLanes {
    Vec4 env;

    explicit FollowLanes(const ReverbFreeze& f) noexcept
        : env{f.voice_env, f.beat_env, f.voice_env, f.beat_env} {}

    [[gnu::always_inline]] void step(const ReverbInput& r) noexcept {
        static_assert(sizeof(ReverbInput) == 4 * sizeof(float) && offsetof(ReverbInput, sidechain) == 12);
        constexpr std::uint32_t MAGNITUDE_BITS = 0x7fffffffu;  // all but the sign: std::fabs
        const Vec4 rise{VOICE_RISE, BEAT_RISE, VOICE_RISE, BEAT_RISE};
        const Vec4 fall{VOICE_FALL, BEAT_FALL, VOICE_FALL, BEAT_FALL};
        const Vec4 largest = Vec4{} + std::numeric_limits<float>::max();
        const Bits4 sidechain_lanes{0u, ~0u, 0u, ~0u};  // taken whatever they hold
        Vec4 four;                                      // x, delay send, duck level, sidechain
        std::memcpy(&four, &r, sizeof four);
        Bits4 v = reinterpret_cast<Bits4>(__builtin_shufflevector(four, four, 0, 3, 0, 3)) & MAGNITUDE_BITS;
        // A magnitude above the largest float, or NaN, is a non-finite x: 0 in its place.
        v &= reinterpret_cast<Bits4>(reinterpret_cast<Vec4>(v) <= largest) | sidechain_lanes;
        const Vec4 a = reinterpret_cast<Vec4>(v);
        env = env + (a - env) * (a > env ? rise : fall);
    }

    void store(ReverbFreeze& f) const noexcept {
        f.voice_env = env[0];
        f.beat_env = env[1];
    }
};

FreezeStep freeze_step(ReverbFreeze& f, const Settings& s, float rate, float x, float sidechain) noexcept {
    follow_step(f, x, sidechain);
    FreezeStep step;
    float target = 0.0f;
    if (!s.freeze) {
        f.latch = false;
    } else {
        const bool singing = s.freeze_vocal && f.voice_env > SINGING;
        if (!singing && !f.latch) f.capture = saturating_cast<std::uint64_t>(std::floor(CAPTURE_S * rate));
        bool beat = false;
        if (s.freeze_beat) {
            if (f.armed && f.beat_env > BEAT_ON) {
                // A beat captures again, even while singing.
                f.armed = false;
                f.latch = true;
                f.capture = saturating_cast<std::uint64_t>(std::floor(BEAT_CAPTURE_S * rate));
                beat = true;
            } else if (f.beat_env < BEAT_REARM) {
                f.armed = true;
            }
        }
        if (!beat) f.latch = !singing;
        if (beat || !singing) {
            step.frozen = true;
            step.feed = f.capture != 0;
            target = 1.0f;
        }
    }
    if (f.capture > 0) --f.capture;
    f.blend += (target - f.blend) * BLEND_STEP;
    return step;
}

// Gain of one tank's output: ducked, and while frozen raised towards its floor.
[[gnu::always_inline]] inline float level_of(float level, float duck, float duck_level, float section,
                                             float blend) noexcept {
    if (duck * duck_level != 0.0f) level *= db_to_gain(-REVERB_DUCK_DB * duck * duck_level);
    return level + (std::max(FROZEN_LEVEL * section, level) - level) * blend;
}

// While the freeze is switched off with its blend at 0, a step only moves the followers: none
// freezes or feeds, the capture counts down and the blend comes out +0 (0 + (0 - 0) x step).
bool freeze_rests(const ReverbFreeze& f, const Settings& s) noexcept {
    return !s.freeze && f.blend == 0.0f;
}

StereoSample widened(StereoSample y, float width, float level) noexcept {
    const float m = (y.left + y.right) * 0.5f;
    const float side = (y.left - y.right) * 0.5f * width;
    return {(m + side) * level, (m - side) * level};
}

// tone_tick and widened over a run, into `to` (set, or added to when not `first`): left and right
// side by side in two lanes of one register, each lane the one-poles' arithmetic. The widening
// takes the pair and its swap: lane 1's side, (right - left) x 0.5 x width, is exactly lane 0's
// negated, so m + side there is m - side (only a pair of two unlike NaNs may come out as the
// other NaN). `gain(i)` is sample i's level; `beside(i)` is work of sample i that the tone does not
// wait on, taken in the same loop so that its chain and the filters' run side by side.
template <class Gain, class Beside>
[[gnu::always_inline]] inline void tone_widened_run(ReverbTone& t, std::span<const StereoSample> wet,
                                                    std::span<StereoSample> to, float width, Gain&& gain,
                                                    bool first, Beside&& beside) noexcept {
    static_assert(sizeof(StereoSample) == 2 * sizeof(float));
    const Vec4 a_low{t.low_l.a, t.low_r.a, 0.0f, 0.0f}, a_high{t.high_l.a, t.high_r.a, 0.0f, 0.0f};
    const Vec4 b_low = 1.0f - a_low, b_high = 1.0f - a_high;
    Vec4 low{t.low_l.y, t.low_r.y, 0.0f, 0.0f}, high{t.high_l.y, t.high_r.y, 0.0f, 0.0f};
    for (std::size_t i = 0; i < wet.size(); ++i) {
        const Vec4 y{wet[i].left, wet[i].right, 0.0f, 0.0f};
        low = a_low * low + b_low * y;
        high = a_high * high + b_high * (y - low);
        const Vec4 swapped = __builtin_shufflevector(high, high, 1, 0, 3, 2);
        Vec4 w = ((high + swapped) * 0.5f + (high - swapped) * 0.5f * width) * gain(i);
        if (!first) {
            Vec4 sum{};
            std::memcpy(&sum, &to[i].left, sizeof(StereoSample));
            w = sum + w;
        }
        std::memcpy(&to[i].left, &w, sizeof(StereoSample));
        beside(i);
    }
    t.low_l.y = low[0];
    t.low_r.y = low[1];
    t.high_l.y = high[0];
    t.high_r.y = high[1];
}

// Each sample's tank input, its x with 0.3 x the delay's send, four side by side (each lane that
// arithmetic); the rest one at a time.
[[gnu::always_inline]] inline void tank_inputs(std::span<const ReverbInput> in, float* xr) noexcept {
    static_assert(sizeof(ReverbInput) == 4 * sizeof(float) && offsetof(ReverbInput, delay_send) == 4);
    std::size_t i = 0;
    for (; i + 4 <= in.size(); i += 4) {
        std::array<Vec4, 4> r;  // x, delay send, duck level, sidechain of each
        std::memcpy(r.data(), &in[i], sizeof r);
        const Vec4 a = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);  // x0 x1 s0 s1
        const Vec4 b = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
        const Vec4 x = __builtin_shufflevector(a, b, 0, 1, 4, 5);
        const Vec4 send = __builtin_shufflevector(a, b, 2, 3, 6, 7);
        store4(xr + i, x + DELAY_SEND * send);
    }
    for (; i < in.size(); ++i) xr[i] = in[i].x + DELAY_SEND * in[i].delay_send;
}

// max(held, |left|, |right|, ...) as std::max takes them pair after pair: a NaN never raises it.
// The largest is the same in any order, so two pairs go side by side in one register.
[[gnu::always_inline]] inline float pairs_peak(float held, std::span<const StereoSample> x) noexcept {
    constexpr std::uint32_t MAGNITUDE_BITS = 0x7fffffffu;  // all but the sign: std::fabs
    Vec4 acc = Vec4{} + held;
    std::size_t k = 0;
    for (; k + 2 <= x.size(); k += 2) {
        Vec4 v;
        std::memcpy(&v, &x[k], sizeof v);
        v = reinterpret_cast<Vec4>(reinterpret_cast<Bits4>(v) & MAGNITUDE_BITS);
        acc = acc < v ? v : acc;  // std::max's choice
    }
    for (std::size_t l = 0; l < 4; ++l) held = std::max(held, acc[l]);
    for (; k < x.size(); ++k) held = std::max({held, std::fabs(x[k].left), std::fabs(x[k].right)});
    return held;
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
    r.freeze = {};
}

ReverbRun reverb_run(ReverbSection& r, const Settings& s) noexcept {
    reverb_type_select(r.main, s.rev_kind);
    ReverbRun run;
    run.on = s.rev_on && s.rev_mix > REVERB_ON_FLOOR && s.rev_sec > REVERB_SECTION_FLOOR;
    if (!run.on) return run;
    design_tone(r.tone, r.rate, s.rev_lc, s.rev_hc);
    run.main = reverb_tank_run(r.main, s.rev_size, s.rev_damp, s.rev_pre, s.shimmer, s.rev_reverse);
    for (std::size_t k = 0; k < r.layers.size(); ++k) {
        const RevLayer& layer = s.rev_layers[k];
        run.layer_on[k] = layer.on && layer.level > REVERB_ON_FLOOR;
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

namespace {

// The section over a run. With FAST_PATHS, a slice whose freeze rests moves only its followers (in
// the main tank's tone loop) and its tanks take the slice as one run of unfrozen samples, and the
// tone, the width and the peak go left and right side by side, in a kernel built for the baseline
// and for AVX2 (the same operations per lane, no fused multiply-add); without, the plain form, one
// sample and one step at a time.
template <bool FAST_PATHS>
[[gnu::always_inline]] inline void section_block(ReverbSection& r, const Settings& s, const ReverbRun& run,
                                                 std::span<const ReverbInput> in, std::span<StereoSample> out,
                                                 float& peak, float& duck_depth_db) noexcept {
    assert(out.size() == in.size());
    if (!run.on) {
        std::ranges::fill(out, StereoSample{});
        return;
    }
    for (std::size_t first = 0; first < in.size(); first += REVERB_SLICE) {
        const std::size_t n = std::min(REVERB_SLICE, in.size() - first);
        const std::span<const ReverbInput> from = in.subspan(first, n);
        const std::span<StereoSample> to = out.subspan(first, n);
        alignas(16) std::array<float, REVERB_SLICE> xr, blend;
        Unfilled<std::array<FreezeStep, REVERB_SLICE>> unfilled_steps;
        std::array<FreezeStep, REVERB_SLICE>& fz = unfilled_steps.value;
        // The freeze state in a local: its followers stay in registers, not stored back each sample.
        ReverbFreeze freeze = r.freeze;
        const bool rests = FAST_PATHS && freeze_rests(freeze, s);
        if constexpr (FAST_PATHS) {
            tank_inputs(from, xr.data());
        } else {
            for (std::size_t i = 0; i < n; ++i) xr[i] = from[i].x + DELAY_SEND * from[i].delay_send;
        }
        if (rests) {
            fz[0] = {};  // unfrozen and not feeding, as a resting freeze leaves the whole slice
            freeze.latch = false;
            freeze.capture -= std::min<std::uint64_t>(freeze.capture, n);
            freeze.blend = 0.0f;  // as every sample's: `blend` is left unset, each level taking 0
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                // A non-finite sample would hold the freeze follower for good.
                const float x = std::isfinite(from[i].x) ? from[i].x : 0.0f;
                fz[i] = freeze_step(freeze, s, r.rate, x, from[i].sidechain);
                blend[i] = freeze.blend;
            }
        }
        // One tank over the slice, in runs that share the freeze flags, then through its tone,
        // width and level into `to`, set by the first tank and added to by the others.
        const auto tank = [&] [[gnu::always_inline]] (ReverbTank & t, const ReverbTankRun& tank_run,
                                                      ReverbTone& tone, float width, float level, float duck,
                                                      bool first_tank, auto&& beside) noexcept {
            Unfilled<std::array<StereoSample, REVERB_SLICE>> unfilled_wet;
            std::array<StereoSample, REVERB_SLICE>& wet = unfilled_wet.value;
            for (std::size_t a = 0, b = rests ? n : 0; a < n; a = b) {
                while (b < n && fz[b].frozen == fz[a].frozen && fz[b].feed == fz[a].feed) ++b;
                t.feed_while_frozen = fz[a].feed;
                reverb_tank_block(t, tank_run, std::span(xr).subspan(a, b - a), fz[a].frozen,
                                  std::span(wet).subspan(a, b - a));
            }
            // By value: the stores into `to` could otherwise be what the next sample reads.
            const float section = s.rev_sec;
            const float* const blends = blend.data();
            const auto gain = [=](std::size_t i) {
                return level_of(level, duck, from[i].duck_level, section, rests ? 0.0f : blends[i]);
            };
            if constexpr (FAST_PATHS) {
                tone_widened_run(tone, std::span(wet).first(n), to, width, gain, first_tank, beside);
                return;
            }
            // The filters in a local: their states stay in registers, not stored back each sample.
            ReverbTone tn = tone;
            for (std::size_t i = 0; i < n; ++i) {
                const StereoSample w = widened(tone_tick(tn, wet[i]), width, gain(i));
                if (first_tank) {
                    to[i] = w;
                } else {
                    to[i].left += w.left;
                    to[i].right += w.right;
                }
            }
            tone = tn;
        };
        constexpr auto nothing_beside = [](std::size_t) {};
        if (rests) {
            // Nothing of the slice waits on a resting freeze's followers: they move beside the
            // main tank's tone.
            FollowLanes followers(freeze);
            tank(r.main, run.main, r.tone, s.rev_width, s.rev_mix * s.rev_sec, s.rev_duck, true,
                 [&](std::size_t i) { followers.step(from[i]); });
            followers.store(freeze);
        } else {
            tank(r.main, run.main, r.tone, s.rev_width, s.rev_mix * s.rev_sec, s.rev_duck, true,
                 nothing_beside);
        }
        r.freeze = freeze;
        for (std::size_t k = 0; run.layers_on && k < r.layers.size(); ++k) {
            if (!run.layer_on[k]) continue;
            const RevLayer& layer = s.rev_layers[k];
            // The layer's duck applies whatever its amount: 0 leaves the level as it is.
            tank(r.layers[k], run.layers[k], r.layer_tone[k], layer.width,
                 layer.level * s.rev_mix * s.rev_sec, layer.duck, false, nothing_beside);
        }
        // Held in locals: through the references each sample would wait on the last one's store.
        float pk = peak, duck_db = duck_depth_db;
        if constexpr (FAST_PATHS) {
            pk = pairs_peak(pk, to);
        } else {
            for (std::size_t i = 0; i < n; ++i)
                pk = std::max({pk, std::fabs(to[i].left), std::fabs(to[i].right)});
        }
        if (s.rev_duck > REVERB_ON_FLOOR) {
            for (std::size_t i = 0; i < n; ++i)
                duck_db = std::max(duck_db, REVERB_DUCK_DB * s.rev_duck * from[i].duck_level);
        }
        peak = pk;
        duck_depth_db = duck_db;
    }
}

}  // namespace

void reverb_block(ReverbSection& r, const Settings& s, const ReverbRun& run, std::span<const ReverbInput> in,
                  std::span<StereoSample> out, float& peak, float& duck_depth_db) noexcept {
    Kernel<section_block<true>>::run(r, s, run, in, out, peak, duck_depth_db);
}

void reverb_block_reference(ReverbSection& r, const Settings& s, const ReverbRun& run,
                            std::span<const ReverbInput> in, std::span<StereoSample> out, float& peak,
                            float& duck_depth_db) noexcept {
    section_block<false>(r, s, run, in, out, peak, duck_depth_db);
}

StereoSample reverb_sample(ReverbSection& r, const Settings& s, const ReverbRun& run, const ReverbInput& in,
                           float& peak, float& duck_depth_db) noexcept {
    StereoSample out;
    reverb_block(r, s, run, std::span(&in, 1), std::span(&out, 1), peak, duck_depth_db);
    return out;
}

StereoSample reverb_tick(ReverbSection& r, const Settings& s, const ReverbInput& in, float& peak,
                         float& duck_depth_db) noexcept {
    return reverb_sample(r, s, reverb_run(r, s), in, peak, duck_depth_db);
}

}  // namespace keld
