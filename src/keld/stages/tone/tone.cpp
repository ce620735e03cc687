#include "keld/stages/tone/tone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/instruction_set.h"
#include "keld/dsp/span_mix.h"
#include "keld/dsp/tanh_lanes.h"
#include "keld/stages/tone/tone_eq_design.h"

namespace keld {
namespace {

constexpr float DRIVE_FLOOR = 0.001f;
constexpr float EXCITER_FLOOR = 0.001f;
constexpr float TILT_FLOOR = 0.01f;
constexpr float EXCITER_FREQ_STEP = 1.0f;  // Hz of change before the corner is moved
constexpr float EXCITER_GAIN = 1.5f;
constexpr float TONE_DC_HZ = 10.0f;
constexpr std::size_t RING_SAMPLES = 32;     // holds the longest path delay, 24 samples
constexpr float TANH_QUARTER = 0.24491866f;  // tanh 0.25: the tube curve rests at 0

bool real_kind(std::uint64_t k) noexcept {
    return k < SAT_KIND_COUNT && k != SAT_KIND_OFF;
}

// The exciter's curve on the band above `exc_freq`: soft-clipped harmonics minus half the band.
float exciter_curve(float v) noexcept {
    return 0.5f * std::tanh(6.0f * v) - 0.5f * v;
}

// Every carried sample and filter state; designs and the block's constants stay.
void clear_state(Tone& t) noexcept {
    t.activity = {};
    t.exciter_lp.y = 0.0f;
    delay_ring_clear(t.dry);
    delay_ring_clear(t.side);
    t.dc.y = 0.0f;
    for (Biquad* f : {&t.eq.warmth, &t.eq.presence, &t.eq.air, &t.eq.tilt_low, &t.eq.tilt_high})
        f->s1 = f->s2 = 0.0f;
}

// A non-finite result: a NaN kept by a filter or ring would silence the section for good.
void start_clean(Tone& t, std::span<Oversampler, TONE_OVERSAMPLERS> os) noexcept {
    for (Oversampler& o : os) o = oversampler_new();
    clear_state(t);
}

// The saturated sample through the exciter's share, the EQ and the tilt, blended with the dry path.
[[gnu::always_inline]] inline float sweeten(const ToneBlock& b, ToneEq& eq, float sat, float exc,
                                            float dry) noexcept {
    if (!b.shaper.on) return sat;
    float y = sat + exc * b.exciter * EXCITER_GAIN;
    y = biquad_process(eq.warmth, y);
    y = biquad_process(eq.presence, y);
    y = biquad_process(eq.air, y);
    if (b.tilt_on) y = biquad_process(eq.tilt_high, biquad_process(eq.tilt_low, y));
    return dry + (y - dry) * b.mix;
}

}  // namespace

SaturationCurve saturation_curve(float drive, std::uint64_t kind) noexcept {
    if (kind >= SAT_KIND_COUNT || !(drive > DRIVE_FLOOR)) return {};
    const float w = std::min(drive, 1.0f);
    const float post = 0.8f * drive + 1.0f;
    const float bias = 0.12f * drive;
    return {.kind = kind,
            .c = 14.0f * drive + 1.0f,
            .keep = 1.0f - w,
            .gain = w * post,
            .tube = 0.1f * drive + 1.0f,
            .bias = bias,
            .bias_rest = kind == 0 || kind == SAT_KIND_OFF ? std::tanh(bias) : 0.0f};
}

float saturate(const SaturationCurve& curve, float x) noexcept {
    if (curve.kind >= SAT_KIND_COUNT) return x;
    const float c = curve.c;
    const float d = x * c;
    const float e = std::fabs(d);
    const float f = std::clamp(d, -1.5f, 1.5f);
    float s = 0.0f;
    switch (curve.kind) {
        case 1:  // Tape
            s = d / std::max(std::sqrt(e + 1.0f), 1.0f) / (0.25f * e + 1.0f);
            break;
        case 2:  // Tube
            s = curve.tube * (std::tanh(d + 0.25f) - TANH_QUARTER);
            break;
        case 3:  // Transistor
            s = f - f * f * f / 6.75f;
            break;
        case 4:  // Console
            s = d / std::sqrt(0.35f * d * d + 1.0f);
            break;
        case 6:  // Diode
            s = d >= 0.0f ? std::tanh(d) : std::tanh(1.6f * d) / 1.6f;
            break;
        case 7:  // Overdrive
            s = std::atan(1.5f * d) * (2.0f / PI_F) / 0.955f;
            break;
        case 8:  // Fuzz
            s = (1.0f - std::exp(-3.0f * e)) * std::copysign(1.0f, d) / 3.0f;
            break;
        case 9:  // Triode
            s = std::tanh(f - 0.3f * f * f);
            break;
        case 10:  // Hard Clip
            s = std::clamp(d, -0.6f, 0.6f);
            break;
        case 11: {  // Desk
            const float l = std::clamp(d, -1.6f, 1.6f);
            s = l - 0.12f * l * l - 0.08f * l * l * l;
            break;
        }
        default:  // 0 Warm, and 5: asymmetric, with the offset at rest taken out
            s = std::tanh(d + curve.bias) - curve.bias_rest;
            break;
    }
    return x * curve.keep + curve.gain * s / c;
}

float shape_saturation(float x, float drive, std::uint64_t kind) noexcept {
    return saturate(saturation_curve(drive, kind), x);
}

ToneCurves tone_curves(const ToneShaper& p) noexcept {
    if (!p.on) return {};
    const bool a_real = real_kind(p.kind_a);
    const bool b_real = real_kind(p.kind_b);
    const auto a = [&] { return saturation_curve(p.drive, p.kind_a); };
    const auto b = [&] { return saturation_curve(p.drive, p.kind_b); };
    if (!a_real) return {.one = b_real ? b() : SaturationCurve{}};
    if (!b_real || p.kind_a == p.kind_b) return {.one = a()};
    const float h = std::clamp(p.blend, 0.0f, 1.0f);
    if (h <= 0.001f) return {.one = b()};
    if (h >= 0.999f) return {.one = a()};
    return {.one = a(), .other = b(), .share = h, .mix = true};
}

float tone_blend(const ToneCurves& p, float u) noexcept {
    if (!p.mix) return saturate(p.one, u);
    return p.share * saturate(p.one, u) + (1.0f - p.share) * saturate(p.other, u);
}

float tone_blend(const ToneShaper& p, float u) noexcept {
    return tone_blend(tone_curves(p), u);
}

namespace {

// [SECTION] The curves eight samples side by side: each lane saturate's or exciter_curve's
// operations, with tanh_lanes for std::tanh. Kinds on sqrt, atan or exp go lane by lane. Every
// function that takes or returns eight lanes is inlined into the kernels' builds, so the baseline
// build's calling convention never sees them.
#pragma GCC diagnostic ignored "-Wpsabi"

// std::clamp's choices in each lane.
[[gnu::always_inline]] inline Vec8 clamp_lanes(Vec8 v, float lo, float hi) noexcept {
    return select8(v < lo, splat8(lo), select8(hi < v, splat8(hi), v));
}

[[gnu::always_inline]] inline Vec8 saturate_lanes(const SaturationCurve& curve, Vec8 x) noexcept {
    if (curve.kind >= SAT_KIND_COUNT) return x;
    const float c = curve.c;
    const Vec8 d = x * c;
    Vec8 s;
    switch (curve.kind) {
        case 2:  // Tube
            s = curve.tube * (tanh_lanes(d + 0.25f) - TANH_QUARTER);
            break;
        case 3: {  // Transistor
            const Vec8 f = clamp_lanes(d, -1.5f, 1.5f);
            s = f - f * f * f / 6.75f;
            break;
        }
        case 6: {  // Diode
            const Ints8 positive = d >= 0.0f;
            const Vec8 t = tanh_lanes(select8(positive, d, 1.6f * d));
            s = select8(positive, t, t / 1.6f);
            break;
        }
        case 9: {  // Triode
            const Vec8 f = clamp_lanes(d, -1.5f, 1.5f);
            s = tanh_lanes(f - 0.3f * f * f);
            break;
        }
        case 10:  // Hard Clip
            s = clamp_lanes(d, -0.6f, 0.6f);
            break;
        case 11: {  // Desk
            const Vec8 l = clamp_lanes(d, -1.6f, 1.6f);
            s = l - 0.12f * l * l - 0.08f * l * l * l;
            break;
        }
        case 0:  // Warm, and 5
        case 5:
            s = tanh_lanes(d + curve.bias) - curve.bias_rest;
            break;
        default: {  // Tape, Console, Overdrive, Fuzz
            Vec8 out;
            for (std::size_t j = 0; j < 8; ++j) out[j] = saturate(curve, x[j]);
            return out;
        }
    }
    return x * curve.keep + curve.gain * s / c;
}

[[gnu::always_inline]] inline Vec8 blend_lanes(const ToneCurves& p, Vec8 u) noexcept {
    if (!p.mix) return saturate_lanes(p.one, u);
    return p.share * saturate_lanes(p.one, u) + (1.0f - p.share) * saturate_lanes(p.other, u);
}

[[gnu::always_inline]] inline Vec8 exciter_lanes(Vec8 v) noexcept {
    return 0.5f * tanh_lanes(6.0f * v) - 0.5f * v;
}

// A curve over y in place, eight samples a step; the last few in a step of their own, padded.
template <class Curve>
[[gnu::always_inline]] inline void lanes_over(float* y, std::size_t n, Curve&& curve) noexcept {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        Vec8 v;
        std::memcpy(&v, y + i, sizeof v);
        v = curve(v);
        std::memcpy(y + i, &v, sizeof v);
    }
    if (i == n) return;
    Vec8 v{};
    std::memcpy(&v, y + i, (n - i) * sizeof(float));
    v = curve(v);
    std::memcpy(y + i, &v, (n - i) * sizeof(float));
}

[[gnu::always_inline]] inline void blend_run(const ToneCurves& curves, float* y, std::size_t n) noexcept {
    lanes_over(y, n, [&] [[gnu::always_inline]] (Vec8 v) { return blend_lanes(curves, v); });
}

[[gnu::always_inline]] inline void exciter_run(float* y, std::size_t n) noexcept {
    lanes_over(y, n, [] [[gnu::always_inline]] (Vec8 v) { return exciter_lanes(v); });
}

}  // namespace

void tone_blend_run(const ToneCurves& curves, std::span<float> y) noexcept {
    if (!curves.mix && curves.one.kind >= SAT_KIND_COUNT) return;
    Kernel<blend_run>::run(curves, y.data(), y.size());
}

Tone tone_new(float rate, std::uint64_t oversampling_latency) {
    Tone t;
    t.rate = rate;
    t.oversampling_latency = oversampling_latency;
    t.dry = delay_ring_new(RING_SAMPLES);
    t.side = delay_ring_new(RING_SAMPLES);
    t.dc.a = one_pole_coeff(rate, TONE_DC_HZ);
    return t;
}

void tone_reset(Tone& t) noexcept {
    clear_state(t);
    t.designed = false;
}

void tone_prepare(Tone& t, const Settings& s) noexcept {
    ToneBlock& b = t.block;
    b.shaper = {
        .on = s.tone_on, .drive = s.drive, .kind_a = s.sat_kind, .kind_b = s.sat_kind2, .blend = s.sat_blend};
    const bool a_real = real_kind(s.sat_kind);
    b.exciter_on = s.exciter > EXCITER_FLOOR && s.tone_on;
    bool drive_on = s.drive > DRIVE_FLOOR;
    bool b_usable = s.sat_kind2 < SAT_KIND_COUNT && drive_on;
    if (b.exciter_on) drive_on = b_usable = true;
    if (!s.tone_on) drive_on = b_usable = false;
    b.work = s.tone_on && ((a_real && drive_on) || (!a_real && b_usable) || b.exciter_on);
    b.exciter = s.exciter;
    b.mix = s.tone_mix;
    b.tilt_on = std::fabs(s.tilt) > TILT_FLOOR;
    b.path = os_path(t.oversampling_latency, s.os_tone, s.oversample);
    b.latency = os_path_latency(b.path, t.oversampling_latency);

    if (!t.designed || std::fabs(s.exc_freq - t.exciter_freq) > EXCITER_FREQ_STEP) {
        t.exciter_lp.a = one_pole_coeff(t.rate, s.exc_freq, 1.0f);
        t.exciter_freq = s.exc_freq;
    }
    if (!t.designed || s.low_db != t.low_db || s.presence_db != t.presence_db || s.air_db != t.air_db) {
        const auto sweet = tone_sweetening_design(t.rate, s.low_db, s.presence_db, s.air_db);
        t.eq.warmth.c = sweet[0];
        t.eq.presence.c = sweet[1];
        t.eq.air.c = sweet[2];
        t.low_db = s.low_db;
        t.presence_db = s.presence_db;
        t.air_db = s.air_db;
    }
    if (!t.designed || std::fabs(s.tilt - t.tilt) > TILT_FLOOR) {
        const auto tilt = tone_tilt_design(t.rate, s.tilt);
        t.eq.tilt_low.c = tilt[0];
        t.eq.tilt_high.c = tilt[1];
        t.tilt = s.tilt;
    }
    t.designed = true;
}

float tone_tick(Tone& t, std::span<Oversampler, TONE_OVERSAMPLERS> os, float x) noexcept {
    const ToneBlock& b = t.block;
    delay_ring_push(t.dry, x);
    const float dry = b.latency == 0 ? x : delay_ring_at(t.dry, b.latency + 1);

    const float ramp = activity_step(t.activity, b.work && std::fabs(x) >= ACTIVITY_SILENCE);
    float sat = dry;
    float exc = 0.0f;
    if (t.activity.running) {
        const float shaped = os_path_run(b.path, os[TONE_OS_SAT], os[TONE_OS_SAT_INNER], x,
                                         [&](float u) { return tone_blend(b.shaper, u); });
        sat = dry + (shaped - dry) * ramp;
        if (b.exciter_on) {
            const float band = x - one_pole_process(t.exciter_lp, x);
            exc = os_path_run(b.path, os[TONE_OS_EXCITER], os[TONE_OS_EXCITER_INNER], band, exciter_curve) *
                  ramp;
        }
        float delta = sat - dry;
        delta -= one_pole_process(t.dc, delta);
        sat = dry + delta;
    }

    const float out = sweeten(b, t.eq, sat, exc, dry);
    if (!std::isfinite(out)) {
        start_clean(t, os);
        return 0.0f;
    }
    return out;
}

namespace {

constexpr std::size_t PIECE = 128;  // samples of a 2x piece, its scratch on the stack

// One section run through tone_side, tone_tick and tone_dry, sample after sample.
void ticks(Tone& t, std::span<Oversampler, TONE_OVERSAMPLERS> os, std::span<float> mid, std::span<float> side,
           std::span<float> dry) noexcept {
    for (std::size_t k = 0; k < mid.size(); ++k) {
        side[k] = tone_side(t, side[k]);
        mid[k] = tone_tick(t, os, mid[k]);
        dry[k] = tone_dry(t);
    }
}

// A shaper S through the 2x path over the stretch `x`, into `out`: up, shaped and down as runs,
// which os_run_2x gives sample by sample with the same arithmetic. S shapes a run in place.
template <class Shaper>
void shape_2x(Oversampler& os, std::span<const float> x, std::span<float> out, Shaper&& shaper) noexcept {
    const std::size_t n = x.size();
    std::array<float, PIECE> v;
    std::array<float, 2 * PIECE> y;
    std::array<float, 2 * PIECE + OS_TAPS> work;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) store4(v.data() + i, 2.0f * load4(x.data() + i));
    for (; i < n; ++i) v[i] = 2.0f * x[i];
    os_upsample_run(os, std::span(v).first(n), std::span(y).first(2 * n), work);
    shaper(std::span(y).first(2 * n));
    os_downsample_run(os, std::span(y).first(2 * n), out, work);
}

// tone_tick's work over a piece of at most PIECE samples on the 2x path, in passes: the activity
// and the exciter's band sample by sample, the oversampled shapers over each stretch the section
// runs, the dry path, the DC blocker, then the EQ over the piece and the blend. A non-finite output
// starts the section clean, which leaves nothing of the passes ahead of it: the rest of the piece
// goes through the ticks.
void piece_2x(Tone& t, std::span<Oversampler, TONE_OVERSAMPLERS> os, std::span<float> mid,
              std::span<float> side, std::span<float> dry) noexcept {
    const ToneBlock& b = t.block;
    const std::size_t n = mid.size();
    std::array<float, PIECE> ramp, band, shaped, excited;
    std::array<bool, PIECE> running;
    const ToneCurves curves = tone_curves(b.shaper);
    bool all_running = true;  // one stretch, with no search for its ends
    for (std::size_t k = 0; k < n; ++k) {
        Activity& a = t.activity;
        if (a.running && a.countdown == 0 && a.ramp == 1.0f && b.work && !b.exciter_on) {
            // At full weight with work to do, activity_step holds the ramp at 1 and idle at 0.
            const std::size_t from = k;
            while (k < n && std::fabs(mid[k]) >= ACTIVITY_SILENCE) ramp[k++] = 1.0f;
            std::fill(running.begin() + static_cast<std::ptrdiff_t>(from),
                      running.begin() + static_cast<std::ptrdiff_t>(k), true);
            if (k > from) a.idle = 0;
            if (k == n) break;
        }
        const float x = mid[k];
        ramp[k] = activity_step(a, b.work && std::fabs(x) >= ACTIVITY_SILENCE);
        running[k] = a.running;
        all_running &= a.running;
        if (running[k] && b.exciter_on) band[k] = x - one_pole_process(t.exciter_lp, x);
    }
    for (std::size_t from = 0; from < n;) {
        if (!running[from]) {
            ++from;
            continue;
        }
        std::size_t to = all_running ? n : from;
        while (to < n && running[to]) ++to;
        const std::size_t len = to - from;
        shape_2x(os[TONE_OS_SAT], std::span<const float>(mid).subspan(from, len),
                 std::span(shaped).subspan(from, len),
                 [&](std::span<float> y) { tone_blend_run(curves, y); });
        if (b.exciter_on)
            shape_2x(os[TONE_OS_EXCITER], std::span<const float>(band).subspan(from, len),
                     std::span(excited).subspan(from, len),
                     [](std::span<float> y) { Kernel<exciter_run>::run(y.data(), y.size()); });
        from = to;
    }
    // The dry path and the side through their rings a stretch at a time (the side's inputs kept
    // for the ticks should the piece start clean), then the shaped samples faded in against the
    // dry and through the DC blocker, sample by sample.
    std::array<float, PIECE> d, side_in, y;
    std::copy_n(mid.data(), n, d.data());
    std::copy_n(side.data(), n, side_in.data());
    delay_ring_delay(t.dry, std::span(d).first(n), b.latency);
    delay_ring_delay(t.side, side, b.latency);
    OnePole dc = t.dc;
    const auto fade = [&] [[gnu::always_inline]] (auto exciter, auto shaper) {
        for (std::size_t k = 0; k < n; ++k) {
            float sat = d[k];
            float exc = 0.0f;
            if (running[k]) {
                sat = d[k] + (shaped[k] - d[k]) * ramp[k];
                if (exciter) exc = excited[k] * ramp[k];
                float delta = sat - d[k];
                delta -= one_pole_process(dc, delta);
                sat = d[k] + delta;
            }
            y[k] = shaper ? sat + exc * b.exciter * EXCITER_GAIN : sat;
        }
    };
    if (b.shaper.on) {
        b.exciter_on ? fade(std::true_type{}, std::true_type{}) : fade(std::false_type{}, std::true_type{});
    } else {
        b.exciter_on ? fade(std::true_type{}, std::false_type{}) : fade(std::false_type{}, std::false_type{});
    }
    // sweeten's EQ and tilt over the piece, filter after filter, and its blend with the dry, four
    // samples side by side; stored once every output is known finite.
    std::array<Biquad, 5> eq{t.eq.warmth, t.eq.presence, t.eq.air, t.eq.tilt_low, t.eq.tilt_high};
    std::size_t good = n;
    if (b.shaper.on) {
        biquad_cascade_run(std::span(eq).first(b.tilt_on ? 5 : 3), std::span(y).first(n));
        std::size_t k = 0;
        for (; k + 4 <= n; k += 4) {
            const Vec4 dk = load4(d.data() + k);
            store4(y.data() + k, dk + (load4(y.data() + k) - dk) * b.mix);
        }
        for (; k < n; ++k) y[k] = d[k] + (y[k] - d[k]) * b.mix;
    }
    const std::span<const float> out = std::span(y).first(n);
    if (!span_finite(out))
        good = static_cast<std::size_t>(std::ranges::find_if(out, [](float v) { return !std::isfinite(v); }) -
                                        out.begin());
    std::copy_n(y.data(), good, mid.data());
    std::copy_n(d.data(), good, dry.data());
    if (good < n) {
        start_clean(t, os);
        mid[good] = 0.0f;
        dry[good] = tone_dry(t);
        std::copy_n(side_in.data() + good + 1, n - good - 1, side.data() + good + 1);
        ticks(t, os, mid.subspan(good + 1), side.subspan(good + 1), dry.subspan(good + 1));
        return;
    }
    t.eq = {.warmth = eq[0], .presence = eq[1], .air = eq[2], .tilt_low = eq[3], .tilt_high = eq[4]};
    t.dc = dc;
}

}  // namespace

void tone_run(Tone& t, std::span<Oversampler, TONE_OVERSAMPLERS> os, std::span<float> mid,
              std::span<float> side, std::span<float> dry) noexcept {
    if (t.block.work || t.activity.running) {
        if (t.block.path != OsPath::two_x) {
            ticks(t, os, mid, side, dry);
            return;
        }
        for (std::size_t from = 0; from < mid.size(); from += PIECE) {
            const std::size_t n = std::min(PIECE, mid.size() - from);
            piece_2x(t, os, mid.subspan(from, n), side.subspan(from, n), dry.subspan(from, n));
        }
        return;
    }
    // At rest for the whole run (nothing starts it while the block has no work): the dry path
    // through the EQ alone, the block's values and the filters in locals that stay in registers.
    const ToneBlock b = t.block;
    ToneEq eq = t.eq;
    for (std::size_t k = 0; k < mid.size(); ++k) {
        side[k] = tone_side(t, side[k]);
        const float x = mid[k];
        delay_ring_push(t.dry, x);
        const float d = b.latency == 0 ? x : delay_ring_at(t.dry, b.latency + 1);
        mid[k] = sweeten(b, eq, d, 0.0f, d);
        dry[k] = d;
        if (!std::isfinite(mid[k])) {
            start_clean(t, os);
            eq = t.eq;
            mid[k] = 0.0f;
            dry[k] = tone_dry(t);
        }
    }
    t.eq = eq;
}

std::array<BiquadCoeffs, 3> tone_sweetening_design(float rate, float low_db, float presence_db,
                                                   float air_db) noexcept {
    const Band bell{.on = true,
                    .kind = BAND_BELL,
                    .freq = std::min(0.45f * rate, TONE_PRESENCE_HZ),
                    .gain = presence_db,
                    .q = TONE_PRESENCE_Q};
    return {low_shelf_coeffs(rate, TONE_WARMTH_HZ, low_db), design_biquad(rate, bell),
            high_shelf_coeffs(rate, TONE_AIR_HZ, air_db)};
}

std::array<BiquadCoeffs, 2> tone_tilt_design(float rate, float tilt_db) noexcept {
    return {low_shelf_coeffs(rate, TONE_TILT_LOW_HZ, -0.5f * tilt_db),
            high_shelf_coeffs(rate, TONE_TILT_HIGH_HZ, 0.5f * tilt_db)};
}

}  // namespace keld
