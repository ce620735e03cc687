#include "keld/stages/tone/imager.h"

#include <algorithm>
#include <cmath>

#include "keld/dsp/dsp_constants.h"

namespace keld {
namespace {

constexpr std::array<float, DECORRELATOR_LINES> LINE_MS{3.1f, 4.7f, 6.3f, 8.9f};
constexpr float WIDEN_STRETCH = 1.13f;
constexpr float ALLPASS_GAIN = 0.55f;
constexpr float IMAGER_AMOUNT_FLOOR = 0.001f;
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
}

// [SECTION] Chunks
// A run goes through the imager a chunk at a time, each unit over the whole chunk in turn with what
// it carries from sample to sample in locals: the same arithmetic, sample after sample, as one
// sample through all units, since no unit reads what a later one carries.

constexpr std::size_t CHUNK = 64;

struct ChunkLanes {
    std::array<float, CHUNK> mid, side, wide_lo, wide_mid, wide_hi, left, right;
};

// Band k (0 low, 1 mid, 2 and above high), picked without indexing so that the bands stay in
// registers.
float band(const Bands& bands, std::size_t k) noexcept {
    return k == 0 ? bands.lo : k == 1 ? bands.mid : bands.hi;
}

Bands add_energy(const Bands& e, const Bands& x) noexcept {
    const auto step = [](float energy, float v) { return ENERGY_KEEP * energy + ENERGY_TAKE * v * v; };
    return {step(e.lo, x.lo), step(e.mid, x.mid), step(e.hi, x.hi)};
}

Bands bands_of(const std::array<float, 3>& a) noexcept {
    return {a[0], a[1], a[2]};
}

// The spread's decorrelated copy of the mid, high-passed, into the side.
void spread_side(ImagerState& im, float spread, std::size_t n, ChunkLanes& c) noexcept {
    OnePole hp = im.spread_hp;
    for (std::size_t k = 0; k < n; ++k) {
        const float d = decorrelator_tick(im.spread, c.mid[k]);
        c.side[k] += (d - one_pole_process(hp, d)) * spread * SPREAD_GAIN;
    }
    im.spread_hp = hp;
}

// The widening copy of the mid, decorrelated, high-passed and split into bands.
void widen_bands(ImagerState& im, std::size_t n, ChunkLanes& c) noexcept {
    OnePole hp = im.widen_hp;
    OnePole low = im.crossovers[WIDEN_LOW], high = im.crossovers[WIDEN_HIGH];
    for (std::size_t k = 0; k < n; ++k) {
        float w = decorrelator_tick(im.widen, c.mid[k]);
        w -= one_pole_process(hp, w);
        const Bands wide = split(low, high, w);
        c.wide_lo[k] = wide.lo;
        c.wide_mid[k] = wide.mid;
        c.wide_hi[k] = wide.hi;
    }
    im.widen_hp = hp;
    im.crossovers[WIDEN_LOW] = low;
    im.crossovers[WIDEN_HIGH] = high;
}

// Side and mid bands, the widened side of each band and the energies; the pair before the Haas
// delay and the auto-pan into c.left and c.right.
void band_widths(ImagerState& im, const ImagerBlock& b, std::size_t n, ChunkLanes& c) noexcept {
    auto& xo = im.crossovers;
    OnePole side_low = xo[SIDE_LOW], side_high = xo[SIDE_HIGH];
    OnePole mid_low = xo[MID_LOW], mid_high = xo[MID_HIGH];
    Bands side_energy = bands_of(im.side_energy), mid_energy = bands_of(im.mid_energy);
    std::array<float, 3> share{};  // of the decorrelated copy in each band
    for (std::size_t k = 0; k < 3; ++k) share[k] = WIDEN_SHARE[k] * b.excess[k];
    for (std::size_t k = 0; k < n; ++k) {
        const Bands side = split(side_low, side_high, c.side[k]);
        const Bands w{side.lo * b.width[0] + share[0] * c.wide_lo[k],
                      side.mid * b.width[1] + share[1] * c.wide_mid[k],
                      side.hi * b.width[2] + share[2] * c.wide_hi[k]};
        const Bands mid = split(mid_low, mid_high, c.mid[k]);
        side_energy = add_energy(side_energy, w);
        mid_energy = add_energy(mid_energy, mid);
        if (b.solo > 0) {
            const float mk = band(mid, b.solo - 1u);
            const float wk = band(w, b.solo - 1u);
            c.left[k] = mk + wk;
            c.right[k] = mk - wk;
        } else {
            const float s2 = w.lo + w.mid + w.hi;
            c.left[k] = c.mid[k] + s2;
            c.right[k] = c.mid[k] - s2;
        }
    }
    xo[SIDE_LOW] = side_low, xo[SIDE_HIGH] = side_high;
    xo[MID_LOW] = mid_low, xo[MID_HIGH] = mid_high;
    im.side_energy = {side_energy.lo, side_energy.mid, side_energy.hi};
    im.mid_energy = {mid_energy.lo, mid_energy.mid, mid_energy.hi};
}

// The Haas delay of the right channel, the auto-pan and the correlation sums. A soloed band
// stands them still.
void place_pair(ImagerState& im, const ImagerBlock& b, std::size_t n, ChunkLanes& c) noexcept {
    float phase = im.autopan_phase;
    float cross = im.cross, power_l = im.power_l, power_r = im.power_r;
    for (std::size_t k = 0; k < n; ++k) {
        float l = c.left[k];
        delay_ring_push(im.haas, c.right[k]);
        float r = b.haas ? delay_read_cubic(im.haas, b.haas_delay) : c.right[k];
        if (b.autopan_depth > IMAGER_AMOUNT_FLOOR) {
            const float x = phase + b.autopan_step;
            phase = x - std::trunc(x);
            const float theta = (1.0f + b.autopan_depth * std::sin(TWO_PI_F * phase)) * QUARTER_PI_F;
            const float pm = (l + r) * 0.5f;
            const float ps = (l - r) * 0.5f;
            l = SQRT2_F * std::cos(theta) * pm + ps;
            r = SQRT2_F * std::sin(theta) * pm - ps;
        }
        cross = CORRELATION_KEEP * cross + l * r;
        power_l = CORRELATION_KEEP * power_l + l * l;
        power_r = CORRELATION_KEEP * power_r + r * r;
        c.left[k] = l;
        c.right[k] = r;
    }
    im.autopan_phase = phase;
    im.cross = cross;
    im.power_l = power_l;
    im.power_r = power_r;
}

// Up to CHUNK pairs in place; returns how many it consumed. A non-finite result ends the chunk
// there: that sample is silence and the state starts clean for the next.
std::size_t imager_chunk(ImagerState& im, std::span<float> left, std::span<float> right) noexcept {
    const ImagerBlock& b = im.block;
    const std::size_t n = left.size();
    ChunkLanes c;
    for (std::size_t k = 0; k < n; ++k) {
        c.mid[k] = (left[k] + right[k]) * 0.5f;
        c.side[k] = (left[k] - right[k]) * 0.5f;
    }
    if (b.spread > IMAGER_AMOUNT_FLOOR) spread_side(im, b.spread, n, c);
    if (b.widen) {
        widen_bands(im, n, c);
    } else {
        // Without widening each band adds no decorrelated share (+0, as the unwidened sum had).
        for (auto* wide : {&c.wide_lo, &c.wide_mid, &c.wide_hi}) std::fill_n(wide->begin(), n, 0.0f);
    }
    band_widths(im, b, n, c);
    if (b.solo == 0) place_pair(im, b, n, c);
    bool finite = true;
    for (std::size_t k = 0; k < n; ++k) {
        c.left[k] = left[k] + (c.left[k] - left[k]) * b.mix;
        c.right[k] = right[k] + (c.right[k] - right[k]) * b.mix;
        // Both tests every sample, no branch: the loop stays one straight run.
        const bool left_finite = std::isfinite(c.left[k]), right_finite = std::isfinite(c.right[k]);
        finite = finite & left_finite & right_finite;
    }
    std::size_t good = n;
    if (!finite) {
        // A NaN kept by an all-pass line or a one-pole would silence the imager for good.
        good = 0;
        while (std::isfinite(c.left[good]) && std::isfinite(c.right[good])) ++good;
        c.left[good] = c.right[good] = 0.0f;
        clear_state(im);
    }
    const std::size_t used = std::min(good + 1, n);
    std::copy_n(c.left.begin(), used, left.begin());
    std::copy_n(c.right.begin(), used, right.begin());
    return used;
}

}  // namespace

Decorrelator decorrelator_new(float rate, float stretch) {
    Decorrelator d;
    for (std::size_t k = 0; k < DECORRELATOR_LINES; ++k) {
        const float samples = LINE_MS[k] * 0.001f * stretch * rate;
        d.lines[k].assign(std::max<std::size_t>(1, static_cast<std::size_t>(samples)), 0.0f);
    }
    return d;
}

float decorrelator_tick(Decorrelator& d, float x) noexcept {
    for (std::size_t k = 0; k < DECORRELATOR_LINES; ++k) {
        std::vector<float>& b = d.lines[k];
        std::size_t& p = d.pos[k];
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
    for (OnePole& f : im.crossovers) f.a = 0.0f;
    im.designed = false;
}

void imager_prepare(ImagerState& im, const Settings& s) noexcept {
    ImagerBlock& b = im.block;
    b.active = s.img_on && !s.img_compare;
    b.width = {s.low_width, s.mid_width, s.high_width};
    float sum = 0.0f;
    for (std::size_t k = 0; k < 3; ++k) sum += b.excess[k] = std::max(b.width[k] - 1.0f, 0.0f);
    b.widen = sum > IMAGER_AMOUNT_FLOOR;
    b.spread = s.spread;
    b.haas = s.haas > HAAS_FLOOR_MS;
    b.haas_delay = s.haas * 0.001f * im.rate;
    b.autopan_depth = s.autopan_depth;
    b.autopan_step = s.autopan_rate / im.rate;
    b.mix = s.img_mix;
    b.solo = s.img_solo;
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
    imager_run(im, {&in.left, 1}, {&in.right, 1});
    return in;
}

void imager_run(ImagerState& im, std::span<float> left, std::span<float> right) noexcept {
    for (std::size_t from = 0; from < left.size();) {
        const std::size_t n = std::min(CHUNK, left.size() - from);
        from += imager_chunk(im, left.subspan(from, n), right.subspan(from, n));
    }
}

ImagerMeters imager_meters(const ImagerState& im) noexcept {
    ImagerMeters m;
    for (std::size_t k = 0; k < 3; ++k) {
        const float es = im.side_energy[k];
        const float total = es + im.mid_energy[k];
        m.band_widths[k] = total > 1e-10f ? std::sqrt(es / total) : 0.0f;
    }
    const float q = std::sqrt(im.power_l * im.power_r);
    m.correlation = q > 1e-9f ? im.cross / q : 1.0f;
    return m;
}

}  // namespace keld
