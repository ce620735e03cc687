#include "keld/stages/repair/cleanup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/gain.h"
#include "keld/dsp/instruction_set.h"
#include "keld/dsp/span_mix.h"
#include "keld/dsp/span_peak.h"

namespace keld {
namespace {

constexpr float GATE_OFF_DB = -79.9f;
constexpr float GATE_HYSTERESIS_DB = 4.0f;
constexpr float GATE_HOLD_S = 0.05f;
constexpr float MEAN_SQUARE_STEP = 0.0005f;
constexpr float ACTIVE = 0.001f;  // amounts at or below this leave their stage out

// The 24 dB/oct Butterworth pair: RBJ high-passes with Q 0.54 and 1.31.
BiquadCoeffs high_pass(float rate, float freq, float q_divisor) noexcept {
    const float f = std::clamp(freq, 10.0f, std::max(10.0f, 0.45f * rate));
    const float w = TWO_PI_F * f / rate;
    const float c = std::cos(w);
    const float alpha = std::sin(w) / q_divisor;
    const float a0 = 1.0f + alpha;
    return {.b0 = (1.0f + c) / 2.0f / a0,
            .b1 = -(1.0f + c) / a0,
            .b2 = (1.0f + c) / 2.0f / a0,
            .a1 = -2.0f * c / a0,
            .a2 = (1.0f - alpha) / a0};
}

void design_dehum(CleanupState& c, float f) noexcept {
    for (std::size_t h = 0; h < c.dehum.size(); ++h) {
        const Band notch{.on = true,
                         .kind = BAND_NOTCH,
                         .freq = f * static_cast<float>(h + 1),
                         .gain = 0.0f,
                         .q = 12.0f,
                         .dyn_thr = -30.0f,
                         .dyn_range = -6.0f};
        c.dehum[h].c = design_biquad(c.rate, notch);  // the notch states carry on
    }
    c.dehum_for = f;
}

float plosive(CleanupState& c, float x) noexcept {
    const float lp = one_pole_process(c.plosive_lp, x);
    const float a = std::fabs(lp);
    c.plosive_env = a + (c.plosive_env - a) * (a > c.plosive_env ? c.k.plosive_attack : c.k.plosive_release);
    const float t = c.block.plosive_threshold;
    if (c.plosive_env <= t) return x;
    // Only the lows are turned down.
    return x - lp + lp * std::pow(t / c.plosive_env, 0.85f);
}

float declick(CleanupState& c, float x) noexcept {
    const float lp = one_pole_process(c.click_lp, x);
    const float d = x - lp;
    const float a = std::fabs(d);
    c.click_fast = a > c.click_fast ? a : a + (c.click_fast - a) * c.k.click_fast;
    c.click_slow = a + (c.click_slow - a) * c.k.click_slow;
    float target = 1.0f;
    const float k = c.block.click_ratio;
    if (c.click_fast > 0.002f && c.click_fast > std::max(c.click_slow, 1e-5f) * k)
        target = std::clamp(c.click_slow * k / c.click_fast, 0.02f, 1.0f);
    c.click_gain =
        target + (c.click_gain - target) * (c.click_gain > target ? c.k.click_close : c.k.click_open);
    if (c.click_gain < 0.7f) c.meters.click = 1.0f;
    const float y = lp + c.click_gain * d;
    c.meters.click_change = std::fabs(y - x);
    c.meters.click_max = std::max(c.meters.click_max, c.meters.click_change);
    return y;
}

float gate(CleanupState& c, const Settings& s, float x) noexcept {
    const float level = 20.0f * std::log10(std::max(c.gate_env, 1e-9f));
    if (level > s.gate_db) {
        c.gate_open = true;
        c.gate_hold = c.k.gate_hold;
    } else if (level < c.block.gate_close_db) {
        if (c.gate_hold > 0) {
            --c.gate_hold;
        } else {
            c.gate_open = false;
        }
    }
    float target = 1.0f, coef = c.k.gate_open;
    if (!c.gate_open) {
        target = s.gate_range == 0.0f ? 1.0f : c.block.gate_floor;
        coef = c.block.gate_release;
    }
    c.gate_gain = target + (c.gate_gain - target) * coef;
    c.meters.gate_gain_min = std::min(c.meters.gate_gain_min, c.gate_gain);
    c.meters.gate_level_max_db = std::max(c.meters.gate_level_max_db, level);
    return x * c.gate_gain;
}

float breath(CleanupState& c, float x) noexcept {
    const float lp = one_pole_process(c.breath_lp, x);
    const float h = x - lp;
    const float x2 = x * x, h2 = h * h;
    c.breath_p = x2 + (c.breath_p - x2) * c.k.breath_power;
    c.breath_ph = h2 + (c.breath_ph - h2) * c.k.breath_power;
    const float p = c.breath_p;
    c.breath_peak = p > c.breath_peak ? p : p + (c.breath_peak - p) * c.k.breath_peak;
    const float rel = 10.0f * std::log10(std::max(p / std::max(c.breath_peak, 1e-12f), 1e-12f));
    const float hf = c.breath_ph / std::max(p, 1e-12f);
    // Silence, a voiced sound, or a sound near the phrase level keeps its level.
    const bool keep = p <= 1e-9f || hf <= 0.35f || rel >= -18.0f;
    const float target = keep ? 1.0f : c.block.breath_gain;
    c.breath_gain =
        target + (c.breath_gain - target) * (c.breath_gain > target ? c.k.breath_down : c.k.breath_up);
    return x * c.breath_gain;
}

float leveler(CleanupState& c, const Settings& s, float x) noexcept {
    const float x2 = x * x;
    c.lev_ms = x2 + (c.lev_ms - x2) * c.k.lev_power;
    const float level = 10.0f * std::log10(std::max(c.lev_ms, 1e-12f));
    // In silence the correction drifts back to 0 dB.
    const float target = level > -50.0f ? std::clamp((s.lev_target - level) * s.leveler, -12.0f, 12.0f)
                                        : c.lev_gain_db * 0.9995f;
    c.lev_gain_db = target + (c.lev_gain_db - target) * c.k.lev_gain;
    return c.lev_gain_db == 0.0f ? x : x * std::exp(c.lev_gain_db * DB_TO_GAIN);
}

}  // namespace

CleanupState cleanup_new(float rate) noexcept {
    CleanupState c;
    c.rate = rate;
    c.k = {.plosive_attack = time_constant_coeff(0.0002f, rate),
           .plosive_release = time_constant_coeff(0.06f, rate),
           .click_fast = time_constant_coeff(0.001f, rate),
           .click_slow = time_constant_coeff(0.03f, rate),
           .click_close = time_constant_coeff(0.0001f, rate),
           .click_open = time_constant_coeff(0.004f, rate),
           .gate_attack = time_constant_coeff(0.0005f, rate),
           .gate_release_env = time_constant_coeff(0.03f, rate),
           .gate_open = time_constant_coeff(0.001f, rate),
           .breath_power = time_constant_coeff(0.02f, rate),
           .breath_peak = time_constant_coeff(1.5f, rate),
           .breath_down = time_constant_coeff(0.015f, rate),
           .breath_up = time_constant_coeff(0.008f, rate),
           .lev_power = time_constant_coeff(0.25f, rate),
           .lev_gain = time_constant_coeff(0.12f, rate),
           .gate_hold = static_cast<std::uint64_t>(std::floor(GATE_HOLD_S * rate))};
    c.plosive_lp.a = one_pole_coeff(rate, 150.0f);
    c.click_lp.a = one_pole_coeff(rate, 2800.0f);
    c.breath_lp.a = one_pole_coeff(rate, 2500.0f);
    c.hpf_for = std::numeric_limits<float>::quiet_NaN();
    return c;
}

void cleanup_reset(CleanupState& c) noexcept {
    c = cleanup_new(c.rate);
}

namespace {

// After a non-finite sample: filter states, envelopes and gains as new; designs and meters stay,
// since the block's refresh has already run.
void recover(CleanupState& c) noexcept {
    CleanupState fresh = cleanup_new(c.rate);
    fresh.hpf_for = c.hpf_for;
    fresh.dehum_for = c.dehum_for;
    for (std::size_t i = 0; i < c.hpf.size(); ++i) fresh.hpf[i].c = c.hpf[i].c;
    for (std::size_t i = 0; i < c.dehum.size(); ++i) fresh.dehum[i].c = c.dehum[i].c;
    fresh.block = c.block;
    fresh.meters = c.meters;
    c = fresh;
}

}  // namespace

void cleanup_refresh(CleanupState& c, const Settings& s) noexcept {
    if (!(s.hpf == c.hpf_for)) {
        c.hpf[0].c = high_pass(c.rate, s.hpf, 1.08f);
        c.hpf[1].c = high_pass(c.rate, s.hpf, 2.62f);
        c.hpf_for = s.hpf;
    }
    c.block.plosive_threshold = std::exp((-12.0f - 26.0f * s.plosive) * DB_TO_GAIN);
    c.block.click_ratio = 7.0f - 4.5f * s.declick;
    c.block.gate_close_db = s.gate_db - GATE_HYSTERESIS_DB;
    c.block.gate_floor = std::exp(-s.gate_range * DB_TO_GAIN);
    c.block.gate_release =
        s.gate_release > 0.0f ? time_constant_coeff(s.gate_release / 1000.0f, c.rate) : 0.0f;
    c.block.breath_gain = s.breath == 0.0f ? 1.0f : std::exp(-24.0f * s.breath * DB_TO_GAIN);
    c.meters.gate_level_max_db = -200.0f;
    c.meters.block_breath_max_db = 0.0f;
}

float cleanup_process(CleanupState& c, const Settings& s, float in) noexcept {
    CleanupMeters& m = c.meters;
    m.in_peak = std::max(m.in_peak, std::fabs(in));
    if (!s.clean_on) {
        if (std::isfinite(in)) m.mean_square += (in * in - m.mean_square) * MEAN_SQUARE_STEP;
        m.out_peak = std::max(m.out_peak, std::fabs(in));
        return in;
    }
    float x = biquad_process(c.hpf[1], biquad_process(c.hpf[0], in));
    if (s.dehum > 0.0f) {
        if (s.dehum != c.dehum_for) design_dehum(c, s.dehum);
        for (Biquad& notch : c.dehum) x = biquad_process(notch, x);
    }
    if (s.plosive > ACTIVE) x = plosive(c, x);
    m.click_change = 0.0f;
    if (s.declick > ACTIVE) x = declick(c, x);
    m.mean_square += (x * x - m.mean_square) * MEAN_SQUARE_STEP;

    const float a = std::fabs(x);
    c.gate_env = a + (c.gate_env - a) * (a > c.gate_env ? c.k.gate_attack : c.k.gate_release_env);
    if (s.gate_db > GATE_OFF_DB) {
        x = gate(c, s, x);
    } else {
        c.gate_gain = 1.0f;
    }
    m.gate_gain = c.gate_gain;

    m.breath_db = 0.0f;
    if (s.breath > ACTIVE) {
        x = breath(c, x);
        m.breath_db = -20.0f * std::log10(std::max(c.breath_gain, 1e-9f));
        m.breath_max_db = std::max(m.breath_max_db, m.breath_db);
        m.block_breath_max_db = std::max(m.block_breath_max_db, m.breath_db);
    }
    m.leveler_db = 0.0f;
    if (s.leveler > ACTIVE) {
        x = leveler(c, s, x);
        m.leveler_db = c.lev_gain_db;
    }

    const float out = in + (x - in) * s.clean_mix;
    if (!std::isfinite(out)) {
        recover(c);  // a kept NaN would silence the section until the next reset
        return out;
    }
    m.out_peak = std::max(m.out_peak, std::fabs(out));
    return out;
}

namespace {

// Stages run over slices of this many samples, the section's input kept on the stack for the mix;
// as long as the block process's slices of a mono section, so that each of its runs is one slice
// (every slice copies the state, for a non-finite result).
constexpr std::size_t SLICE = 256;

float fabs_max(float held, float v) noexcept {
    return std::max(held, std::fabs(v));
}

// plosive over a slice: the low-pass and the envelope first, sample by sample with their states in
// registers, then the turned-down lows, whose powers wait on no other sample's. With HIGH_PASS the
// section's high-pass pair runs in the same loop, sample by sample, so that the filters' chains of
// states and the tamer's run side by side instead of one after the other. `then` sees each output
// sample: in the first loop already, as if no envelope reached the threshold, so that its chains
// run beside those too; where one did, `restart` puts then's state back as it was before the slice
// and the last loop shows it the samples again, turned down.
template <bool HIGH_PASS, class Then, class Restart>
[[gnu::always_inline]] inline void plosive_run(CleanupState& c, std::span<float> x, Then&& then,
                                               Restart&& restart) noexcept {
    std::array<float, SLICE> low, env;
    std::array<Biquad, 2> hpf = c.hpf;
    OnePole lp = c.plosive_lp;
    float e = c.plosive_env;
    const float attack = c.k.plosive_attack, release = c.k.plosive_release;
    const float t = c.block.plosive_threshold;
    bool reached = false;
    for (std::size_t k = 0; k < x.size(); ++k) {
        if (HIGH_PASS) x[k] = biquad_process(hpf[1], biquad_process(hpf[0], x[k]));
        low[k] = one_pole_process(lp, x[k]);
        const float a = std::fabs(low[k]);
        e = a + (e - a) * (a > e ? attack : release);
        env[k] = e;
        reached = reached || !(e <= t);
        then(x[k]);
    }
    if (HIGH_PASS) c.hpf = hpf;
    c.plosive_lp = lp;
    c.plosive_env = e;
    if (!reached) return;
    restart();
    for (std::size_t k = 0; k < x.size(); ++k) {
        if (!(env[k] <= t)) x[k] = x[k] - low[k] + low[k] * std::pow(t / env[k], 0.85f);
        then(x[k]);
    }
}

// The section while on, stage by stage, from `in` (the slice's input) into `x`; false when a
// result went non-finite. The AVX2 build does the same scalar operations in fewer instructions
// (three-operand forms, no fused multiply-add).
[[gnu::always_inline]] inline bool cleanup_slice(CleanupState& c, const Settings& s,
                                                 std::span<const float> in, std::span<float> x,
                                                 CleanupPeaks& peaks) noexcept {
    CleanupMeters& m = c.meters;
    m.in_peak = span_peak(m.in_peak, x);
    // The mean square and the gate's envelope are tracked whether the gate is on or not. With the
    // gate off the loop holds no call: the envelope's coefficients stay in registers and its choice
    // between them is a select, not a branch that audio would mispredict.
    float ms = m.mean_square, env = c.gate_env;
    const float attack = c.k.gate_attack, release = c.k.gate_release_env;
    // The lambdas are inlined, so that each build of the kernel has their loops for its set.
    const auto track = [&] [[gnu::always_inline]] (float v) noexcept {
        ms += (v * v - ms) * MEAN_SQUARE_STEP;
        const float a = std::fabs(v);
        env = a + (env - a) * (a > env ? attack : release);
    };
    const bool gate_on = s.gate_db > GATE_OFF_DB;
    // With the click remover and the gate off, the tracking goes with the plosive tamer, its
    // chains beside the filters' (and again after the tamer's powers where they turn samples down).
    const bool track_in_plosive = s.plosive > ACTIVE && !(s.declick > ACTIVE) && !gate_on;
    const auto plosive = [&] [[gnu::always_inline]] (auto high_pass) noexcept {
        if (track_in_plosive) {
            const float ms_before = ms, env_before = env;
            plosive_run<high_pass()>(c, x, track, [&] {
                ms = ms_before;
                env = env_before;
            });
        } else {
            plosive_run<high_pass()>(
                c, x, [](float) noexcept {}, [] {});
        }
    };
    if (s.dehum > 0.0f) {
        if (s.dehum != c.dehum_for) design_dehum(c, s.dehum);
        std::array<Biquad, 6> chain{c.hpf[0], c.hpf[1], c.dehum[0], c.dehum[1], c.dehum[2], c.dehum[3]};
        biquad_cascade_run(chain, x);
        std::ranges::copy(std::span(chain).first<2>(), c.hpf.begin());
        std::ranges::copy(std::span(chain).last<4>(), c.dehum.begin());
        if (s.plosive > ACTIVE) plosive(std::false_type{});
    } else if (s.plosive > ACTIVE) {
        plosive(std::true_type{});
    } else {
        biquad_cascade_run(c.hpf, x);
    }
    if (s.declick > ACTIVE) {
        for (float& v : x) {
            v = declick(c, v);
            peaks.click_change = fabs_max(peaks.click_change, m.click_change);
        }
    } else {
        m.click_change = 0.0f;
    }
    if (gate_on) {
        for (float& v : x) {
            track(v);
            c.gate_env = env;
            v = gate(c, s, v);
            peaks.gate_gain = std::min(peaks.gate_gain, c.gate_gain);
        }
    } else if (!track_in_plosive) {
        for (const float v : x) track(v);
    }
    m.mean_square = ms;
    c.gate_env = env;
    if (!gate_on) {
        c.gate_gain = 1.0f;
        peaks.gate_gain = std::min(peaks.gate_gain, 1.0f);
    }
    m.gate_gain = c.gate_gain;
    m.breath_db = 0.0f;
    if (s.breath > ACTIVE) {
        for (float& v : x) {
            v = breath(c, v);
            m.breath_db = -20.0f * std::log10(std::max(c.breath_gain, 1e-9f));
            m.breath_max_db = std::max(m.breath_max_db, m.breath_db);
            m.block_breath_max_db = std::max(m.block_breath_max_db, m.breath_db);
            peaks.breath_db = fabs_max(peaks.breath_db, m.breath_db);
        }
    }
    m.leveler_db = 0.0f;
    if (s.leveler > ACTIVE) {
        for (float& v : x) v = leveler(c, s, v);
        m.leveler_db = c.lev_gain_db;
    }
    span_mix(in, x, x, s.clean_mix);
    m.out_peak = span_peak(m.out_peak, x);
    return span_finite(x);
}

}  // namespace

void cleanup_process_run(CleanupState& c, const Settings& s, std::span<float> x,
                         CleanupPeaks& peaks) noexcept {
    CleanupMeters& m = c.meters;
    if (!s.clean_on) {
        for (const float v : x) {
            m.in_peak = fabs_max(m.in_peak, v);
            if (std::isfinite(v)) m.mean_square += (v * v - m.mean_square) * MEAN_SQUARE_STEP;
            m.out_peak = fabs_max(m.out_peak, v);
        }
        return;
    }
    for (std::size_t from = 0; from < x.size(); from += SLICE) {
        const std::span<float> slice = x.subspan(from, std::min(SLICE, x.size() - from));
        const CleanupState before = c;
        const CleanupPeaks peaks_before = peaks;
        std::array<float, SLICE> in;
        std::ranges::copy(slice, in.begin());
        if (Kernel<cleanup_slice>::run(c, s, {in.data(), slice.size()}, slice, peaks)) continue;
        // A non-finite result resets the states where it occurs: sample by sample from the start.
        c = before;
        peaks = peaks_before;
        for (std::size_t k = 0; k < slice.size(); ++k) {
            slice[k] = cleanup_process(c, s, in[k]);
            peaks.gate_gain = std::min(peaks.gate_gain, m.gate_gain);
            peaks.breath_db = fabs_max(peaks.breath_db, m.breath_db);
            peaks.click_change = fabs_max(peaks.click_change, m.click_change);
        }
    }
}

}  // namespace keld
