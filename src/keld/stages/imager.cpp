/*
 * Processes stereo one sample at a time as mid (half sum) and side (half difference): decorrelated
 * mid feeds the side, the side is scaled in three bands, then the right channel may be delayed,
 * the image auto-panned and the result blended with the input. imager_prepare turns settings into
 * the block that imager_tick reads, and imager_meters reads the running energies the tick leaves
 * in the same state. The crossover coefficients come only from imager_prepare, so it has to run
 * after imager_new or imager_reset and before the first tick.
 */
#include "keld/stages/imager.h"

#include <algorithm>
#include <cmath>

#include "keld/engine/dsp_constants.h"

namespace keld {
namespace {

constexpr std::array<float, DECORRELATOR_LINES> LINE_MS{3.1f, 4.7f, 6.3f, 8.9f};
constexpr float WIDEN_STRETCH = 1.13f;
constexpr float ALLPASS_GAIN = 0.55f;
constexpr float AMOUNT_FLOOR = 0.001f;
constexpr float HAAS_FLOOR_MS = 0.05f;
constexpr float HAAS_RING_S = 0.05f;
constexpr float WIDEN_HP_HZ = 150.0f;
constexpr float SPREAD_HP_HZ = 220.0f;
constexpr float SPREAD_GAIN = 1.3f;
// The low band takes half the decorrelated share of the others.
constexpr std::array<float, 3> WIDEN_SHARE{0.275f, 0.55f, 0.55f};
constexpr float ENERGY_KEEP = 0.9992f;  // about 26 ms at 48 kHz
constexpr float ENERGY_TAKE = 1.0f - ENERGY_KEEP;
constexpr float CORRELATION_KEEP = 0.9995f;
constexpr float QUARTER_PI_F = 0.7853982f;

struct Bands {
    float lo, mid, hi;
};

// Low one-pole, then a high one-pole on the rest: the three bands always sum to x.
Bands split(OnePole& low, OnePole& high, float x) noexcept {
    const float lo = one_pole_process(low, x);
    const float rest = x - lo;
    const float mid = one_pole_process(high, rest);
    return {lo, mid, rest - mid};
}

void clear_decorrelator(Decorrelator& d) noexcept {
    for (auto& line : d.lines) std::ranges::fill(line, 0.0f);
    d.pos.fill(0);
}

void clear_state(ImagerState& im) noexcept {
    clear_decorrelator(im.widen);
    clear_decorrelator(im.spread);
    delay_ring_clear(im.haas);
    for (OnePole& f : im.crossovers) f.y = 0.0f;
    im.widen_hp.y = im.spread_hp.y = 0.0f;
    im.side_energy.fill(0.0f);
    im.mid_energy.fill(0.0f);
    im.autopan_phase = 0.0f;
    im.cross = im.power_l = im.power_r = 0.0f;
    im.solo = 0;
}

}  // namespace

Decorrelator decorrelator_new(float rate, float stretch) {
    Decorrelator d;
    for (std::size_t k = 0; k < DECORRELATOR_LINES; ++k) {
        const float samples = LINE_MS[k] * 0.001f * stretch * rate;
        // The length is cut to whole samples: 3.1 ms at 48 kHz is 148.8, so 148. The minimum of
        // one keeps the b[p] access in decorrelator_tick inside the line.
        d.lines[k].assign(std::max<std::size_t>(1, static_cast<std::size_t>(samples)), 0.0f);
    }
    return d;
}

float decorrelator_tick(Decorrelator& d, float x) noexcept {
    for (std::size_t k = 0; k < DECORRELATOR_LINES; ++k) {
        std::vector<float>& b = d.lines[k];
        std::size_t& p = d.pos[k];
        // Reading the slot before overwriting it makes the delay equal to the line's length. Using
        // the same gain forward and back makes each stage an all-pass: phases are smeared while
        // the level stays equal at every frequency.
        const float y = b[p] - ALLPASS_GAIN * x;
        b[p] = x + ALLPASS_GAIN * y;
        p = p + 1 == b.size() ? 0 : p + 1;
        x = y;
    }
    return x;
}

ImagerState imager_new(float rate) {
    ImagerState im;
    im.rate = rate;
    im.widen = decorrelator_new(rate, WIDEN_STRETCH);
    im.spread = decorrelator_new(rate, 1.0f);
    im.haas = delay_ring_new(static_cast<std::size_t>(HAAS_RING_S * rate));
    im.widen_hp.a = one_pole_coeff(rate, WIDEN_HP_HZ);
    im.spread_hp.a = one_pole_coeff(rate, SPREAD_HP_HZ);
    return im;
}

void imager_reset(ImagerState& im) noexcept {
    clear_state(im);
    // The two high-pass coefficients depend only on the rate and are kept.
    for (OnePole& f : im.crossovers) f.a = 0.0f;
    im.designed = false;
}

void imager_prepare(ImagerState& im, const Settings& s) noexcept {
    ImagerBlock& b = im.block;
    b.active = s.img_on && !s.img_compare;
    b.width = {s.low_width, s.mid_width, s.high_width};
    float sum = 0.0f;
    // Only width above 1 calls for decorrelated signal: 1.4 gives an excess of 0.4, while 0.5
    // gives 0 and merely halves the side.
    for (std::size_t k = 0; k < 3; ++k) sum += b.excess[k] = std::max(b.width[k] - 1.0f, 0.0f);
    b.widen = sum > AMOUNT_FLOOR;
    b.spread = s.spread;
    b.haas = s.haas > HAAS_FLOOR_MS;
    b.haas_delay = s.haas * 0.001f * im.rate;
    b.autopan_depth = s.autopan_depth;
    b.autopan_step = s.autopan_rate / im.rate;
    b.mix = s.img_mix;
    b.solo = s.img_solo;
    // Coefficients are recomputed only when a crossover moves. Side, widening and mid filters
    // share them, so band k covers the same range in all three.
    if (!im.designed || s.low_x != im.low_x || s.high_x != im.high_x) {
        const float low = one_pole_coeff(im.rate, s.low_x, 1.0f);
        const float high = one_pole_coeff(im.rate, s.high_x, 1.0f);
        for (std::size_t k : {SIDE_LOW, WIDEN_LOW, MID_LOW}) im.crossovers[k].a = low;
        for (std::size_t k : {SIDE_HIGH, WIDEN_HIGH, MID_HIGH}) im.crossovers[k].a = high;
        im.low_x = s.low_x;
        im.high_x = s.high_x;
        im.designed = true;
    }
}

StereoSample imager_tick(ImagerState& im, StereoSample in) noexcept {
    const ImagerBlock& b = im.block;
    auto& xo = im.crossovers;
    im.solo = b.solo;
    const float m = (in.left + in.right) * 0.5f;
    float s = (in.left - in.right) * 0.5f;

    // The mid alone makes this side signal, so even mono input gains width. It joins before the
    // band split, so the band widths scale it too.
    if (b.spread > AMOUNT_FLOOR) {
        const float d = decorrelator_tick(im.spread, m);
        s += (d - one_pole_process(im.spread_hp, d)) * b.spread * SPREAD_GAIN;
    }
    const Bands side = split(xo[SIDE_LOW], xo[SIDE_HIGH], s);
    Bands wide{0.0f, 0.0f, 0.0f};
    if (b.widen) {
        float w = decorrelator_tick(im.widen, m);
        w -= one_pole_process(im.widen_hp, w);
        wide = split(xo[WIDEN_LOW], xo[WIDEN_HIGH], w);
    }
    // With a mid-band width of 1.4 the side is scaled by 1.4 and 0.55 * 0.4 = 0.22 of the widening
    // signal is added. The fourth slot stays zero.
    const std::array<float, 4> c{side.lo * b.width[0] + WIDEN_SHARE[0] * b.excess[0] * wide.lo,
                                 side.mid * b.width[1] + WIDEN_SHARE[1] * b.excess[1] * wide.mid,
                                 side.hi * b.width[2] + WIDEN_SHARE[2] * b.excess[2] * wide.hi, 0.0f};
    const Bands mid = split(xo[MID_LOW], xo[MID_HIGH], m);
    const std::array<float, 4> mb{mid.lo, mid.mid, mid.hi, 0.0f};
    for (std::size_t k = 0; k < 4; ++k) {
        im.side_energy[k] = ENERGY_KEEP * im.side_energy[k] + ENERGY_TAKE * c[k] * c[k];
        im.mid_energy[k] = ENERGY_KEEP * im.mid_energy[k] + ENERGY_TAKE * mb[k] * mb[k];
    }

    float l = 0.0f, r = 0.0f;
    if (im.solo > 0) {
        // A soloed band stands the Haas ring, the auto-pan and the correlation still.
        const std::size_t k = std::min<std::size_t>(im.solo, 3) - 1;
        l = mb[k] + c[k];
        r = mb[k] - c[k];
    } else {
        const float s2 = c[0] + c[1] + c[2];
        // The push happens even with the delay off, so switching it on reads current audio.
        delay_ring_push(im.haas, m - s2);
        l = m + s2;
        r = b.haas ? delay_read_cubic(im.haas, b.haas_delay) : m - s2;
        if (b.autopan_depth > AMOUNT_FLOOR) {
            const float x = im.autopan_phase + b.autopan_step;
            im.autopan_phase = x - std::trunc(x);
            // Without modulation theta is a quarter pi and both mid gains are 1. At depth 1 the
            // peak gives 0 on the left and 1.414 on the right, so the summed power holds.
            const float theta =
                (1.0f + b.autopan_depth * std::sin(TWO_PI_F * im.autopan_phase)) * QUARTER_PI_F;
            const float pm = (l + r) * 0.5f;
            const float ps = (l - r) * 0.5f;
            l = SQRT2_F * std::cos(theta) * pm + ps;
            r = SQRT2_F * std::sin(theta) * pm - ps;
        }
        // No take factor is needed, since the common scale cancels in the meter's ratio.
        im.cross = CORRELATION_KEEP * im.cross + l * r;
        im.power_l = CORRELATION_KEEP * im.power_l + l * l;
        im.power_r = CORRELATION_KEEP * im.power_r + r * r;
    }

    const StereoSample out{in.left + (l - in.left) * b.mix, in.right + (r - in.right) * b.mix};
    if (!std::isfinite(out.left) || !std::isfinite(out.right)) {
        // A NaN kept by an all-pass line or a one-pole would silence the imager for good: start clean.
        clear_state(im);
        // clear_state leaves the coefficients alone, so the next tick works without another
        // imager_prepare.
        return {};
    }
    return out;
}

ImagerMeters imager_meters(const ImagerState& im) noexcept {
    ImagerMeters m;
    for (std::size_t k = 0; k < 3; ++k) {
        const float es = im.side_energy[k];
        const float total = es + im.mid_energy[k];
        // Side energy 0.01 against mid energy 0.03 reads sqrt(0.25) = 0.5; 0 is mono and 1 is pure
        // side.
        m.band_widths[k] = total > 1e-10f ? std::sqrt(es / total) : 0.0f;
    }
    const float q = std::sqrt(im.power_l * im.power_r);
    m.correlation = q > 1e-9f ? im.cross / q : 1.0f;
    return m;
}

}  // namespace keld
