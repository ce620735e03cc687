#include "tarn/correction_filter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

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

void gain_channel(std::span<float> samples, float gain, float step) noexcept {
    for (float& sample : samples) {
        gain += step;
        const float out = sample * gain;
        sample = std::isfinite(out) ? out : 0.0f;
    }
}

}  // namespace tarn
