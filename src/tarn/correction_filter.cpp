#include "tarn/correction_filter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include <xmmintrin.h>

#include "tarn/headphone_models.h"

namespace tarn {

namespace {

constexpr float STEP_OCTAVES = 1.0f / 6.0f;
constexpr float TILT_PIVOT_HZ = 1000.0f;
constexpr float NYQUIST_SHARE = 0.45f;  // bands at or above 0.45 x rate are left out
constexpr float HIGH_Q_BELOW_HZ = 6000.0f;
constexpr float LOW_Q = 3.0f, HIGH_Q = 5.0f;
constexpr float MIN_ACTIVE_DB = 0.0001f;  // smaller band gains add nothing to the fit's response
constexpr float FIT_RATE = 0.6f;
constexpr float FIT_MIN_DB = -20.0f, FIT_MAX_DB = 15.0f;
constexpr float FIT_DONE_DB = 0.05f;
constexpr double POWER_FLOOR = 1e-30;
constexpr std::size_t PREAMP_POINTS = 121;  // twelfth octaves from 20 Hz to 20480 Hz

// |H|^2 of a section at the angle whose cosines are c1 = cos w and c2 = cos 2w: the squared
// magnitude of b0 + b1 z^-1 + b2 z^-2 over 1 + a1 z^-1 + a2 z^-2 on the unit circle, floored.
double section_power(const Biquad& s, double c1, double c2) noexcept {
    const double b0 = s.b0, b1 = s.b1, b2 = s.b2, a1 = s.a1, a2 = s.a2;
    const double num = b0 * b0 + b1 * b1 + b2 * b2 + 2.0 * (b0 * b1 + b1 * b2) * c1 + 2.0 * b0 * b2 * c2;
    const double den = 1.0 + a1 * a1 + a2 * a2 + 2.0 * (a1 + a1 * a2) * c1 + 2.0 * a2 * c2;
    return std::max(num / den, POWER_FLOOR);
}

double section_db(const Biquad& s, double c1, double c2) noexcept {
    return 10.0 * std::log10(section_power(s, c1, c2));
}

std::size_t band_count_for(float sample_rate) noexcept {
    std::size_t n = 0;
    while (n < MAX_BANDS && band_frequency(n) < NYQUIST_SHARE * sample_rate) ++n;
    return n;
}

// Target curve of a table row: its gains plus the tilt about 1 kHz.
std::array<float, HEADPHONE_POINTS> target_curve(const HeadphoneModel& row, float tilt) noexcept {
    std::array<float, HEADPHONE_POINTS> target{};
    for (std::size_t i = 0; i < HEADPHONE_POINTS; ++i)
        target[i] = static_cast<float>(row.gains[i]) / 10.0f +
                    tilt * std::log2(headphone_point_hz(i) / TILT_PIVOT_HZ);
    return target;
}

void fit_band_gains(CorrectionFilter& f, const std::array<float, HEADPHONE_POINTS>& target) noexcept {
    const std::size_t n = band_count_for(f.sample_rate);
    std::array<float, MAX_BANDS> g{};
    std::array<double, MAX_BANDS> cos1{}, cos2{};
    for (std::size_t k = 0; k < n; ++k) {
        g[k] = target[k + 1];
        const double w = 2.0 * std::numbers::pi * band_frequency(k) / f.sample_rate;
        cos1[k] = std::cos(w);
        cos2[k] = std::cos(2.0 * w);
    }
    for (std::size_t pass = 0; pass < MAX_FIT_PASSES; ++pass) {
        // The sections' powers multiply and one logarithm per point gives the summed dB: 60
        // times fewer logarithms than a sum of each section's dB, which keeps the worst fit,
        // run inside an audio block, short. Band gains stay within -20..+15 dB, so the product
        // of 60 powers stays far inside a double's range.
        std::array<double, MAX_BANDS> power;
        power.fill(1.0);
        for (std::size_t k = 0; k < n; ++k) {
            if (!(std::fabs(g[k]) >= MIN_ACTIVE_DB)) continue;
            Biquad s;
            set_peaking(s, band_frequency(k), g[k], f.sample_rate);
            for (std::size_t j = 0; j < n; ++j) power[j] *= section_power(s, cos1[j], cos2[j]);
        }
        float largest = 0.0f;
        for (std::size_t j = 0; j < n; ++j) {
            const float e = target[j + 1] - static_cast<float>(10.0 * std::log10(power[j]));
            g[j] = std::clamp(g[j] + FIT_RATE * e, FIT_MIN_DB, FIT_MAX_DB);
            if (!std::isnan(e)) largest = std::max(largest, std::fabs(e));
        }
        if (largest < FIT_DONE_DB) break;
    }
    f.band_count = n;
    f.band_gains = g;
}

void design_sections(CorrectionFilter& f) noexcept {
    for (std::size_t k = 0; k < f.band_count; ++k) {
        const float gain = f.band_gains[k] * f.cached_amount;
        set_peaking(f.sections_first[k], band_frequency(k), gain, f.sample_rate);
        set_peaking(f.sections_rest[k], band_frequency(k), gain, f.sample_rate);
    }
}

float preamp_for(const CorrectionFilter& f) noexcept {
    float largest = 0.0f;
    for (std::size_t j = 0; j < PREAMP_POINTS; ++j) {
        const float r = cascade_response_db(f, 20.0f * std::exp2(static_cast<float>(j) / 12.0f));
        if (!std::isnan(r)) largest = std::max(largest, r);
    }
    return 0.0f - largest;  // +0 when nothing boosts
}

}  // namespace

float band_frequency(std::size_t k) noexcept {
    return 20.0f * std::exp2(static_cast<float>(k + 1) * STEP_OCTAVES);
}

void set_peaking(Biquad& s, float fc, float gain_db, float sample_rate) noexcept {
    const float a = std::pow(10.0f, gain_db / 40.0f);
    const float w0 = 2.0f * std::numbers::pi_v<float> * fc / sample_rate;
    const float q = fc < HIGH_Q_BELOW_HZ ? HIGH_Q : LOW_Q;
    const float alpha = std::sin(w0) / (2.0f * q);
    const float a0 = 1.0f + alpha / a;
    s.b0 = (1.0f + alpha * a) / a0;
    s.b1 = -2.0f * std::cos(w0) / a0;
    s.b2 = (1.0f - alpha * a) / a0;
    s.a1 = s.b1;
    s.a2 = (1.0f - alpha / a) / a0;
}

void correction_filter_reset(CorrectionFilter& filter, float sample_rate) noexcept {
    filter.sections_first.fill({});
    filter.sections_rest.fill({});
    filter.band_gains.fill(0.0f);
    filter.cached_model = NO_DESIGN;
    filter.cached_amount = 0.0f;
    filter.cached_tilt = 0.0f;
    filter.band_count = 0;
    filter.sample_rate = sample_rate;
    filter.preamp_db = 0.0f;
}

void fit_correction(CorrectionFilter& f, std::uint64_t model, float amount, float tilt) noexcept {
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    const bool same_model = model == f.cached_model && bits(tilt) == bits(f.cached_tilt);
    if (same_model && bits(amount) == bits(f.cached_amount)) return;
    f.cached_amount = amount;
    if (!same_model) {
        f.cached_model = model;
        f.cached_tilt = tilt;
        if (model >= 1 && model <= HEADPHONE_COUNT) {
            fit_band_gains(f, target_curve(HEADPHONE_MODELS[model - 1], tilt));
        } else {
            f.band_count = 0;
            f.band_gains.fill(0.0f);
        }
    }
    design_sections(f);
    f.preamp_db = preamp_for(f);
}

float cascade_response_db(const CorrectionFilter& f, float hz) noexcept {
    if (f.band_count == 0) return -0.0f;
    const double w = 2.0 * std::numbers::pi * hz / f.sample_rate;
    const double c1 = std::cos(w), c2 = std::cos(2.0 * w);
    float sum = 0.0f;
    for (std::size_t k = 0; k < f.band_count; ++k)
        sum += static_cast<float>(section_db(f.sections_first[k], c1, c2));
    return sum;
}

void correction_channel(std::span<Biquad> sections, std::span<float> samples, float gain,
                        float step) noexcept {
    for (float& sample : samples) {
        gain += step;
        // A non-finite input runs as silence, so the cascade keeps time and stays finite.
        const bool bad_input = !std::isfinite(sample);
        float y = bad_input ? 0.0f : sample;
        for (Biquad& s : sections) {
            const float in = y;
            y = s.b0 * in + s.z1;
            s.z1 = s.b1 * in - s.a1 * y + s.z2;
            s.z2 = s.b2 * in - s.a2 * y;
        }
        const float out = y * gain;
        if (std::isfinite(out)) {
            sample = bad_input ? 0.0f : out;
        } else {
            sample = 0.0f;
            for (Biquad& s : sections) s.z1 = s.z2 = 0.0f;
        }
    }
}

// [SECTION] The cascade side by side

namespace {

// Four sections of a channel in the lanes of one register (the GCC vector extension: each lane
// rounds as a scalar would, so the lanes give the bits the sections give one at a time).
using Lanes = float __attribute__((vector_size(16)));
using LaneMask = std::int32_t __attribute__((vector_size(16)));
constexpr std::size_t WIDTH = 4;
constexpr std::size_t GROUPS = MAX_BANDS / WIDTH;
constexpr std::int64_t DEPTH =
    static_cast<std::int64_t>(MAX_BANDS);  // steps from a sample's entry to its result
static_assert(MAX_BANDS % WIDTH == 0);

// One channel's sections as lanes: group g holds sections 4g .. 4g + 3, and `out` what each put
// out last. Sections past the channel's count pass their input on (b0 = 1, the rest 0): every
// channel runs all 60 places, so the loops have a fixed length.
struct Pipeline {
    std::array<Lanes, GROUPS> b0, b1, b2, a1, a2, z1, z2, out;
};

[[gnu::always_inline]] inline void pipeline_load(Pipeline& p, std::span<const Biquad> sections) noexcept {
    for (std::size_t k = 0; k < MAX_BANDS; ++k) {
        const Biquad s = k < sections.size() ? sections[k] : Biquad{.b0 = 1.0f};
        const std::size_t g = k / WIDTH, j = k % WIDTH;
        p.b0[g][j] = s.b0, p.b1[g][j] = s.b1, p.b2[g][j] = s.b2, p.a1[g][j] = s.a1, p.a2[g][j] = s.a2;
        p.z1[g][j] = s.z1, p.z2[g][j] = s.z2;
    }
    p.out.fill(Lanes{});
}

[[gnu::always_inline]] inline void pipeline_store(const Pipeline& p, std::span<Biquad> sections) noexcept {
    for (std::size_t k = 0; k < sections.size(); ++k) {
        sections[k].z1 = p.z1[k / WIDTH][k % WIDTH];
        sections[k].z2 = p.z2[k / WIDTH][k % WIDTH];
    }
}

// [x[3], y[0], y[1], y[2]]: two shuffles, the x86-64 baseline's (no palignr there).
[[gnu::always_inline]] inline Lanes shift_in(Lanes x, Lanes y) noexcept {
    const __m128 ends =
        _mm_shuffle_ps(static_cast<__m128>(x), static_cast<__m128>(y), _MM_SHUFFLE(0, 0, 3, 3));
    return static_cast<Lanes>(_mm_shuffle_ps(ends, static_cast<__m128>(y), _MM_SHUFFLE(2, 1, 2, 0)));
}

// One step: section k takes what section k - 1 put out in the last step (section 0 takes x), so
// after step s section k has run sample s - k. Returns what the last section put out. `Masked`:
// only the lanes set in active[g] move, the others keep their state (the steps that fill and
// empty the pipeline).
template <bool Masked>
[[gnu::always_inline]] inline float pipeline_step(Pipeline& p, float x, const LaneMask* active) noexcept {
    Lanes before = Lanes{} + x;  // lane 3 feeds the first section
#pragma GCC unroll 16
    for (std::size_t g = 0; g < GROUPS; ++g) {
        const Lanes last = p.out[g];
        const Lanes in = shift_in(before, last);
        before = last;
        const Lanes y = p.b0[g] * in + p.z1[g];
        const Lanes z1 = p.b1[g] * in - p.a1[g] * y + p.z2[g];
        const Lanes z2 = p.b2[g] * in - p.a2[g] * y;
        if constexpr (Masked) {
            const LaneMask on = active[g];
            p.z1[g] = on ? z1 : p.z1[g];
            p.z2[g] = on ? z2 : p.z2[g];
            p.out[g] = on ? y : last;
        } else {
            p.z1[g] = z1;
            p.z2[g] = z2;
            p.out[g] = y;
        }
    }
    return p.out[GROUPS - 1][WIDTH - 1];
}

// The lanes that run a sample of the block at step s: those of section k with 0 <= s - k < n.
void lanes_active(std::int64_t s, std::int64_t n, LaneMask* active) noexcept {
    for (std::size_t g = 0; g < GROUPS; ++g) {
        const LaneMask k = LaneMask{0, 1, 2, 3} + static_cast<std::int32_t>(g * WIDTH);
        const LaneMask t = static_cast<std::int32_t>(s) - k;
        active[g] = (t >= 0) & (t < static_cast<std::int32_t>(n));
    }
}

bool all_finite(std::span<const float> x) noexcept {
    bool ok = true;
    for (const float v : x) ok &= std::isfinite(v);
    return ok;
}

// The channels' cascades as pipelines over the block, in place: sample m's result is ready at
// step m + DEPTH - 1, after step m read the sample, and goes through the gain ramp then. The
// inputs must be finite. A channel whose result is not finite stops there: that sample becomes 0
// and the rest of its block (still unread in place) runs one at a time from cleared states, as
// correction_channel does.
template <std::size_t CHANNELS>
void pipelined(const std::array<std::span<Biquad>, CHANNELS>& sections,
               const std::array<std::span<float>, CHANNELS>& samples, float gain, float step) noexcept {
    std::array<Pipeline, CHANNELS> p;
    for (std::size_t c = 0; c < CHANNELS; ++c) pipeline_load(p[c], sections[c]);
    std::array<float, CHANNELS> g;
    g.fill(gain);
    std::array<std::int64_t, CHANNELS> stopped;  // the sample at which a channel stopped, or -1
    stopped.fill(-1);
    const auto at = [](std::int64_t i) { return static_cast<std::size_t>(i); };
    const auto n = static_cast<std::int64_t>(samples[0].size());
    const std::int64_t end = n + DEPTH - 1;
    std::array<LaneMask, GROUPS> active;
    std::int64_t s = 0;
    while (s < end) {
        if (s >= DEPTH - 1 && s < n && std::ranges::all_of(stopped, [](std::int64_t m) { return m < 0; })) {
            // Every lane runs: the hot loop, until the block's last sample enters or a result is
            // not finite.
            for (; s < n; ++s) {
                bool finite = true;
                for (std::size_t c = 0; c < CHANNELS; ++c) {
                    const float y = pipeline_step<false>(p[c], samples[c][at(s)], nullptr);
                    g[c] += step;
                    const float out = y * g[c];
                    finite &= std::isfinite(out);
                    samples[c][at(s - DEPTH + 1)] = out;
                }
                if (!finite) {
                    for (std::size_t c = 0; c < CHANNELS; ++c) {
                        float& out = samples[c][at(s - DEPTH + 1)];
                        if (std::isfinite(out)) continue;
                        out = 0.0f;
                        stopped[c] = s - DEPTH + 1;
                    }
                    ++s;
                    break;
                }
            }
            continue;
        }
        // Filling or emptying the pipeline, or a channel stopped.
        lanes_active(s, n, active.data());
        for (std::size_t c = 0; c < CHANNELS; ++c) {
            if (stopped[c] >= 0) continue;
            const float y = pipeline_step<true>(p[c], s < n ? samples[c][at(s)] : 0.0f, active.data());
            if (s < DEPTH - 1) continue;
            g[c] += step;
            const float out = y * g[c];
            float& sample = samples[c][at(s - DEPTH + 1)];
            sample = std::isfinite(out) ? out : 0.0f;
            if (!std::isfinite(out)) stopped[c] = s - DEPTH + 1;
        }
        ++s;
    }
    for (std::size_t c = 0; c < CHANNELS; ++c) {
        if (stopped[c] < 0) {
            pipeline_store(p[c], sections[c]);
            continue;
        }
        for (Biquad& b : sections[c]) b.z1 = b.z2 = 0.0f;
        correction_channel(sections[c], samples[c].subspan(at(stopped[c] + 1)), g[c], step);
    }
}

}  // namespace

void correction_pair(std::span<Biquad> left_sections, std::span<Biquad> right_sections, std::span<float> left,
                     std::span<float> right, float gain, float step) noexcept {
    const bool pair = !right.empty();
    // Non-finite input, and no sections, are the one-at-a-time form's.
    if (left_sections.empty() || !all_finite(left) || (pair && !all_finite(right))) {
        correction_channel(left_sections, left, gain, step);
        if (pair) correction_channel(right_sections, right, gain, step);
        return;
    }
    if (pair) {
        pipelined<2>({left_sections, right_sections}, {left, right}, gain, step);
    } else {
        pipelined<1>({left_sections}, {left}, gain, step);
    }
}

void gain_channel(std::span<float> samples, float gain, float step) noexcept {
    for (float& sample : samples) {
        gain += step;
        const float out = sample * gain;
        sample = std::isfinite(out) ? out : 0.0f;
    }
}

}  // namespace tarn
