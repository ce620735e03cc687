#include "keld/stages/eq/equaliser.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/span_mix.h"

namespace keld {
namespace {

constexpr std::uint64_t DYN_EVERY = 16;     // samples between dynamic gain updates
constexpr float DYN_STEP_DB = 0.05f;        // smaller changes are not applied
constexpr float DYN_FULL_RANGE_DB = 12.0f;  // above the threshold where the full range applies
constexpr float ENV_RISE = 0.01f;
constexpr float ENV_FALL = 0.0008f;

bool is_dynamic(const Band& b) noexcept {
    return b.dyn_on && b.kind <= BAND_HIGH_SHELF;
}

// The side-chain filter of a dynamic band: what the band's gain acts on.
BiquadCoeffs side_chain(float rate, const Band& b) noexcept {
    const float upper = 0.45f * rate;
    const float f = std::clamp(b.freq, 10.0f, std::max(upper, 10.0f));
    const float w = TWO_PI_F * f / rate;
    const float c = std::cos(w);
    const float s = std::sin(w);
    if (b.kind == BAND_BELL) {  // band-pass, 0 dB at the centre
        const float alpha = s / (2.0f * std::max(b.q, 0.3f));
        const float a0 = 1.0f + alpha;
        return {alpha / a0, 0.0f, -alpha / a0, -2.0f * c / a0, (1.0f - alpha) / a0};
    }
    const float alpha = s / SQRT2_F;
    const float a0 = 1.0f + alpha;
    if (b.kind == BAND_LOW_SHELF)
        return {(1.0f - c) / 2.0f / a0, (1.0f - c) / a0, (1.0f - c) / 2.0f / a0, -2.0f * c / a0,
                (1.0f - alpha) / a0};
    return {(1.0f + c) / 2.0f / a0, -(1.0f + c) / a0, (1.0f + c) / 2.0f / a0, -2.0f * c / a0,
            (1.0f - alpha) / a0};
}

BiquadCoeffs band_design(float rate, Band b, float dyn_db) noexcept {
    b.gain += dyn_db;
    return design_biquad(rate, b);
}

void clear_states(EqState& eq) noexcept {
    for (std::size_t i = 0; i < EQ_BANDS; ++i) {
        eq.band[i].s1 = eq.band[i].s2 = 0.0f;
        eq.side[i].s1 = eq.side[i].s2 = 0.0f;
        eq.env[i] = 0.0f;
    }
}

}  // namespace

EqState eq_new(float rate) noexcept {
    EqState eq;
    eq.rate = rate;
    // No band is equal to a NaN frequency: the first refresh looks at every band.
    for (Band& b : eq.cached) b.freq = std::numeric_limits<float>::quiet_NaN();
    return eq;
}

void eq_refresh(EqState& eq, const EqBands& bands) noexcept {
    for (std::size_t i = 0; i < EQ_BANDS; ++i) {
        const Band& b = bands[i];
        if (b == eq.cached[i]) continue;
        eq.cached[i] = b;
        const bool was_active = eq.active[i] != 0;
        // A band that is off, or no longer dynamic, drops its dynamic gain: a stale cut would stay.
        if (!b.on || !is_dynamic(b)) eq.dyn_target[i] = eq.dyn_applied[i] = 0.0f;
        if (!b.on || (b.kind <= BAND_HIGH_SHELF && !b.dyn_on && std::fabs(b.gain) < 0.01f)) {
            eq.active[i] = 0;
            continue;
        }
        eq.band[i].c = band_design(eq.rate, b, eq.dyn_applied[i]);
        if (!was_active) eq.band[i].s1 = eq.band[i].s2 = 0.0f;
        if (is_dynamic(b)) eq.side[i].c = side_chain(eq.rate, b);
        eq.active[i] = 1;
    }
}

float eq_process(EqState& eq, const Settings& s, float in) noexcept {
    ++eq.counter;
    if (!s.eq_on) return in;
    const bool update = eq.counter % DYN_EVERY == 0;
    float x = in;
    for (std::size_t i = 0; i < EQ_BANDS; ++i) {
        if (!eq.active[i]) continue;
        const Band& b = eq.cached[i];
        if (is_dynamic(b)) {
            const float a = std::fabs(biquad_process(eq.side[i], x));
            eq.env[i] += (a - eq.env[i]) * (a > eq.env[i] ? ENV_RISE : ENV_FALL);
            if (update) {
                const float level = 20.0f * std::log10(std::max(eq.env[i], 1e-6f));
                const float target =
                    b.dyn_range * std::clamp((level - b.dyn_thr) / DYN_FULL_RANGE_DB, 0.0f, 1.0f);
                eq.dyn_target[i] = target;
                if (std::fabs(target - eq.dyn_applied[i]) > DYN_STEP_DB) {
                    eq.band[i].c = band_design(eq.rate, b, target);
                    eq.dyn_applied[i] = target;
                }
            }
        }
        x = biquad_process(eq.band[i], x);
    }
    const float y = in + (x - in) * s.eq_mix;
    if (!std::isfinite(y)) clear_states(eq);  // a kept NaN would silence the section
    return y;
}

namespace {

// One dynamic band over a run: its side-chain hears the band's own input, and its design follows
// the level every DYN_EVERY samples of the section's count, as in eq_process.
void dynamic_band_run(EqState& eq, std::size_t i, std::uint64_t counter, std::span<float> x) noexcept {
    const Band& b = eq.cached[i];
    Biquad f = eq.band[i], side = eq.side[i];
    float env = eq.env[i];
    for (float& v : x) {
        const float a = std::fabs(biquad_process(side, v));
        env += (a - env) * (a > env ? ENV_RISE : ENV_FALL);
        if (++counter % DYN_EVERY == 0) {
            const float level = 20.0f * std::log10(std::max(env, 1e-6f));
            const float target =
                b.dyn_range * std::clamp((level - b.dyn_thr) / DYN_FULL_RANGE_DB, 0.0f, 1.0f);
            eq.dyn_target[i] = target;
            if (std::fabs(target - eq.dyn_applied[i]) > DYN_STEP_DB) {
                f.c = band_design(eq.rate, b, target);
                eq.dyn_applied[i] = target;
            }
        }
        v = biquad_process(f, v);
    }
    eq.band[i] = f;
    eq.side[i] = side;
    eq.env[i] = env;
}

}  // namespace

void eq_process_run(EqState& eq, const Settings& s, std::span<const float> in,
                    std::span<float> out) noexcept {
    const std::uint64_t counter = eq.counter;
    if (!s.eq_on) {
        eq.counter += in.size();
        std::copy(in.begin(), in.end(), out.begin());
        return;
    }
    // Each band depends only on the band before it: running the bands one after another over the
    // whole run gives the same samples as running the run sample by sample.
    const EqState before = eq;
    std::copy(in.begin(), in.end(), out.begin());
    // Static bands next to each other run as one cascade.
    std::array<Biquad, EQ_BANDS> cascade;
    std::array<std::size_t, EQ_BANDS> band_of{};
    std::size_t count = 0;
    const auto run_cascade = [&] {
        biquad_cascade_run({cascade.data(), count}, out);
        for (std::size_t j = 0; j < count; ++j) eq.band[band_of[j]] = cascade[j];
        count = 0;
    };
    for (std::size_t i = 0; i < EQ_BANDS; ++i) {
        if (!eq.active[i]) continue;
        if (is_dynamic(eq.cached[i])) {
            run_cascade();
            dynamic_band_run(eq, i, counter, out);
        } else {
            cascade[count] = eq.band[i];
            band_of[count++] = i;
        }
    }
    run_cascade();
    span_mix(in, out, out, s.eq_mix);
    eq.counter = counter + in.size();
    if (span_finite(out)) return;
    // A non-finite sample clears the states where it occurs: sample by sample from the start.
    eq = before;
    for (std::size_t k = 0; k < in.size(); ++k) out[k] = eq_process(eq, s, in[k]);
}

EqSection eq_section_new(float rate, bool linear_phase) {
    EqSection eq;
    eq.iir = eq_new(rate);
    if (linear_phase) {
        eq.linear = std::make_unique<LinearPhaseEq>(lineq_new(rate));
        eq.side_ring.assign(LINEQ_DELAY, 0.0f);
        eq.dry_ring.assign(LINEQ_DELAY, StereoSample{});
    }
    return eq;
}

void eq_section_reset(EqSection& eq) noexcept {
    eq.iir = eq_new(eq.iir.rate);
    if (eq.linear) lineq_reset(*eq.linear);
    std::ranges::fill(eq.side_ring, 0.0f);
    eq.side_pos = 0;
    std::ranges::fill(eq.dry_ring, StereoSample{});
    eq.dry_pos = 0;
    eq.dry = {};
    eq.linear_on = false;
}

void eq_section_refresh(EqSection& eq, const Settings& s, bool linear) noexcept {
    linear = linear && eq.linear;
    if (linear != eq.linear_on) {
        eq.linear_on = linear;
        if (eq.linear) lineq_clear(*eq.linear);
        std::ranges::fill(eq.side_ring, 0.0f);
        eq.side_pos = 0;
        std::ranges::fill(eq.dry_ring, StereoSample{});
        eq.dry_pos = 0;
        eq.dry = {};
    }
    if (linear) {
        lineq_offer_bands(*eq.linear, s.eq);
    } else {
        eq_refresh(eq.iir, s.eq);
    }
}

MidSide eq_section_process(EqSection& eq, const Settings& s, MidSide in) noexcept {
    if (!eq.linear_on) return {eq_process(eq.iir, s, in.mid), in.side};
    const float side = eq.side_ring[eq.side_pos];
    eq.side_ring[eq.side_pos] = in.side;
    if (++eq.side_pos == eq.side_ring.size()) eq.side_pos = 0;
    return {lineq_sample(*eq.linear, in.mid, s.eq_on, s.eq_mix), side};
}

void eq_section_dry(EqSection& eq, StereoSample in) noexcept {
    eq.dry = eq.dry_ring[eq.dry_pos];
    eq.dry_ring[eq.dry_pos] = in;
    if (++eq.dry_pos == eq.dry_ring.size()) eq.dry_pos = 0;
}

}  // namespace keld
