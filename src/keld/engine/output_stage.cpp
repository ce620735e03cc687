#include "keld/engine/output_stage.h"

// Index
// - [SECTION] Designs
// - [SECTION] Construction and reset
// - [SECTION] Per-block updates
// - [SECTION] Per-sample units
// - [SECTION] Output pass
// - [SECTION] Block end

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include <xmmintrin.h>

#include "keld/dsp/delay_ring.h"
#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/gain.h"
#include "keld/dsp/instruction_set.h"
#include "keld/dsp/span_mix.h"
#include "keld/dsp/span_peak.h"
#include "keld/dsp/vec4.h"
#include "keld/engine/chain_engine.h"
#include "keld/engine/chain_latency.h"
#include "keld/engine/frame_bands_body.h"
#include "keld/records/match_eq_bands.h"

namespace keld {
namespace {

constexpr float GAIN_SMOOTHING_S = 0.02f;
constexpr float SNAP = 0.0001f;
constexpr float NEUTRAL_DB = 0.01f;
constexpr float UNITY = 0.9999f;
constexpr float SIDE_LC_MIN_HZ = 20.5f;
constexpr float SIDE_AIR_HZ = 10000.0f;
constexpr float MID_PRESENCE_HZ = 3000.0f;
constexpr float MID_PRESENCE_Q = 0.8f;
constexpr std::array<float, MATCH_BANDS> MATCH_HZ = MATCH_EQ_CENTRES_HZ;
constexpr float MATCH_Q = 1.6f;
constexpr float MATCH_MOVE_DB = 0.005f;
constexpr float POCKET_BASE_HZ = 200.0f;
constexpr float POCKET_SPLIT_Q = 1.4f;
constexpr float POCKET_LIFT_Q = 1.2f;
constexpr std::uint64_t POCKET_EVERY = 32;
constexpr float POCKET_MOVE_DB = 0.05f;
constexpr float POCKET_FLOOR_DB = -60.0f;
constexpr float RIDER_WEIGHT_HP_HZ = 38.0f;
constexpr float RIDER_WEIGHT_SHELF_HZ = 1500.0f;
constexpr float RIDER_SILENCE_DB = -50.0f;
constexpr float RIDER_DEFAULT_REFERENCE_DB = -6.0f;
constexpr float BUS_PRESENCE_HZ = 2800.0f;
constexpr float CARVE_Q = 0.8f;
constexpr float CARVE_ACTIVE_DB = -0.05f;
constexpr float LEAD_PRESENCE_Q = 0.7f;
constexpr float UNLIMITED_CLAMP = 4.0f;
constexpr float MATCH_RATE = 0.00005f;  // per-sample step of the bypass level match powers

// The square root as the one instruction: std::sqrt keeps a library call for a negative input (for
// errno), and a call in the mix's loop has GCC keep the loop's values on the stack. Same value.
float root(float x) noexcept {
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(x)));
}

// The bypass level match's wet-to-dry level ratio.
float level_ratio_of(float wet_power, float dry_power) noexcept {
    return std::clamp(root(wet_power / dry_power), 0.1f, 8.0f);
}

float db_of_power(float p) noexcept {
    return 10.0f * std::log10(std::max(p, 1e-12f));
}

constexpr std::uint32_t MAGNITUDE_BITS = 0x7fffffffu;  // all but the sign: |x|
constexpr std::uint32_t ALL_BITS = 0xffffffffu;

Vec4 magnitude(Vec4 x) noexcept {
    return std::bit_cast<Vec4>(std::bit_cast<Bits4>(x) & MAGNITUDE_BITS);
}

// Whether every lane of a comparison's mask is set.
template <class Mask>
bool lanes_all(Mask m) noexcept {
    return (m[0] & m[1] & m[2] & m[3]) != 0;
}

// One step of one-poles side by side, each x += (in - x) x step as one at a time would.
Vec4 one_pole(Vec4 x, Vec4 in, Vec4 step) noexcept {
    return x + (in - x) * step;
}

// [SECTION] Designs

// RBJ band-pass with 0 dB peak gain.
BiquadCoeffs band_pass(float rate, float freq, float q) noexcept {
    const float f = std::clamp(freq, 10.0f, std::max(0.45f * rate, 10.0f));
    const float w = TWO_PI_F * f / rate;
    const float alpha = std::sin(w) / (2.0f * q);
    const float a0 = 1.0f + alpha;
    return {.b0 = alpha / a0,
            .b1 = 0.0f,
            .b2 = -alpha / a0,
            .a1 = -2.0f * std::cos(w) / a0,
            .a2 = (1.0f - alpha) / a0};
}

BiquadCoeffs bell(float rate, float freq, float q, float gain_db) noexcept {
    return design_biquad(rate, Band{.on = true, .kind = BAND_BELL, .freq = freq, .gain = gain_db, .q = q});
}

void set_coeffs(std::array<Biquad, 2>& pair, BiquadCoeffs c) noexcept {
    pair[0].c = pair[1].c = c;
}

void clear_states(std::array<Biquad, 2>& pair) noexcept {
    for (Biquad& b : pair) b.s1 = b.s2 = 0.0f;
}

float pocket_hz(std::size_t k) noexcept {
    return POCKET_BASE_HZ * static_cast<float>(1u << k);
}

}  // namespace

// [SECTION] Construction and reset

OutputStage output_stage_new(float rate, bool oversampled, std::uint64_t lookahead,
                             std::uint64_t lookahead_2x, std::uint64_t max_latency) {
    OutputStage o;
    const std::size_t dry = ring_length(max_latency + 1);
    o.dry_l.resize(dry);
    o.dry_r.resize(dry);
    o.dry_mask = dry - 1;
    o.oversampled = oversampled;
    o.limiter = limiter_new(rate, lookahead);
    o.limiter_2x = limiter_new(2.0f * rate, lookahead_2x);
    if (oversampled) o.guard = true_peak_guard_new(rate);
    o.lanes = std::make_unique<OutputLanes>();
    output_stage_reset(o, rate);
    return o;
}

void output_stage_reset(OutputStage& o, float rate) noexcept {
    o.output_gain = o.mix_gain = o.loud_gain = 1.0f;
    o.balance = o.loud_db = 0.0f;
    std::ranges::fill(o.dry_l, 0.0f);
    std::ranges::fill(o.dry_r, 0.0f);
    o.dry_pos = 0;
    o.ms = {};
    o.match = {};

    BeatPocket& p = o.pocket;
    p = {};
    for (std::size_t k = 0; k < POCKET_BANDS; ++k) {
        p.vocal_bands[k].c = p.beat_bands[k].c = band_pass(rate, pocket_hz(k), POCKET_SPLIT_Q);
        set_coeffs(p.lifts[k], PASS_THROUGH_COEFFS);
    }
    p.masking.fill(POCKET_FLOOR_DB);
    p.applied.fill(std::numeric_limits<float>::quiet_NaN());
    p.attack = time_constant_coeff(0.01f, rate);
    p.release = time_constant_coeff(0.15f, rate);
    p.rise = std::exp(-static_cast<float>(POCKET_EVERY) / (0.03f * rate));
    p.fall = std::exp(-static_cast<float>(POCKET_EVERY) / (0.25f * rate));

    LevelRider& r = o.rider;
    r = {};
    const BiquadCoeffs hp =
        design_biquad(rate, Band{.on = true, .kind = BAND_LOW_CUT, .freq = RIDER_WEIGHT_HP_HZ, .q = 0.5f});
    const BiquadCoeffs shelf = design_biquad(
        rate,
        Band{.on = true, .kind = BAND_HIGH_SHELF, .freq = RIDER_WEIGHT_SHELF_HZ, .gain = 4.0f, .q = 0.707f});
    r.vocal_weighting[0].c = r.beat_weighting[0].c = hp;
    r.vocal_weighting[1].c = r.beat_weighting[1].c = shelf;

    o.bus = {};
    o.lead = {};
    o.lead.presence_band.c = band_pass(rate, BUS_PRESENCE_HZ, LEAD_PRESENCE_Q);
    o.center = {};
    o.dry_power = o.wet_power = 0.0f;
    o.level_ratio = 1.0f;
    o.out_power = 0.0f;
    o.compare_gain = 1.0f;
    for (Oversampler& os : o.os) os = oversampler_new();
    limiter_reset(o.limiter);
    limiter_reset(o.limiter_2x);
    if (o.oversampled) true_peak_guard_reset(o.guard);
    o.limiter_held_gr = 0.0f;
}

namespace {

// [SECTION] Per-block updates

void ms_update(MsStage& ms, const Settings& s, float rate) noexcept {
    if (s.ms_side_lc == ms.cached_lc && s.ms_side_air == ms.cached_air && s.ms_mid_pres == ms.cached_presence)
        return;
    ms.cached_lc = s.ms_side_lc;
    ms.cached_air = s.ms_side_air;
    ms.cached_presence = s.ms_mid_pres;
    ms.lc_coef = std::exp(-TWO_PI_F * std::min(0.49f * rate, std::max(s.ms_side_lc, 10.0f)) / rate);
    ms.air.c = high_shelf_coeffs(rate, SIDE_AIR_HZ, s.ms_side_air);
    ms.presence.c = bell(rate, MID_PRESENCE_HZ, MID_PRESENCE_Q, s.ms_mid_pres);
}

void match_update(MatchEq& m, const Settings& s, float rate) noexcept {
    for (std::size_t i = 0; i < MATCH_BANDS; ++i) {
        const float target = s.match_on ? s.match_g[i] * s.match_amt : 0.0f;
        if (!(std::fabs(target - m.gain_db[i]) > MATCH_MOVE_DB)) continue;
        if (std::fabs(m.gain_db[i]) <= NEUTRAL_DB) clear_states(m.filters[i]);
        m.gain_db[i] = target;
        set_coeffs(m.filters[i], bell(rate, MATCH_HZ[i], MATCH_Q, target));
    }
}

void bus_update(BusLink& b, const Settings& s, float rate) noexcept {
    b.duck_target = 1.0f;
    if (s.bus_duck_db > 0.01f) {
        const float x =
            std::clamp((20.0f * std::log10(std::max(s.bus_lead, 1e-6f)) + 45.0f) / 20.0f, 0.0f, 1.0f);
        b.duck_target = db_to_gain(-s.bus_duck_db * x);
    }
    float carve_target = 0.0f;
    if (s.bus_carve > 0.001f) {
        const float x = std::clamp(
            (20.0f * std::log10(std::max(2.0f * s.bus_lead_pres, 1e-6f)) + 45.0f) / 20.0f, 0.0f, 1.0f);
        carve_target = -6.0f * s.bus_carve * x;
    }
    // Cuts deeper quickly, lets go slowly.
    b.carve_db += (b.carve_db > carve_target ? 0.6f : 0.15f) * (carve_target - b.carve_db);
    if (b.carve_db < CARVE_ACTIVE_DB) set_coeffs(b.carve, bell(rate, BUS_PRESENCE_HZ, CARVE_Q, b.carve_db));
}

// [SECTION] Per-sample units

void ms_tick(MsStage& ms, const Settings& s, float& l, float& r) noexcept {
    const bool air = std::fabs(s.ms_side_air) > NEUTRAL_DB;
    const bool presence = std::fabs(s.ms_mid_pres) > NEUTRAL_DB;
    float side = (l - r) * 0.5f;
    if (s.ms_side_lc > SIDE_LC_MIN_HZ) {
        ms.lc_state = ms.lc_coef * ms.lc_state + (1.0f - ms.lc_coef) * side;
        side -= ms.lc_state;
    } else if (!air && !presence) {
        return;
    }
    float mid = (l + r) * 0.5f;
    if (air) side = biquad_process(ms.air, side);
    if (presence) mid = biquad_process(ms.presence, mid);
    l = mid + side;
    r = mid - side;
}

void pocket_tick(BeatPocket& p, const Settings& s, float rate, bool has_sc, float sc, float& l,
                 float& r) noexcept {
    const float m = (l + r) * 0.5f;
    for (std::size_t k = 0; k < POCKET_BANDS; ++k) {
        const float v = std::fabs(biquad_process(p.vocal_bands[k], m));
        const float b = std::fabs(biquad_process(p.beat_bands[k], sc));
        p.vocal_env[k] += (v - p.vocal_env[k]) * (1.0f - (v > p.vocal_env[k] ? p.attack : p.release));
        p.beat_env[k] += (b - p.beat_env[k]) * (1.0f - (b > p.beat_env[k] ? p.attack : p.release));
    }
    if (p.counter++ >= POCKET_EVERY - 1) {
        p.counter = 0;
        for (std::size_t k = 0; k < POCKET_BANDS; ++k) {
            const float vd = 20.0f * std::log10(std::max(p.vocal_env[k], 1e-6f));
            p.masking[k] = has_sc && vd > POCKET_FLOOR_DB
                               ? 20.0f * std::log10(std::max(p.beat_env[k], 1e-6f)) - vd + 6.0f
                               : POCKET_FLOOR_DB;
            const float target = std::clamp(p.masking[k] * 0.5f * s.pocket_amt, 0.0f, s.pocket_max);
            p.boost[k] = target + (p.boost[k] - target) * (target <= p.boost[k] ? p.fall : p.rise);
            if (std::isnan(p.applied[k]) || std::fabs(p.boost[k] - p.applied[k]) > POCKET_MOVE_DB) {
                p.applied[k] = p.boost[k];
                set_coeffs(p.lifts[k], bell(rate, pocket_hz(k), POCKET_LIFT_Q, p.applied[k]));
            }
        }
    }
    for (std::size_t k = 0; k < POCKET_BANDS; ++k) {
        if (!(p.applied[k] > POCKET_MOVE_DB)) continue;
        l = biquad_process(p.lifts[k][0], l);
        r = biquad_process(p.lifts[k][1], r);
    }
}

struct RiderMode {
    float window_ms, span_ms, base_ms;
};

void rider_tick(LevelRider& rd, const Settings& s, float rate, bool has_sc, float sc, float& l,
                float& r) noexcept {
    if (s.rider_mode == 2) {
        rd.gain_db = s.rider_read_db;  // the host plays back the recorded ride
    } else {
        const RiderMode mode = s.rider_mode == 3   ? RiderMode{50, 240, 60}
                               : s.rider_mode == 4 ? RiderMode{50, 80, 5}
                                                   : RiderMode{300, 600, 20};
        if (mode.window_ms != rd.window_ms) {
            rd.window_ms = mode.window_ms;
            rd.window_coef = time_constant_coeff(mode.window_ms * 0.001f, rate);
        }
        float m = (l + r) * 0.5f;
        float side = sc;
        if (s.rider_mode == 5) {
            m = biquad_process(rd.vocal_weighting[1], biquad_process(rd.vocal_weighting[0], m));
            side = biquad_process(rd.beat_weighting[1], biquad_process(rd.beat_weighting[0], side));
        }
        const float d = rd.window_coef;
        rd.vocal_power += (m * m - rd.vocal_power) * (1.0f - d);
        if (has_sc) rd.beat_power += (side * side - rd.beat_power) * (1.0f - d);
        float level = db_of_power(rd.vocal_power);

        if (s.rider_mode == 3) {
            if (std::isnan(rd.short_coef)) rd.short_coef = time_constant_step(0.01f, rate);
            rd.short_power += (m * m - rd.short_power) * rd.short_coef;
            if (db_of_power(rd.short_power) > RIDER_SILENCE_DB) {
                if (static_cast<float>(rd.silence_count) > 0.2f * rate) {
                    rd.phrase_count = 1;  // a gap: a new phrase starts
                    rd.phrase_energy = static_cast<double>(m) * m;
                } else {
                    ++rd.phrase_count;
                    rd.phrase_energy += static_cast<double>(m) * m;
                }
                rd.silence_count = 0;
                if (static_cast<float>(rd.phrase_count) > 0.08f * rate) {
                    level = static_cast<float>(
                        10.0 * std::log10(std::max(rd.phrase_energy / rd.phrase_count, 1e-12)));
                }
            } else if (rd.silence_count < 0x7fffffffu) {
                ++rd.silence_count;
            }
        }
        // Silence does not pull the gain up.
        if (level > RIDER_SILENCE_DB) {
            const float reference = has_sc ? db_of_power(rd.beat_power) : RIDER_DEFAULT_REFERENCE_DB;
            const float t = mode.span_ms * (1.0f - std::clamp(s.rider_speed, 0.0f, 1.0f)) + mode.base_ms;
            if (t != rd.time_ms) {
                rd.time_ms = t;
                rd.time_coef = t > 0.0f ? time_constant_coeff(t * 0.001f, rate) : 0.0f;
            }
            const float target =
                std::clamp(reference + s.rider_target - level, -s.rider_range, s.rider_range);
            rd.gain_db += (target - rd.gain_db) * (1.0f - rd.time_coef);
        }
    }
    if (rd.gain_db != 0.0f) {
        const float g = db_to_gain(rd.gain_db);
        l *= g;
        r *= g;
    }
}

// Per-block values of the output pass.
struct PassValues {
    float gain_coef = 0.0f;
    float output_target = 1.0f, mix_target = 1.0f, pan_target = 0.0f, loud_target = 1.0f;
    float step10 = 0.0f, step250 = 0.0f, step400 = 0.0f, step5 = 0.0f, step120 = 0.0f;
    bool oversampled_path = false;
    bool true_peak_path = false;  // the oversampled path with true peaks held
    ClipSettings clip;
    std::uint64_t latency = 0;
    float compare_clamp = UNLIMITED_CLAMP;
};

// Clipper and limiter over the chunk's pairs in `lanes`, written back there, with each sample's
// smallest clipper ratio (with the clipper on) and the limiter's gain after it. Oversampled, the
// pairs (there at twice their level) go up, through the clipper and the limiter at twice the rate,
// and down, each as one run.
void clip_and_limit(OutputStage& o, const PassValues& v, OutputLanes& lanes, std::size_t n) noexcept {
    const std::span<float> left = std::span(lanes.left).first(n), right = std::span(lanes.right).first(n);
    const std::span<float> cells = std::span(lanes.clip_cell).first(n),
                           gains = std::span(lanes.gain).first(n);
    if (v.oversampled_path) {
        const std::span<float> work(lanes.work);
        const std::span<float> up_l = std::span(lanes.up_l).first(2 * n),
                               up_r = std::span(lanes.up_r).first(2 * n);
        const std::span<float> up_cell = std::span(lanes.up_cell).first(2 * n);
        const std::span<float> up_gain = std::span(lanes.up_gain).first(2 * n);
        os_upsample_run(o.os[0], left, up_l, work);
        os_upsample_run(o.os[1], right, up_r, work);
        if (v.clip.clip_on) {
            clip_run(v.clip, up_l, up_r, up_cell);
            for (std::size_t i = 0; i < n; ++i) cells[i] = std::min(up_cell[2 * i], up_cell[2 * i + 1]);
        }
        limiter_run(o.limiter_2x, v.clip, up_l, up_r, up_gain);
        os_downsample_run(o.os[0], up_l, left, work);
        os_downsample_run(o.os[1], up_r, right, work);
    } else if (o.oversampled) {
        // True peak and clip off: the engine-rate limiter, then the delay that keeps the latency.
        ClipSettings plain = v.clip;
        plain.clip_on = false;
        clip_run(plain, left, right, cells);
        limiter_run(o.limiter, plain, left, right, gains);
        for (std::size_t i = 0; i < n; ++i) {
            left[i] = os_bypass_delay(o.os[0], left[i]);
            right[i] = os_bypass_delay(o.os[1], right[i]);
        }
    }
    if (o.oversampled) {
        // The decimator and the points between the samples it leaves can go over what the
        // limiter held: the guard holds the true peak (and only delays on the other paths).
        const std::span<float> guard_gain = std::span(lanes.scratch_b).first(n);
        true_peak_guard_run(o.guard, v.clip, v.true_peak_path, left, right,
                            std::span(lanes.scratch_a).first(n), guard_gain);
        if (!v.oversampled_path) return;
        // The limiter's gain after each pair is its gain after the second of the two it became, on
        // the true-peak path times the guard's: one pass for both.
        const std::span<const float> up_gain = std::span(lanes.up_gain).first(2 * n);
        const auto pair_gains = [&](auto guarded) {
            std::size_t i = 0;
            for (; i + VEC4_LANES <= n; i += VEC4_LANES) {
                Vec4 first, second;
                std::memcpy(&first, &up_gain[2 * i], sizeof first);
                std::memcpy(&second, &up_gain[2 * i + VEC4_LANES], sizeof second);
                Vec4 after = __builtin_shufflevector(first, second, 1, 3, 5, 7);
                if constexpr (decltype(guarded)::value) after = after * load4(&guard_gain[i]);
                std::memcpy(&gains[i], &after, sizeof after);
            }
            for (; i < n; ++i) {
                gains[i] = up_gain[2 * i + 1];
                if constexpr (decltype(guarded)::value) gains[i] = gains[i] * guard_gain[i];
            }
        };
        if (v.true_peak_path)
            pair_gains(std::true_type{});
        else
            pair_gains(std::false_type{});
        return;
    }
    clip_run(v.clip, left, right, cells);
    limiter_run(o.limiter, v.clip, left, right, gains);
}

// Safety: nothing non-finite and nothing above the ceiling (or +-4 without the limiter) leaves.
float safe(const PassValues& v, float y) noexcept {
    if (!std::isfinite(y)) return 0.0f;
    if (v.clip.limiter_on) return soft_clip(y, LIMIT_THRESHOLD * v.clip.clip_ceiling, v.clip.clip_ceiling);
    return std::clamp(y, -UNLIMITED_CLAMP, UNLIMITED_CLAMP);
}

bool stage_finite(const OutputStage& o) noexcept {
    auto ok = [](float x) { return std::isfinite(x); };
    return ok(o.limiter.applied_gain) && ok(o.limiter_2x.applied_gain) && ok(o.limiter.hold_gain) &&
           ok(o.limiter_2x.hold_gain) && ok(o.guard.limiter.hold_gain) && ok(o.guard.limiter.applied_gain) &&
           ok(o.ms.lc_state) && ok(o.ms.air.s1) && ok(o.ms.presence.s1) && ok(o.match.filters[0][0].s1) &&
           ok(o.pocket.vocal_env[0]) && ok(o.rider.gain_db) && ok(o.rider.vocal_power) &&
           ok(o.bus.carve[0].s1) && ok(o.lead.level) && ok(o.center.sum_l) && ok(o.wet_power) &&
           ok(o.out_power) && ok(o.compare_gain) && ok(o.os[0].down_hist[0]) && ok(o.os[1].down_hist[0]);
}

// The lanes of the envelope one-poles.
enum EnvelopeLane : std::size_t { LEVEL_LANE, PRESENCE_LANE, OUT_POWER_LANE };

// The lead envelopes for the instance link, the compare-level hold and the last guard before the
// host, with the output peaks: what it carries from sample to sample as locals of one run.
struct EnvelopeRun {
    Biquad presence_band;
    Vec4 env;         // by EnvelopeLane
    Vec4 env_max;     // the level's and the presence's largest in the block
    Vec4 rise, fall;  // steps while the input is above the envelope, and otherwise
    Vec4 peaks;       // left, right
    float compare_gain, cmp_ref;
    // Without a reference the hold's target is unity: a gain already there stays exactly there.
    bool compare_rests;
};

EnvelopeRun envelope_run_of(const OutputStage& o, const Settings& s, const PassValues& v,
                            const BlockMeters& meters) noexcept {
    const LeadEnvelopes& lead = o.lead;
    return {.presence_band = lead.presence_band,
            .env = Vec4{lead.level, lead.presence, o.out_power, 0.0f},
            .env_max = Vec4{lead.level_max, lead.presence_max, 0.0f, 0.0f},
            .rise = Vec4{v.step5, v.step5, v.step400, 0.0f},
            .fall = Vec4{v.step120, v.step120, v.step400, 0.0f},
            .peaks = Vec4{meters.output_peaks[0], meters.output_peaks[1], 0.0f, 0.0f},
            .compare_gain = o.compare_gain,
            .cmp_ref = s.cmp_ref,
            .compare_rests = !(s.cmp_ref > 1e-9f) && o.compare_gain == 1.0f};
}

// The envelopes' step for the mix's mono `m` and its power: |m| and |band| rise and fall at their
// own speeds, the output power at one. Each carries a chain of its own from sample to sample.
[[gnu::always_inline]] inline void envelope_follow(Vec4& env, Vec4& env_max, Biquad& band, Vec4 rise,
                                                   Vec4 fall, float m, float power) noexcept {
    constexpr Bits4 ENVELOPE_INPUT_BITS{MAGNITUDE_BITS, MAGNITUDE_BITS, ALL_BITS, ALL_BITS};
    const Vec4 raw{m, biquad_process(band, m), power, 0.0f};
    const Vec4 in = std::bit_cast<Vec4>(std::bit_cast<Bits4>(raw) & ENVELOPE_INPUT_BITS);
    env = one_pole(env, in, in > env ? rise : fall);
    env_max = env_max < env ? env : env_max;  // as std::max(largest, envelope)
}

// One pair of the mix and its mono: what goes to the host.
[[gnu::always_inline]] inline StereoSample envelope_step(EnvelopeRun& e, const PassValues& v, float l,
                                                         float r, float m) noexcept {
    envelope_follow(e.env, e.env_max, e.presence_band, e.rise, e.fall, m, 0.5f * (l * l + r * r));

    if (!e.compare_rests) {
        const float out_power = e.env[std::size_t{OUT_POWER_LANE}];
        const float target = e.cmp_ref > 1e-9f && out_power > 1e-8f
                                 ? std::clamp(root(e.cmp_ref / out_power), 0.25f, 2.0f)
                                 : 1.0f;
        e.compare_gain += (target - e.compare_gain) * v.step250;
        if (std::fabs(e.compare_gain - 1.0f) > SNAP) {
            l = std::clamp(l * e.compare_gain, -v.compare_clamp, v.compare_clamp);
            r = std::clamp(r * e.compare_gain, -v.compare_clamp, v.compare_clamp);
        }
    }

    // The last guard before the host: a non-finite sample leaves as silence.
    const Vec4 pair{l, r, 0.0f, 0.0f};
    const auto finite = magnitude(pair) <= Vec4{} + std::numeric_limits<float>::max();
    const Vec4 out = std::bit_cast<Vec4>(std::bit_cast<Bits4>(pair) & std::bit_cast<Bits4>(finite));
    const Vec4 out_magnitude = magnitude(out);
    e.peaks = e.peaks < out_magnitude ? out_magnitude : e.peaks;  // as std::max(peak, |x|)
    return {out[0], out[1]};
}

void envelope_store(OutputStage& o, const EnvelopeRun& e, BlockMeters& meters) noexcept {
    LeadEnvelopes& lead = o.lead;
    lead.presence_band = e.presence_band;
    lead.level = e.env[LEVEL_LANE];
    lead.presence = e.env[PRESENCE_LANE];
    lead.level_max = e.env_max[LEVEL_LANE];
    lead.presence_max = e.env_max[PRESENCE_LANE];
    o.out_power = e.env[OUT_POWER_LANE];
    o.compare_gain = e.compare_gain;
    meters.output_peaks = {e.peaks[0], e.peaks[1]};
}

// The lanes of the level match's power one-poles.
constexpr std::size_t DRY_LANE = 0, WET_LANE = 1;

// The level match as a chunk carries it: the powers and, where the ratio is worked out once at the
// end, the powers that last set it.
struct LevelMatchRun {
    Vec4 powers;
    Vec4 ratio_powers{};
    bool ratio_moved = false;
    float level_ratio;
};

// The powers' step for a dry and a wet power, the ratio left for the end.
[[gnu::always_inline]] inline void level_match_follow(Vec4& powers, Vec4& ratio_powers, bool& ratio_moved,
                                                      float dry, float wet) noexcept {
    powers = one_pole(powers, Vec4{dry, wet, 0.0f, 0.0f}, Vec4{} + MATCH_RATE);
    if (powers[DRY_LANE] > 1e-7f) {
        ratio_powers = powers;
        ratio_moved = true;
    }
}

void level_match_store(OutputStage& o, const LevelMatchRun& m) noexcept {
    o.dry_power = m.powers[DRY_LANE];
    o.wet_power = m.powers[WET_LANE];
    o.level_ratio =
        m.ratio_moved ? level_ratio_of(m.ratio_powers[WET_LANE], m.ratio_powers[DRY_LANE]) : m.level_ratio;
}

// The monitor modes by what they do to a pair.
enum class Monitor { STEREO, MONO, LEFT, RIGHT, SIDE };

Monitor monitor_of(std::uint64_t out_mode) noexcept {
    switch (out_mode) {
        case 1:  // "MONO"
        case 4:  // "M"
            return Monitor::MONO;
        case 2:  // "L"
            return Monitor::LEFT;
        case 3:  // "R"
            return Monitor::RIGHT;
        case 5:  // "S"
            return Monitor::SIDE;
        default:  // "STEREO", and any other value plays as it
            return Monitor::STEREO;
    }
}

// Calls `f` with the monitor mode as a compile-time constant, so that the mix's loop carries no
// branch on it.
template <class F>
void with_monitor(Monitor m, F&& f) noexcept {
    using enum Monitor;
    switch (m) {
        case MONO:
            return f(std::integral_constant<Monitor, MONO>{});
        case LEFT:
            return f(std::integral_constant<Monitor, LEFT>{});
        case RIGHT:
            return f(std::integral_constant<Monitor, RIGHT>{});
        case SIDE:
            return f(std::integral_constant<Monitor, SIDE>{});
        default:
            return f(std::integral_constant<Monitor, STEREO>{});
    }
}

// The rest of the pass runs over the chunk in two loops, each keeping what it carries from
// sample to sample in locals: the settings and the stage's state cannot alias the samples then.

// The mix as it mostly runs (see mix_run): what carries nothing from sample to sample, four
// samples side by side, and what does, one sample at a time in one loop of its own.
struct PlainMix {
    float* ring_l;
    float* ring_r;
    std::uint64_t mask, latency, dry_pos;
    float mix_gain;
    Vec4 powers, ratio_powers;
    bool ratio_moved;
};

// The most samples a trip of plain_mix_body takes: its lanes sit on the stack.
constexpr std::size_t MIX_SLICE = 256;

// `count` samples from `from` into the dry ring at `at` and on, wrapping at its end.
[[gnu::always_inline]] inline void ring_write(float* ring, std::uint64_t mask, std::uint64_t at,
                                              const float* from, std::size_t count) noexcept {
    at &= mask;
    const std::size_t first = std::min<std::size_t>(count, mask + 1 - at);
    std::memcpy(ring + at, from, first * sizeof(float));
    std::memcpy(ring, from + first, (count - first) * sizeof(float));
}

[[gnu::always_inline]] inline void ring_read(const float* ring, std::uint64_t mask, std::uint64_t at,
                                             float* to, std::size_t count) noexcept {
    at &= mask;
    const std::size_t first = std::min<std::size_t>(count, mask + 1 - at);
    std::memcpy(to, ring + at, first * sizeof(float));
    std::memcpy(to + first, ring, (count - first) * sizeof(float));
}

// The plain mix over `n` samples, each meeting the general loop's operations: the dry path, the
// mix, its mono, the last guard and the peaks four samples at a time; then, with CHAINS, the level
// match's powers, the presence band and the envelopes, whose chains run from sample to sample.
// Without, the dry and wet powers go to lanes.scratch_a and lanes.scratch_b, and the bands' loop
// runs the chains beside its own. The dry ring takes a stretch of host input and gives the
// stretch's delayed pairs, in stretches short enough that no write lands where a later sample of
// the stretch still reads. The AVX2 build does the same operations per lane in fewer instructions
// (three-operand forms, no fused multiply-add).
template <bool CHAINS>
[[gnu::always_inline]] inline void plain_mix_body(PlainMix& p, EnvelopeRun& e, float* host_l, float* host_r,
                                                  OutputLanes& lanes, std::size_t n) noexcept {
    const std::uint64_t mask = p.mask, latency = p.latency;
    const std::size_t stretch = static_cast<std::size_t>(mask + 1 - latency);  // at least 1
    const Vec4 mix = Vec4{} + p.mix_gain, half = Vec4{} + 0.5f,
               largest = Vec4{} + std::numeric_limits<float>::max();
    Vec4 peaks_l = Vec4{} + e.peaks[0], peaks_r = Vec4{} + e.peaks[1];
    for (std::size_t from = 0; from < n; from += MIX_SLICE) {
        const std::size_t m = std::min(MIX_SLICE, n - from);
        // The dry pairs, then the dry and wet powers in their place; the output power.
        std::array<float, MIX_SLICE> dry_l, dry_r, out_power;
        for (std::size_t done = 0; done < m;) {
            const std::size_t count = std::min(m - done, stretch);
            ring_write(p.ring_l, mask, p.dry_pos + 1, host_l + from + done, count);
            ring_write(p.ring_r, mask, p.dry_pos + 1, host_r + from + done, count);
            ring_read(p.ring_l, mask, p.dry_pos + 1 - latency, dry_l.data() + done, count);
            ring_read(p.ring_r, mask, p.dry_pos + 1 - latency, dry_r.data() + done, count);
            p.dry_pos = (p.dry_pos + count) & mask;
            done += count;
        }
        float* const wet_l = lanes.left.data() + from;
        float* const wet_r = lanes.right.data() + from;
        float* const mono = lanes.mono.data() + from;
        float* const dry_power = CHAINS ? dry_l.data() : lanes.scratch_a.data() + from;
        float* const wet_power = CHAINS ? dry_r.data() : lanes.scratch_b.data() + from;
        std::size_t k = 0;
        for (; k + VEC4_LANES <= m; k += VEC4_LANES) {
            const Vec4 dl = load4(&dry_l[k]), dr = load4(&dry_r[k]);
            const Vec4 wl = load4(wet_l + k), wr = load4(wet_r + k);
            store4(dry_power + k, half * (dl * dl + dr * dr));
            store4(wet_power + k, half * (wl * wl + wr * wr));
            const Vec4 l = dl + (wl - dl) * mix, r = dr + (wr - dr) * mix;
            store4(wet_l + k, l);
            store4(wet_r + k, r);
            store4(mono + k, (l + r) * half);
            if constexpr (CHAINS) store4(&out_power[k], half * (l * l + r * r));
            // The last guard: a non-finite sample leaves as silence.
            const Vec4 out_l =
                std::bit_cast<Vec4>(std::bit_cast<Bits4>(l) & std::bit_cast<Bits4>(magnitude(l) <= largest));
            const Vec4 out_r =
                std::bit_cast<Vec4>(std::bit_cast<Bits4>(r) & std::bit_cast<Bits4>(magnitude(r) <= largest));
            peaks_l = peaks_l < magnitude(out_l) ? magnitude(out_l) : peaks_l;
            peaks_r = peaks_r < magnitude(out_r) ? magnitude(out_r) : peaks_r;
            store4(host_l + from + k, out_l);
            store4(host_r + from + k, out_r);
        }
        for (; k < m; ++k) {
            const float dl = dry_l[k], dr = dry_r[k], wl = wet_l[k], wr = wet_r[k];
            dry_power[k] = 0.5f * (dl * dl + dr * dr);
            wet_power[k] = 0.5f * (wl * wl + wr * wr);
            const float l = dl + (wl - dl) * p.mix_gain, r = dr + (wr - dr) * p.mix_gain;
            wet_l[k] = l;
            wet_r[k] = r;
            mono[k] = (l + r) * 0.5f;
            if constexpr (CHAINS) out_power[k] = 0.5f * (l * l + r * r);
            const float out_l = std::fabs(l) <= std::numeric_limits<float>::max() ? l : 0.0f;
            const float out_r = std::fabs(r) <= std::numeric_limits<float>::max() ? r : 0.0f;
            peaks_l[0] = std::max(peaks_l[0], std::fabs(out_l));
            peaks_r[0] = std::max(peaks_r[0], std::fabs(out_r));
            host_l[from + k] = out_l;
            host_r[from + k] = out_r;
        }
        if constexpr (!CHAINS) continue;
        // The chains, as envelope_step and the general loop run them.
        Vec4 powers = p.powers, ratio_powers = p.ratio_powers, env = e.env, env_max = e.env_max;
        bool ratio_moved = p.ratio_moved;
        Biquad band = e.presence_band;
        for (k = 0; k < m; ++k) {
            level_match_follow(powers, ratio_powers, ratio_moved, dry_power[k], wet_power[k]);
            envelope_follow(env, env_max, band, e.rise, e.fall, mono[k], out_power[k]);
        }
        p.powers = powers;
        p.ratio_powers = ratio_powers;
        p.ratio_moved = ratio_moved;
        e.env = env;
        e.env_max = env_max;
        e.presence_band = band;
    }
    // The largest of each lane's peaks is the largest of all (none is NaN).
    const float peak_l = std::max(std::max(peaks_l[0], peaks_l[1]), std::max(peaks_l[2], peaks_l[3]));
    const float peak_r = std::max(std::max(peaks_r[0], peaks_r[1]), std::max(peaks_r[2], peaks_r[3]));
    e.peaks = Vec4{peak_l, peak_r, 0.0f, 0.0f};
}

// What the plain mix leaves to the bands' loop: its level match and envelopes.
struct MixChains {
    LevelMatchRun* match;
    EnvelopeRun* envelopes;
};

// The plain mix's chains as locals of the bands' loop: the samples cannot alias them there.
struct ChainsBeside {
    Vec4 powers, ratio_powers, env, env_max, rise, fall;
    bool ratio_moved;
    Biquad band;
    const float* dry_power;
    const float* wet_power;
    [[gnu::always_inline]] void operator()(std::size_t i, float m, float l, float r) noexcept {
        level_match_follow(powers, ratio_powers, ratio_moved, dry_power[i], wet_power[i]);
        envelope_follow(env, env_max, band, rise, fall, m, 0.5f * (l * l + r * r));
    }
};

// The bands' loop over a stretch of the mix with the plain mix's chains beside it; `dry_power` and
// `wet_power` are the stretch's, as the plain mix left them.
[[gnu::always_inline]] inline void bands_chains_body(FrameRecorder& f, LoudnessFeed& loudness, MixChains c,
                                                     const float* dry_power, const float* wet_power,
                                                     const float* mono, const float* left, const float* right,
                                                     std::size_t n) noexcept {
    LevelMatchRun& match = *c.match;
    EnvelopeRun& e = *c.envelopes;
    ChainsBeside beside{.powers = match.powers,
                        .ratio_powers = match.ratio_powers,
                        .env = e.env,
                        .env_max = e.env_max,
                        .rise = e.rise,
                        .fall = e.fall,
                        .ratio_moved = match.ratio_moved,
                        .band = e.presence_band,
                        .dry_power = dry_power,
                        .wet_power = wet_power};
    frame_bands_body(f, loudness, mono, left, right, n, beside);
    match.powers = beside.powers;
    match.ratio_powers = beside.ratio_powers;
    match.ratio_moved = beside.ratio_moved;
    e.env = beside.env;
    e.env_max = beside.env_max;
    e.presence_band = beside.band;
}

// Mix: the safety clip, the clipper and limiter meters, the level-matched dry/wet mix over the dry
// path delayed by exactly the engine latency, the monitor mode and the vocal-bus duck and carve;
// then the envelopes, the compare hold and the last guard. The host input in `host_l`/`host_r`
// enters the dry path and the output takes its place. The mix stays in lanes.left/right with its
// mono in lanes.mono, and each sample's limiter reduction goes to lanes.reduction. The envelopes
// share the mix's loop: each carries a chain of its own from sample to sample, and the two sets of
// chains wait on their own latencies side by side. When the output bands follow (`bands_follow`),
// the plain mix leaves its level match in `match` and its envelopes in `env` for the bands' loop
// and returns true; otherwise both come back through the whole chunk.
bool mix_run(OutputStage& o, const PassValues& v, const Settings& s, std::span<float> host_l,
             std::span<float> host_r, OutputLanes& lanes, BlockMeters& meters, LevelMatchRun& match,
             EnvelopeRun& env, bool bands_follow) noexcept {
    const std::size_t n = host_l.size();
    const bool lim_on = s.lim_on, bypass = s.bypass, lmatch = s.lmatch;
    const std::uint64_t mask = o.dry_mask, latency = v.latency;
    float* const ring_l = o.dry_l.data();
    float* const ring_r = o.dry_r.data();
    std::uint64_t dry_pos = o.dry_pos;
    float mix_gain = o.mix_gain;
    Vec4 powers = match.powers;
    float level_ratio = match.level_ratio;
    float limiter_gr = meters.limiter_gr, held_gr = o.limiter_held_gr, clip_gr = meters.clip_gr;
    BusLink& bus = o.bus;
    const float duck_target = bus.duck_target;
    float duck_gain = bus.duck_gain;
    const bool carve = bus.carve_db < CARVE_ACTIVE_DB;
    // A duck at rest at unity stays there for the block.
    const bool ducks = duck_target < UNITY || duck_gain < UNITY;
    // Without the clipper every ratio is 1.
    const bool clip_on = v.clip.clip_on;
    // A mix at rest at its target stays there for the block.
    const bool mix_glides = mix_gain != v.mix_target;
    // The ratio scales the dry path by 1 + (1 - mix) x (ratio - 1): exactly 1 for a finite ratio
    // while the mix rests fully wet. Without the level match, or so, nothing reads the ratio during
    // the block: the powers that last set it are kept and it is worked out once at the end.
    const bool ratio_each = lmatch && (mix_glides || mix_gain != 1.0f);
    Vec4 ratio_powers = match.ratio_powers;
    bool ratio_moved = match.ratio_moved;
    // Finite samples this close to zero pass the safety clip unchanged.
    const float calm = v.clip.limiter_on ? LIMIT_THRESHOLD * v.clip.clip_ceiling : UNLIMITED_CLAMP;
    // What reads only the clipper's and the limiter's lanes goes over them first: the safety clip
    // in place, the limiter's reduction and the largest reductions. Their library calls stay out of
    // the loop below then, and GCC keeps that loop's values in registers, not on the stack.
    const auto guard = [&](std::size_t i) {
        const float l = lanes.left[i], r = lanes.right[i];
        if (!(std::fabs(l) <= calm) || !(std::fabs(r) <= calm)) {
            lanes.left[i] = safe(v, l);
            lanes.right[i] = safe(v, r);
        }
        if (lim_on) {
            const float reduction = limiter_reduction_db(lanes.gain[i]);
            limiter_gr = std::max(limiter_gr, reduction);
            held_gr = std::max(held_gr, reduction);
            lanes.reduction[i] = reduction;
        }
        if (clip_on && lanes.clip_cell[i] < UNITY)
            clip_gr = std::max(clip_gr, -20.0f * std::log10(std::max(lanes.clip_cell[i], 1e-9f)));
    };
    // Four samples are looked at side by side first: those within the clip's knee, with the limiter
    // at rest and no clipper, need nothing but a reduction of 0 (which raises no largest above 0).
    std::size_t from = 0;
    if (!clip_on) {
        for (; from + VEC4_LANES <= n; from += VEC4_LANES) {
            Vec4 l, r, gain;
            std::memcpy(&l, &lanes.left[from], sizeof l);
            std::memcpy(&r, &lanes.right[from], sizeof r);
            std::memcpy(&gain, &lanes.gain[from], sizeof gain);
            const auto calm_pairs = (magnitude(l) <= calm) & (magnitude(r) <= calm);
            const auto at_rest = gain >= LIMITER_UNITY_GAIN;
            if (!lanes_all(lim_on ? calm_pairs & at_rest : calm_pairs)) {
                for (std::size_t i = from; i < from + VEC4_LANES; ++i) guard(i);
                continue;
            }
            if (!lim_on) continue;
            std::memset(&lanes.reduction[from], 0, VEC4_LANES * sizeof(float));
            limiter_gr = std::max(limiter_gr, 0.0f);
            held_gr = std::max(held_gr, 0.0f);
        }
    }
    for (std::size_t i = from; i < n; ++i) guard(i);
    // The mix as it mostly runs: resting at its target with no level match to follow, no duck or
    // carve, the compare hold at rest and the monitor on the stereo pair. plain_mix_body runs it,
    // each sample meeting the same arithmetic as in the general loop.
    const bool plain = !bypass && !mix_glides && !ratio_each && !ducks && !carve && env.compare_rests;
    const auto mix_loop = [&](auto monitor) {
        constexpr Monitor mode = decltype(monitor)::value;
        for (std::size_t i = 0; i < n; ++i) {
            if (mix_glides) glide(mix_gain, v.mix_target, v.gain_coef);
            dry_pos = (dry_pos + 1) & mask;
            ring_l[dry_pos] = host_l[i];
            ring_r[dry_pos] = host_r[i];
            float l = lanes.left[i], r = lanes.right[i];
            float dry_l = ring_l[(dry_pos - latency) & mask];
            float dry_r = ring_r[(dry_pos - latency) & mask];
            if (!bypass) {
                const Vec4 first{dry_l, l, 0.0f, 0.0f}, second{dry_r, r, 0.0f, 0.0f};
                powers = one_pole(powers, 0.5f * (first * first + second * second), Vec4{} + MATCH_RATE);
                if (powers[DRY_LANE] > 1e-7f) {
                    if (ratio_each) {
                        level_ratio = level_ratio_of(powers[WET_LANE], powers[DRY_LANE]);
                    } else {
                        ratio_powers = powers;
                        ratio_moved = true;
                    }
                }
            }
            if (ratio_each) {
                const float dry_gain = 1.0f + (1.0f - mix_gain) * (level_ratio - 1.0f);
                dry_l *= dry_gain;
                dry_r *= dry_gain;
            }
            l = dry_l + (l - dry_l) * mix_gain;
            r = dry_r + (r - dry_r) * mix_gain;

            if constexpr (mode == Monitor::MONO) {
                l = r = (l + r) * 0.5f;
            } else if constexpr (mode == Monitor::LEFT) {
                r = 0.0f;
            } else if constexpr (mode == Monitor::RIGHT) {
                l = 0.0f;
            } else if constexpr (mode == Monitor::SIDE) {
                l = r = (l - r) * 0.5f;
            }

            if (ducks && (duck_target < UNITY || duck_gain < UNITY)) {
                duck_gain += (duck_target - duck_gain) * (duck_target < duck_gain ? v.step10 : v.step250);
                l *= duck_gain;
                r *= duck_gain;
            }
            if (carve) {
                l = biquad_process(bus.carve[0], l);
                r = biquad_process(bus.carve[1], r);
            }
            lanes.left[i] = l;
            lanes.right[i] = r;
            const float m = (l + r) * 0.5f;
            lanes.mono[i] = m;
            const StereoSample out = envelope_step(env, v, l, r, m);
            host_l[i] = out.left;
            host_r[i] = out.right;
        }
    };
    const bool plain_stereo = plain && monitor_of(s.out_mode) == Monitor::STEREO;
    if (plain_stereo) {
        PlainMix p{.ring_l = ring_l,
                   .ring_r = ring_r,
                   .mask = mask,
                   .latency = latency,
                   .dry_pos = dry_pos,
                   .mix_gain = mix_gain,
                   .powers = powers,
                   .ratio_powers = ratio_powers,
                   .ratio_moved = ratio_moved};
        if (bands_follow)
            Kernel<&plain_mix_body<false>>::run(p, env, host_l.data(), host_r.data(), lanes, n);
        else
            Kernel<&plain_mix_body<true>>::run(p, env, host_l.data(), host_r.data(), lanes, n);
        dry_pos = p.dry_pos;
        powers = p.powers;
        ratio_powers = p.ratio_powers;
        ratio_moved = p.ratio_moved;
    } else {
        with_monitor(monitor_of(s.out_mode), mix_loop);
    }
    o.dry_pos = dry_pos;
    o.mix_gain = mix_gain;
    match = {.powers = powers,
             .ratio_powers = ratio_powers,
             .ratio_moved = ratio_moved,
             .level_ratio = level_ratio};
    meters.limiter_gr = limiter_gr;
    o.limiter_held_gr = held_gr;
    meters.clip_gr = clip_gr;
    bus.duck_gain = duck_gain;
    return plain_stereo && bands_follow;
}

struct FrameTaps {
    TakeRecorder* take = nullptr;
    bool history = false, scope = false;
    std::int64_t selector = -1;
    std::optional<MixChains> chains;  // the plain mix's, left to run beside the bands
};

// The loudness meter (on the mix, before the compare hold) and what goes to the live engine's
// recorder: frame values, the five output bands, the scope tap and the output rings. Each frame is
// published in the sample it completes, with the short-term loudness of that sample. The chains
// the plain mix left, if any, run in the bands' loop.
void frame_run(ChainEngine& e, const Settings& s, const OutputLanes& lanes, std::span<const float> out_l,
               std::span<const float> out_r, const FrameTaps& f) noexcept {
    const std::size_t n = out_l.size();
    const AuxLanes& aux = *e.aux;
    Frame& frame_b = e.frames.b;
    const bool rider_on = s.rider_mode != 0, lim_on = s.lim_on;
    TakeRecorder* const take = f.take;
    std::uint64_t ring_pos = take ? take->output_ring_pos.load(std::memory_order_relaxed) : 0;
    std::uint64_t scope_pos = take ? take->scope_ring_pos.load(std::memory_order_relaxed) : 0;
    for (std::size_t from = 0; from < n;) {
        // The meter takes the mix up to the end of its 100 ms block at the latest; the short-term
        // loudness changes only with the last sample of such a run. With the recorder it is fed
        // beside the output bands, stretch by stretch, and its block ends with the last stretch.
        const float short_term = e.loudness.short_term;
        const std::span<const float> mix_l = std::span(lanes.left).subspan(from, n - from);
        const std::span<const float> mix_r = std::span(lanes.right).subspan(from, n - from);
        const std::size_t to = from + (take ? loudness_meter_room(e.loudness, n - from)
                                            : loudness_meter_run(e.loudness, mix_l, mix_r));
        LoudnessFeed loudness = loudness_feed_begin(e.loudness);
        for (std::size_t i = from; i < to;) {
            // The band peaks of a stretch are raised ahead of it; a stretch ends at the latest with
            // the sample that publishes them, and B's values are in locals up to there.
            const std::size_t end =
                take && f.history
                    ? static_cast<std::size_t>(std::min<std::uint64_t>(to, i + frame_publish_left(e.frames)))
                    : to;
            if (take) {
                if (f.chains)
                    Kernel<&bands_chains_body>::run(e.frames, loudness, *f.chains, &lanes.scratch_a[i],
                                                    &lanes.scratch_b[i], &lanes.mono[i], &mix_l[i - from],
                                                    &mix_r[i - from], end - i);
                else
                    frame_bands_run(e.frames, loudness, std::span(lanes.mono).subspan(i, end - i),
                                    mix_l.subspan(i - from, end - i), mix_r.subspan(i - from, end - i));
                if (end == to) loudness_feed_end(e.loudness, loudness, to - from);
            }
            float rider_db = frame_b[frame_at::RIDER_DB], limiter_gr = frame_b[frame_at::LIMITER_GR];
            float output_peak = frame_b[frame_at::OUTPUT];
            const std::size_t start = i;
            // The largest of a stretch is the same in any order: the meters take it side by side (a
            // reduction is never below 0, so its magnitude is itself).
            if (rider_on && end > start) rider_db = lanes.rider_db[end - 1];
            if (lim_on)
                limiter_gr = span_peak(limiter_gr, std::span(lanes.reduction).subspan(start, end - start));
            if (take) {
                output_peak = span_peak(span_peak(output_peak, out_l.subspan(start, end - start)),
                                        out_r.subspan(start, end - start));
                for (; f.scope && i < end; ++i) {
                    const bool here = f.selector == OUTPUT_TAP;
                    const float before = here ? (aux.left[i] + aux.right[i]) * 0.5f : aux.scope_before[i];
                    const float after = here ? lanes.mono[i] : aux.scope_after[i];
                    take->scope_before[scope_pos % TAKE_SCOPE_RING].store(before, std::memory_order_relaxed);
                    take->scope_after[scope_pos % TAKE_SCOPE_RING].store(after, std::memory_order_relaxed);
                    ++scope_pos;
                }
                // Up to the ring's end at a time: no place wrapped per sample.
                for (i = start; i < end;) {
                    const std::size_t at = ring_pos % TAKE_OUTPUT_RING;
                    const std::size_t len = std::min(end - i, TAKE_OUTPUT_RING - at);
#pragma GCC unroll 4
                    for (std::size_t k = 0; k < len; ++k) {
                        take->output_left[at + k].store(out_l[i + k], std::memory_order_relaxed);
                        take->output_right[at + k].store(out_r[i + k], std::memory_order_relaxed);
                    }
                    i += len;
                    ring_pos += len;
                }
            }
            i = end;
            frame_b[frame_at::RIDER_DB] = rider_db;
            frame_b[frame_at::LIMITER_GR] = limiter_gr;
            frame_b[frame_at::OUTPUT] = output_peak;
            if (take && f.history)
                frame_publish_run(e.frames, e.peak_frame, *take, rider_on, end - start,
                                  end == to ? e.loudness.short_term : short_term);
        }
        from = to;
    }
    if (take) {
        take->output_ring_pos.store(ring_pos, std::memory_order_relaxed);
        take->scope_ring_pos.store(scope_pos, std::memory_order_relaxed);
    }
}

}  // namespace

// [SECTION] Output pass

void output_pass(ChainEngine& e, std::span<float> left, std::span<float> right, std::span<const float> side_l,
                 std::span<const float> side_r, const Settings& s, std::int64_t selector) noexcept {
    OutputStage& o = e.output;
    const AuxLanes& aux = *e.aux;
    const std::size_t n = left.size();
    const float rate = e.sample_rate;
    const bool has_sc = !side_l.empty();

    PassValues v;
    v.gain_coef = time_constant_step(GAIN_SMOOTHING_S, rate);
    v.output_target = db_to_gain(s.output_db);
    v.mix_target = s.bypass ? 0.0f : s.mix;
    v.pan_target = std::clamp(s.out_pan, -1.0f, 1.0f);
    v.loud_target = db_to_gain(o.loud_db);
    v.step10 = time_constant_step(0.01f, rate);
    v.step250 = time_constant_step(0.25f, rate);
    v.step400 = time_constant_step(0.4f, rate);
    v.step5 = time_constant_step(0.005f, rate);
    v.step120 = time_constant_step(0.12f, rate);
    v.oversampled_path = o.oversampled && (s.true_peak || s.clip_on);
    v.true_peak_path = o.oversampled && s.true_peak;
    v.clip =
        clip_settings(s.clip_on, s.clip_push, s.ceiling, s.clip_soft, s.lim_on, s.lim_drive, s.lim_release);
    v.latency = std::min<std::uint64_t>(chain_latency(e), o.dry_mask);
    v.compare_clamp = s.lim_on ? v.clip.clip_ceiling : UNLIMITED_CLAMP;
    ms_update(o.ms, s, rate);
    match_update(o.match, s, rate);
    bus_update(o.bus, s, rate);
    const bool ms_active = s.ms_side_lc > SIDE_LC_MIN_HZ || std::fabs(s.ms_side_air) > NEUTRAL_DB ||
                           std::fabs(s.ms_mid_pres) > NEUTRAL_DB;
    // Frames, output rings and the five output bands go to the live engine's recorder.
    TakeRecorder* take = e.take;
    const bool history = take && take->history_wanted.load(std::memory_order_relaxed) != 0;
    // The editor's visual tap: a section's input and output from the chain loop, or this stage's.
    const bool scope = selector >= 0 && selector <= OUTPUT_TAP;

    BlockMeters& meters = e.meters;
    const float fall = peak_fall(rate, n);
    for (float& p : meters.output_peaks) p *= fall;
    meters.limiter_gr = meters.clip_gr = 0.0f;
    o.lead.level_max = o.lead.presence_max = 0.0f;

    // Up to the clipper, sample by sample; the clipper and limiter as one run; then the rest.
    OutputLanes& lanes = *o.lanes;
    // The match bands that are not neutral, and whether the pads rest, settle for the block.
    std::array<std::array<Biquad, 2>*, MATCH_BANDS> match_bands{};
    std::size_t match_count = 0;
    for (std::size_t k = 0; k < MATCH_BANDS; ++k) {
        if (std::fabs(o.match.gain_db[k]) > NEUTRAL_DB) match_bands[match_count++] = &o.match.filters[k];
    }
    const bool pads_rest = perform_rests(e, s, n);
    const bool analyse = e.live.source == analysis_source::OUTPUT;
    // The units before the gains, sample by sample, when one of them works; resting pads alone
    // only turn a non-finite sample into NaN, which the gain loop does.
    const bool units =
        ms_active || analyse || match_count > 0 || s.pocket_on || s.rider_mode != 0 || !pads_rest;
    if (units) {
        for (std::size_t i = 0; i < n; ++i) {
            float l = aux.left[i], r = aux.right[i];
            const float sc = has_sc ? (side_l[i] + side_r[i]) * 0.5f : 0.0f;

            if (ms_active) ms_tick(o.ms, s, l, r);
            if (analyse) live_analysis_feed(e.live, analysis_source::OUTPUT, l, r);
            for (std::size_t k = 0; k < match_count; ++k) {
                l = biquad_process((*match_bands[k])[0], l);
                r = biquad_process((*match_bands[k])[1], r);
            }
            if (s.pocket_on) pocket_tick(o.pocket, s, rate, has_sc, sc, l, r);
            if (s.rider_mode != 0) {
                rider_tick(o.rider, s, rate, has_sc, sc, l, r);
                lanes.rider_db[i] = o.rider.gain_db;
            }
            if (pads_rest) {
                // What resting pads add: 0 to a finite sample, NaN to a non-finite one.
                l += l - l;
                r += r - r;
            } else {
                const StereoSample pads = perform_returns(e, s, i, {l, r});
                l += pads.left;
                r += pads.right;
            }
            lanes.left[i] = l;
            lanes.right[i] = r;
        }
    }

    // Output gain with automatic loudness, then automatic centring and the balance. The smoothed
    // gains in locals; once all sit at their targets their glides change nothing.
    ChannelBalance& c = o.center;
    float output_gain = o.output_gain, loud_gain = o.loud_gain, balance = o.balance;
    float gain_l = c.gain_l, gain_r = c.gain_r, sum_l = c.sum_l, sum_r = c.sum_r;
    const bool settled = output_gain == v.output_target && loud_gain == v.loud_target &&
                         gain_l == c.target_l && gain_r == c.target_r && balance == v.pan_target;
    // The oversampled path takes the pairs at twice their level (exact, as a doubling on its own).
    const float headroom = v.oversampled_path ? 2.0f : 1.0f;
    const float* const in_l = units ? lanes.left.data() : aux.left.data();
    const float* const in_r = units ? lanes.right.data() : aux.right.data();
    std::size_t i = 0;
    if (settled) {
        // Gains at rest are the same for every sample: four at a time, each with the operations
        // one at a time takes (a balance not applied multiplies by exactly 1), the energies added
        // in sample order.
        const float g = loud_gain * output_gain;
        const bool balanced = std::fabs(balance) > SNAP;
        const float pan_l = balanced ? 1.0f - std::max(balance, 0.0f) : 1.0f;
        const float pan_r = balanced ? 1.0f + std::min(balance, 0.0f) : 1.0f;
        for (; i + VEC4_LANES <= n; i += VEC4_LANES) {
            Vec4 l, r;
            std::memcpy(&l, in_l + i, sizeof l);
            std::memcpy(&r, in_r + i, sizeof r);
            if (!units) {
                l += l - l;
                r += r - r;
            }
            l *= g;
            r *= g;
            const Vec4 energy_l = l * l, energy_r = r * r;
            for (std::size_t j = 0; j < VEC4_LANES; ++j) {
                sum_l += energy_l[j];
                sum_r += energy_r[j];
            }
            l = l * gain_l * pan_l * headroom;
            r = r * gain_r * pan_r * headroom;
            std::memcpy(&lanes.left[i], &l, sizeof l);
            std::memcpy(&lanes.right[i], &r, sizeof r);
        }
    }
    for (; i < n; ++i) {
        if (!settled) {
            glide(output_gain, v.output_target, v.gain_coef);
            glide(loud_gain, v.loud_target, v.gain_coef);
            glide(gain_l, c.target_l, v.gain_coef);
            glide(gain_r, c.target_r, v.gain_coef);
            glide(balance, v.pan_target, v.gain_coef);
        }
        float l = in_l[i], r = in_r[i];
        if (!units) {
            l += l - l;
            r += r - r;
        }
        const float g = loud_gain * output_gain;
        l *= g;
        r *= g;
        sum_l += l * l;
        sum_r += r * r;
        l *= gain_l;
        r *= gain_r;

        if (std::fabs(balance) > SNAP) {
            l *= 1.0f - std::max(balance, 0.0f);
            r *= 1.0f + std::min(balance, 0.0f);
        }

        lanes.left[i] = l * headroom;
        lanes.right[i] = r * headroom;
    }
    o.output_gain = output_gain;
    o.loud_gain = loud_gain;
    o.balance = balance;
    c.gain_l = gain_l;
    c.gain_r = gain_r;
    c.sum_l = sum_l;
    c.sum_r = sum_r;
    clip_and_limit(o, v, lanes, n);
    LevelMatchRun match{.powers = Vec4{o.dry_power, o.wet_power, 0.0f, 0.0f}, .level_ratio = o.level_ratio};
    EnvelopeRun env = envelope_run_of(o, s, v, meters);
    const bool chains_beside = mix_run(o, v, s, left, right, lanes, meters, match, env, take != nullptr);
    frame_run(e, s, lanes, left, right,
              {.take = take,
               .history = history,
               .scope = scope,
               .selector = selector,
               .chains = chains_beside ? std::optional(MixChains{&match, &env}) : std::nullopt});
    level_match_store(o, match);
    envelope_store(o, env, meters);

    o.bus.reduction_db = -20.0f * std::log10(std::max(o.bus.duck_gain, 0.0001f)) - 0.5f * o.bus.carve_db;
    meters.bus_reduction_db = o.bus.reduction_db;
    meters.lead_level = o.lead.level_max;
    meters.lead_presence = o.lead.presence_max;
    meters.output_power = o.out_power;
    meters.compare_gain = o.compare_gain;
    meters.rider_db = s.rider_mode != 0 ? o.rider.gain_db : 0.0f;
    meters.momentary = e.loudness.momentary;
    meters.short_term = e.loudness.short_term;
    meters.integrated = e.loudness.integrated;
    // A unit whose state went non-finite starts again from silence rather than staying mute.
    if (!stage_finite(o)) output_stage_reset(o, rate);
}

// [SECTION] Block end

void auto_loud_update(OutputStage& o, const Settings& s, float short_term_lufs, std::size_t n,
                      float rate) noexcept {
    if (!s.auto_loud) {
        o.loud_db = 0.0f;
        return;
    }
    if (short_term_lufs > -45.0f) {
        const float t = static_cast<float>(n) / rate;
        o.loud_db = std::clamp(o.loud_db + (*s.auto_loud - short_term_lufs) * 0.6f * t, -12.0f, 12.0f);
    }
}

void auto_center_update(OutputStage& o, const Settings& s, std::size_t n, float rate) noexcept {
    ChannelBalance& c = o.center;
    const float count = static_cast<float>(std::max<std::size_t>(n, 1));
    const float el = c.sum_l / count, er = c.sum_r / count;
    c.sum_l = c.sum_r = 0.0f;
    const float t = static_cast<float>(n) / rate;
    if ((el + er) / 2.0f > 1e-7f) {
        const float k = 1.0f - std::exp(-0.25f * t);
        c.power_l += (el - c.power_l) * k;
        c.power_r += (er - c.power_r) * k;
    }
    c.balance_db =
        c.power_l + c.power_r > 1e-9f
            ? std::clamp(10.0f * std::log10((c.power_l + 1e-12f) / (c.power_r + 1e-12f)), -60.0f, 60.0f)
            : 0.0f;
    const float target = s.auto_center ? std::clamp(0.5f * c.balance_db, -3.0f, 3.0f) : 0.0f;
    const float max_move = 2.0f * t;  // 2 dB per second
    c.correction_db += std::clamp(target - c.correction_db, -max_move, max_move);
    c.target_l = db_to_gain(-c.correction_db);
    c.target_r = db_to_gain(c.correction_db);
}

}  // namespace keld
