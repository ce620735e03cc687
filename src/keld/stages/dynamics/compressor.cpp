#include "keld/stages/dynamics/compressor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/fast_math.h"
#include "keld/dsp/gain.h"
#include "keld/dsp/instruction_set.h"
#include "keld/dsp/libm_exp.h"
#include "keld/dsp/vec4.h"

namespace keld {
namespace {

constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();

[[gnu::always_inline]] inline float level_db(float x) noexcept {
    return fast_amp_to_db(std::max(std::fabs(x), 1e-9f));
}

// time_constant_coeff of `ms`, 0 for a time of 0 or less; recomputed only when `ms` changed.
float time_coef(CachedCoef& c, float ms, float rate) noexcept {
    if (!(ms == c.ms)) {
        c.ms = ms;
        c.coef = ms > 0.0f ? time_constant_coeff(ms * 0.001f, rate) : 0.0f;
    }
    return c.coef;
}

// Attack, release and knee a kind works with, from the user's.
struct KindTimes {
    float attack, release, knee;
};

KindTimes kind_times(std::uint64_t kind, const CompParams& p) noexcept {
    const float a = p.attack, r = p.release, k = p.knee;
    switch (kind) {
        case COMP_FET:
            return {0.4f * a, 0.7f * r, k / 3.0f};
        case COMP_OPTO:
            return {std::max(a, 8.0f), r, 2.0f * k};  // release scaled per sample
        case COMP_CLEAN:
            return {a, r, 2.0f * k};
        case COMP_VARI_MU:
            return {1.5f * std::max(a, 10.0f), 1.6f * r, 3.0f * k};
        case COMP_GLUE:
            return {std::max(a, 0.1f), r, 2.0f * k / 3.0f};
        case COMP_PEAK:
            return {std::clamp(a, 0.02f, 0.3f), 0.5f * r, k / 12.0f};
        case COMP_FEEDBACK:
            return {std::max(a, 2.0f), 1.2f * r, 4.0f * k / 3.0f};
        case COMP_DIODE:
            return {std::max(a, 1.5f), r, 5.0f * k / 3.0f};
        case COMP_UPWARD:
            return {std::max(a, 5.0f), std::max(r, 40.0f), k};
        default:
            return {a, r, k};
    }
}

// The harmonic term of the coloured kinds; 0 for the clean ones.
float colour_term(std::uint64_t kind, float y, float g) noexcept {
    switch (kind) {
        case COMP_FET: {
            const float b = 1.15f + 0.02f * g;
            return std::tanh(b * y) / std::tanh(b) - y;
        }
        case COMP_VARI_MU: {
            const float b = std::min(0.025f + 0.006f * g, 0.12f);
            const float t = std::tanh(b);
            return (std::tanh(b + y) - t) / (1.0f - t * t) - y;
        }
        case COMP_GLUE:
            return std::tanh(1.05f * y) / 1.05f - y;
        case COMP_DIODE: {
            const float b = std::min(0.06f + 0.012f * g, 0.3f);
            return 0.15f * b * y * y + std::tanh((1.0f + b) * y) / (1.0f + b) - y;
        }
        default:
            return 0.0f;
    }
}

constexpr bool coloured(std::uint64_t kind) noexcept {
    return kind == COMP_FET || kind == COMP_VARI_MU || kind == COMP_DIODE || kind == COMP_GLUE;
}

}  // namespace

Compressor compressor_new(float rate) noexcept {
    Compressor c;
    c.rate = rate;
    c.colour_coef = std::exp(-TWO_PI_F * std::min(10.0f, 0.49f * rate) / rate);
    c.attack.ms = c.release.ms = c.slow_release.ms = c.rms.ms = NAN_F;
    return c;
}

CompDesign compressor_design(Compressor& c, const CompParams& p, std::uint64_t kind) noexcept {
    if (kind > COMP_UPWARD) kind = COMP_VCA;
    const float rate = c.rate;
    const KindTimes t = kind_times(kind, p);
    CompDesign d;
    d.kind = kind;
    d.attack = time_coef(c.attack, t.attack, rate);
    if (kind == COMP_OPTO) {
        d.opto_release_ms = t.release;
    } else {
        d.release = time_coef(c.release, t.release, rate);
    }
    if (kind == COMP_CLEAN || kind == COMP_GLUE)
        d.slow_release = time_coef(c.slow_release, 5.0f * t.release, rate);
    d.threshold = p.threshold;
    d.slope = 1.0f - 1.0f / std::max(p.ratio, 1.0f);
    if (kind == COMP_FEEDBACK) d.slope = std::min(d.slope / std::max(1.0f - d.slope, 0.05f), 20.0f);
    const float knee = std::clamp(t.knee, 0.01f, 36.0f);
    d.half_knee = knee / 2.0f;
    d.twice_knee = 2.0f * knee;
    d.makeup_db = p.makeup;
    d.makeup_gain = db_to_gain(p.makeup);
    return d;
}

namespace {

// The side-chain high-pass for `sc_hpf` (above 1 Hz), redesigned only when it moved.
void side_chain_design(Compressor& c, float sc_hpf) noexcept {
    if (std::fabs(sc_hpf - c.sc_freq) > 0.5f) {
        c.sc_freq = sc_hpf;
        c.hp_coef = one_pole_corner_coef(sc_hpf, c.rate);
    }
}

// One sample through the side-chain high-pass of coefficient `coef`.
[[gnu::always_inline]] inline float side_chain_step(float coef, float& state, float x) noexcept {
    state = coef * state + (1.0f - coef) * x;
    return x - state;
}

// What the detector of a kind hears from x: the input, high-passed when `sc_hpf` is above 1 Hz.
// Advances the side-chain filter.
[[gnu::always_inline]] inline float detector_input(Compressor& c, float x, float sc_hpf) noexcept {
    if (!(sc_hpf > 1.0f)) return x;
    side_chain_design(c, sc_hpf);
    return side_chain_step(c.hp_coef, c.hp_state, x);
}

// "Clean" detects the mean square over 8 ms.
void clean_rms_coef(Compressor& c) noexcept {
    if (!(c.rms.ms == 8.0f)) {
        c.rms.ms = 8.0f;
        c.rms.coef = time_constant_step(0.008f, c.rate);
    }
}

// One sample into the mean square `ms`; the power the detector reads.
[[gnu::always_inline]] inline float mean_square_step(float& ms, float coef, float det) noexcept {
    ms += (det * det - ms) * coef;
    return std::max(ms, 1e-12f);
}

// The detector's level in dB of a sample, and the state it advances; "Feedback" reads its last
// output instead, in gain_step.
template <std::uint64_t kind>
[[gnu::always_inline]] inline float detector_level(Compressor& c, float x, float sc_hpf) noexcept {
    const float det = detector_input(c, x, sc_hpf);
    if (kind == COMP_CLEAN) {
        clean_rms_coef(c);
        return fast_power_to_db(mean_square_step(c.mean_square, c.rms.coef, det)) + 3.0f;
    }
    return kind == COMP_FEEDBACK ? 0.0f : level_db(det);
}

// The most samples whose detector levels one pass takes, and the levels of one pass: whole
// vectors, the tail's padding lanes never read.
constexpr std::size_t LEVEL_SLICE = 256;
using SliceLevels = std::array<float, LEVEL_SLICE + VEC4_LANES>;
// Where the envelope's loop runs the detector's filters too, they run this many samples (whole
// vectors) ahead of it.
constexpr std::size_t LEVEL_CHUNK = 16;

// The detector's filters that feed one sample into the next, over a slice: the side-chain
// high-pass when `sc_hpf` is above 1 Hz, and for "Clean" the mean square. Their states in locals,
// which the input cannot alias, so that they stay in registers; the side-chain's design is the same
// for the whole slice, looked at once.
template <std::uint64_t kind>
struct DetectorFilters {
    bool filtered;
    float hp_coef, hp, rms_coef, ms;

    DetectorFilters(Compressor& c, float sc_hpf) noexcept : filtered(sc_hpf > 1.0f) {
        if (filtered) side_chain_design(c, sc_hpf);
        if (kind == COMP_CLEAN) clean_rms_coef(c);
        hp_coef = c.hp_coef, hp = c.hp_state, rms_coef = c.rms.coef, ms = c.mean_square;
    }
    // Whether a level reads what they give rather than the input itself.
    bool act() const noexcept { return kind == COMP_CLEAN || filtered; }
    // What a sample's logarithm reads: detector_input, and for "Clean" the mean square it feeds.
    [[gnu::always_inline]] float operator()(float x) noexcept {
        const float det = filtered ? side_chain_step(hp_coef, hp, x) : x;
        return kind == COMP_CLEAN ? mean_square_step(ms, rms_coef, det) : det;
    }
    void store(Compressor& c) const noexcept { c.hp_state = hp, c.mean_square = ms; }
};

// The levels in dB of the n values at `from` into `level`, which has room for whole vectors and
// may be `from`: four side by side, each lane detector_level's operations.
template <std::uint64_t kind>
[[gnu::always_inline]] inline void log_levels(const float* from, float* level, std::size_t n) noexcept {
    constexpr std::uint32_t MAGNITUDE_BITS = 0x7fffffff;  // all but the sign
    const std::size_t whole = n - n % VEC4_LANES;
    if (whole < n) {  // the last, partial vector is read from `level`, padded with 1
        if (from != level) std::copy(from + whole, from + n, level + whole);
        std::fill(level + n, level + whole + VEC4_LANES, 1.0f);
    }
    for (std::size_t k = 0; k < n; k += VEC4_LANES) {
        Vec4 v;
        std::memcpy(&v, (k < whole ? from : level) + k, sizeof v);
        if (kind == COMP_CLEAN) {
            v = fast_power_to_db(v) + 3.0f;
        } else {
            v = std::bit_cast<Vec4>(std::bit_cast<Bits4>(v) & MAGNITUDE_BITS);
            v = fast_amp_to_db(v < 1e-9f ? 1e-9f : v);  // std::max's choice, a NaN included
        }
        std::memcpy(level + k, &v, sizeof v);
    }
}

// detector_level over `x` (at most LEVEL_SLICE) into `level`, bit for bit: the filters first,
// then the magnitudes and logarithms four samples side by side.
template <std::uint64_t kind>
[[gnu::always_inline]] inline void detector_levels(Compressor& c, std::span<const float> x, float sc_hpf,
                                                   SliceLevels& level) noexcept {
    DetectorFilters<kind> filters(c, sc_hpf);
    if (kind == COMP_FEEDBACK) {
        for (const float v : x) filters(v);
        return filters.store(c);
    }
    if (!filters.act()) return log_levels<kind>(x.data(), level.data(), x.size());
    for (std::size_t k = 0; k < x.size(); ++k) level[k] = filters(x[k]);
    filters.store(c);
    log_levels<kind>(level.data(), level.data(), x.size());
}

// The envelope of a sample and the gain computer's slope there.
struct Envelope {
    float e, u;
};

// One sample's envelope from its detector level.
template <std::uint64_t kind>
[[gnu::always_inline]] inline Envelope envelope_step(Compressor& c, float level,
                                                     const CompDesign& d) noexcept {
    const float rate = c.rate;
    const float a = d.attack;
    float r = d.release;
    if (kind == COMP_OPTO) {
        c.opto_avg += (c.gain_reduction - c.opto_avg) * 2.0f / rate;
        r = time_coef(c.release, d.opto_release_ms * (1.0f + c.opto_avg / 6.0f), rate);
    }
    c.env = level + (c.env - level) * (level > c.env ? a : r);
    float e = c.env;
    if (kind == COMP_CLEAN || kind == COMP_GLUE) {
        c.slow_env = level + (c.slow_env - level) * (level > c.slow_env ? a : d.slow_release);
        e = std::max(e, c.slow_env - 3.0f);
    }
    const float T = d.threshold;
    float u = d.slope;
    if (kind == COMP_VARI_MU) u *= std::min(0.35f + 0.65f * std::clamp((e - T) / 12.0f, 0.0f, 1.0f), 1.0f);
    return {e, u};
}

// The gain computer's reduction in dB at an envelope; below the knee 0.
[[gnu::always_inline]] inline float knee_reduction(const CompDesign& d, Envelope v) noexcept {
    const float o = v.e - d.threshold;
    float g = 0.0f;
    if (o >= d.half_knee) {
        g = v.u * o;
    } else if (o > -d.half_knee) {
        g = v.u * (o + d.half_knee) * (o + d.half_knee) / d.twice_knee;
    }
    return g;
}

// x turned down by a reduction in dB; below the knee the gain computer gives 0, and no conversion
// back to a gain.
[[gnu::always_inline]] inline float reduced(float x, float g) noexcept {
    return g != 0.0f ? x * db_to_gain(-g) : x;
}

// One sample from its detector level: envelope, gain computer, makeup and colour.
template <std::uint64_t kind>
[[gnu::always_inline]] inline float gain_step(Compressor& c, float x, float level,
                                              const CompDesign& d) noexcept {
    if (kind == COMP_FEEDBACK) level = level_db(c.prev_out);
    const Envelope v = envelope_step<kind>(c, level, d);
    const float T = d.threshold, M = d.makeup_db;

    if (kind == COMP_UPWARD) {
        const float lift =
            std::min(std::max(T - v.e, 0.0f) * v.u, 12.0f) * std::clamp((v.e + 60.0f) / 10.0f, 0.0f, 1.0f);
        c.gain_reduction = lift;
        return lift + M == 0.0f ? x : x * db_to_gain(lift + M);
    }

    const float g = knee_reduction(d, v);
    c.gain_reduction = g;
    float y = reduced(x, g);
    if (kind == COMP_FEEDBACK) c.prev_out = y;
    if (M != 0.0f) y *= d.makeup_gain;
    if (coloured(kind)) {
        const float h = colour_term(kind, y, g);
        c.colour_state = c.colour_coef * c.colour_state + (1.0f - c.colour_coef) * h;
        // The slow part of the harmonic term is a level shift, not colour: it is taken out.
        y += (kind == COMP_GLUE ? 0.5f : 1.0f) * (h - c.colour_state);
    }
    return y;
}

// Kinds whose output feeds nothing back into the next sample (no colour, no feedback detector,
// no programme-dependent release) and that reduce rather than lift: a run can take every
// sample's envelope and reduction first, then the outputs around the exponential's calls.
template <std::uint64_t kind>
constexpr bool REDUCTIONS_FIRST =
    !coloured(kind) && kind != COMP_FEEDBACK && kind != COMP_OPTO && kind != COMP_UPWARD;

// One sample for a kind known at compile time, so that a run's loop carries no branch on it.
template <std::uint64_t kind>
float run_kind(Compressor& c, float x, const CompDesign& d, float sc_hpf) noexcept {
    return gain_step<kind>(c, x, detector_level<kind>(c, x, sc_hpf), d);
}

// The envelope and gain sample by sample in a copy of the state that nothing else sees, so that it
// stays in registers, from the detector levels of the slice, taken first or a chunk ahead in the
// envelope's loop. After a reset the rest of the slice starts again from the new state. Built for
// the baseline and for AVX2, which does the same operations per lane in fewer instructions
// (three-operand forms, no fused multiply-add).
template <std::uint64_t kind>
[[gnu::always_inline]] inline void run_kind_span(Compressor& c, std::span<const float> in,
                                                 std::span<float> out, const CompDesign& design, float sc_hpf,
                                                 float& gr_peak) noexcept {
    const CompDesign d = design;  // a copy the state's stores cannot alias
    float peak = gr_peak;
    SliceLevels level;
    for (std::size_t from = 0; from < in.size();) {
        const std::size_t n = std::min(LEVEL_SLICE, in.size() - from);
        Compressor st = c;
        std::size_t k = 0;
        if constexpr (REDUCTIONS_FIRST<kind>) {
            // The envelope and reductions with no call in their loop, their state in registers;
            // then the outputs, gain_step's operations on each sample's reduction.
            std::array<float, LEVEL_SLICE> gr;
            const float before = peak;
            const auto reduction = [&](std::size_t j) {
                gr[j] = knee_reduction(d, envelope_step<kind>(st, level[j], d));
                peak = std::max(peak, gr[j]);
            };
            DetectorFilters<kind> filters(st, sc_hpf);
            if (filters.act()) {
                // The filters a chunk ahead, in the envelope's loop, so that their chains from
                // sample to sample and the envelope's run side by side; each chunk's logarithms
                // in between.
                const auto filter = [&](std::size_t j) { level[j] = filters(in[from + j]); };
                const std::size_t first = std::min(LEVEL_CHUNK, n);
                for (std::size_t j = 0; j < first; ++j) filter(j);
                log_levels<kind>(level.data(), level.data(), first);
                for (std::size_t a = 0; a < n;) {
                    const std::size_t b = std::min(a + LEVEL_CHUNK, n), next = std::min(b + LEVEL_CHUNK, n);
                    std::size_t j = 0;
                    for (; b + j < next; ++j) {
                        filter(b + j);
                        reduction(a + j);
                    }
                    for (; a + j < b; ++j) reduction(a + j);
                    log_levels<kind>(level.data() + b, level.data() + b, next - b);
                    a = b;
                }
                filters.store(st);
            } else {
                log_levels<kind>(in.data() + from, level.data(), n);
                for (std::size_t j = 0; j < n; ++j) reduction(j);
            }
            if (n > 0) st.gain_reduction = gr[n - 1];
            // reduced's gains, the exponentials of the run taken first (exp_run: std::exp's
            // bits, four at a time); then the outputs four side by side while they are finite.
            std::array<float, LEVEL_SLICE> gains;
            std::size_t j = 0;
            for (; j + VEC4_LANES <= n; j += VEC4_LANES) store4(&gains[j], -load4(&gr[j]) * DB_TO_GAIN);
            for (; j < n; ++j) gains[j] = -gr[j] * DB_TO_GAIN;
            exp_run({gains.data(), n});
            for (; k + VEC4_LANES <= n; k += VEC4_LANES) {
                const Vec4 x = load4(&in[from + k]);
                Vec4 y = load4(&gr[k]) != 0.0f ? x * load4(&gains[k]) : x;
                if (d.makeup_db != 0.0f) y *= d.makeup_gain;
                constexpr std::uint32_t MAGNITUDE_BITS = 0x7fffffff;  // all but the sign
                const Vec4 magnitude = std::bit_cast<Vec4>(std::bit_cast<Bits4>(y) & MAGNITUDE_BITS);
                // A quad with a non-finite output goes to the loop below, which stops at it.
                if (__builtin_ia32_movmskps(std::bit_cast<Vec4>(magnitude <= FLT_MAX)) != 0xf) break;
                store4(&out[from + k], y);
            }
            for (; k < n; ++k) {
                float y = gr[k] != 0.0f ? in[from + k] * gains[k] : in[from + k];
                if (d.makeup_db != 0.0f) y *= d.makeup_gain;
                out[from + k] = y;
                if (!std::isfinite(y)) break;
            }
            if (k < n) {
                // As one sample at a time: the peak up to the sample that resets the state.
                peak = before;
                for (std::size_t j = 0; j < k; ++j) peak = std::max(peak, gr[j]);
                st = compressor_new(st.rate);
                peak = std::max(peak, st.gain_reduction);
                ++k;
            }
        } else {
            detector_levels<kind>(st, in.subspan(from, n), sc_hpf, level);
            while (k < n) {
                const float y = gain_step<kind>(st, in[from + k], level[k], d);
                const bool reset = !std::isfinite(y);
                if (reset) st = compressor_new(st.rate);
                peak = std::max(peak, st.gain_reduction);
                out[from + k] = y;
                ++k;
                if (reset) break;
            }
        }
        c = st;
        from += k;
    }
    gr_peak = peak;
}

// Calls `f` with the kind as a compile-time constant.
template <class F>
decltype(auto) with_kind(std::uint64_t kind, F&& f) noexcept {
    switch (kind) {
        case COMP_FET:
            return f(std::integral_constant<std::uint64_t, COMP_FET>{});
        case COMP_OPTO:
            return f(std::integral_constant<std::uint64_t, COMP_OPTO>{});
        case COMP_CLEAN:
            return f(std::integral_constant<std::uint64_t, COMP_CLEAN>{});
        case COMP_VARI_MU:
            return f(std::integral_constant<std::uint64_t, COMP_VARI_MU>{});
        case COMP_GLUE:
            return f(std::integral_constant<std::uint64_t, COMP_GLUE>{});
        case COMP_PEAK:
            return f(std::integral_constant<std::uint64_t, COMP_PEAK>{});
        case COMP_FEEDBACK:
            return f(std::integral_constant<std::uint64_t, COMP_FEEDBACK>{});
        case COMP_DIODE:
            return f(std::integral_constant<std::uint64_t, COMP_DIODE>{});
        case COMP_UPWARD:
            return f(std::integral_constant<std::uint64_t, COMP_UPWARD>{});
        default:
            return f(std::integral_constant<std::uint64_t, COMP_VCA>{});
    }
}

}  // namespace

float compressor_run(Compressor& c, float x, const CompDesign& d, float sc_hpf) noexcept {
    return with_kind(d.kind, [&](auto kind) { return run_kind<decltype(kind)::value>(c, x, d, sc_hpf); });
}

void compressor_run_span(Compressor& c, std::span<const float> in, std::span<float> out, const CompDesign& d,
                         float sc_hpf, float& gr_peak) noexcept {
    with_kind(d.kind, [&](auto kind) {
        Kernel<run_kind_span<decltype(kind)::value>>::run(c, in, out, d, sc_hpf, gr_peak);
    });
}

float compressor_process(Compressor& c, float x, const CompParams& p, std::uint64_t kind,
                         float sc_hpf) noexcept {
    return compressor_run(c, x, compressor_design(c, p, kind), sc_hpf);
}

Multiband multiband_new(float rate) noexcept {
    Multiband m;
    m.rate = rate;
    for (MbBandState& b : m.band) b.attack.ms = b.release.ms = NAN_F;
    return m;
}

float multiband_process(Multiband& m, float x, const std::array<MbBand, 3>& bands, float xlo, float xhi,
                        float attack_ms, float release_ms, float upward, float depth) noexcept {
    if (xlo != m.xlo || xhi != m.xhi) {
        m.c_lo = one_pole_corner_coef(xlo, m.rate);
        m.c_hi = one_pole_corner_coef(xhi, m.rate);
        m.xlo = xlo;
        m.xhi = xhi;
    }
    auto& s = m.split;
    s[0] = m.c_lo * s[0] + (1.0f - m.c_lo) * x;
    s[1] = m.c_lo * s[1] + (1.0f - m.c_lo) * s[0];
    const float rest = x - s[1];
    s[2] = m.c_hi * s[2] + (1.0f - m.c_hi) * rest;
    s[3] = m.c_hi * s[3] + (1.0f - m.c_hi) * s[2];
    // Complementary: the three bands sum to x exactly, up to rounding.
    std::array<float, 3> part{s[1], s[3], rest - s[3]};

    for (std::size_t i = 0; i < 3; ++i) {
        MbBandState& st = m.band[i];
        const MbBand& b = bands[i];
        const float level = level_db(part[i]);
        const float a = time_coef(st.attack, attack_ms, m.rate);
        const float r = time_coef(st.release, release_ms, m.rate);
        st.env = level + (st.env - level) * (level > st.env ? a : r);
        const float u = 1.0f - 1.0f / std::max(b.ratio, 1.0f);
        const float o = st.env - b.thresh;
        float cut = 0.0f;
        if (o >= 3.0f) {
            cut = u * o;
        } else if (o > -3.0f) {
            cut = u * (o + 3.0f) * (o + 3.0f) / 12.0f;  // a fixed 6 dB knee
        }
        float lift = 0.0f;
        if (upward > 0.001f) {
            const float t = b.thresh - 6.0f - st.env;
            if (t > 0.0f)
                lift = std::min(0.75f * t, 24.0f) * upward * std::clamp((st.env + 80.0f) / 20.0f, 0.0f, 1.0f);
        }
        const float n = (cut - lift) * depth;
        m.net_db[i] = n;
        const float db = b.gain - n;
        if (db != 0.0f) part[i] *= db_to_gain(db);
    }
    switch (m.solo) {
        case 1:
            return part[0];
        case 2:
            return part[1];
        case 3:
            return part[2];
        default:
            return part[0] + part[1] + part[2];
    }
}

}  // namespace keld
