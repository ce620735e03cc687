#include "keld/stages/mic/mic_modeler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace keld {

namespace {

constexpr double BAND_Q = 3.0;
constexpr std::size_t FIT_PASSES = 30;
constexpr double FIT_STEP = 0.7;      // share of the error corrected per pass
constexpr double FIT_DONE_DB = 0.05;  // largest error that ends the fit
constexpr double FIT_MAX_DB = 18.0;
constexpr double FIT_SILENT_DB = 1e-4;  // bands this close to 0 dB leave the sum out
constexpr float RUN_MIN_DB = 0.01f;     // bands this close to 0 dB are not run
constexpr double BAND_POWER_FLOOR = 1e-20;
constexpr float MAX_BAND_RATE_SHARE = 0.45f;

float band_centre(std::size_t j) noexcept {
    return MIC_GRID[j + 1];
}

float band_fc(const MicModeler& m, std::size_t j) noexcept {
    return std::clamp(band_centre(j), 10.0f, std::max(MAX_BAND_RATE_SHARE * m.sample_rate, 10.0f));
}

// |H|^2 of a real biquad from cos w and cos 2w:
// b0^2 + b1^2 + b2^2 + 2 (b0 b1 + b1 b2) cos w + 2 b0 b2 cos 2w.
double power(double b0, double b1, double b2, double c1, double c2) noexcept {
    return b0 * b0 + b1 * b1 + b2 * b2 + 2.0 * (b0 * b1 + b1 * b2) * c1 + 2.0 * b0 * b2 * c2;
}

// |H|^2 of one filter as polynomials in cos w and cos 2w: numerator and denominator terms.
struct PowerTerms {
    double n0 = 1.0, n1 = 0.0, n2 = 0.0, d0 = 1.0, d1 = 0.0, d2 = 0.0;

    double at(double c1, double c2) const noexcept {
        const double num = n0 + n1 * c1 + n2 * c2;
        const double den = std::max(d0 + d1 * c1 + d2 * c2, BAND_POWER_FLOOR);
        return std::max(num / den, BAND_POWER_FLOOR);
    }
};

PowerTerms terms(double b0, double b1, double b2, double a0, double a1, double a2) noexcept {
    return {.n0 = b0 * b0 + b1 * b1 + b2 * b2,
            .n1 = 2.0 * (b0 * b1 + b1 * b2),
            .n2 = 2.0 * b0 * b2,
            .d0 = a0 * a0 + a1 * a1 + a2 * a2,
            .d1 = 2.0 * (a0 * a1 + a1 * a2),
            .d2 = 2.0 * a0 * a2};
}

// Band gains whose cascade follows `target` at the band centres.
void fit(MicModeler& m, const MicCurve& target) noexcept {
    const std::size_t n = m.count;
    std::array<double, MIC_BANDS> g{}, alpha{}, cos_fc{};
    for (std::size_t j = 0; j < n; ++j) {
        g[j] = target[j + 1];
        const double w = 2.0 * std::numbers::pi * band_fc(m, j) / m.sample_rate;
        alpha[j] = std::sin(w) / (2.0 * BAND_Q);
        cos_fc[j] = std::cos(w);
    }
    for (std::size_t pass = 0; pass < FIT_PASSES; ++pass) {
        // The response at each centre as one product of the bands' powers: one design per band
        // and one logarithm per centre.
        std::array<double, MIC_BANDS> product{};
        product.fill(1.0);
        for (std::size_t i = 0; i < n; ++i) {
            if (std::fabs(g[i]) < FIT_SILENT_DB) continue;
            const double a = std::pow(10.0, g[i] / 40.0);
            const double b1 = -2.0 * cos_fc[i];
            const PowerTerms t =
                terms(1.0 + alpha[i] * a, b1, 1.0 - alpha[i] * a, 1.0 + alpha[i] / a, b1, 1.0 - alpha[i] / a);
            for (std::size_t j = 0; j < n; ++j) product[j] *= t.at(m.centre_cos[j], m.centre_cos2[j]);
        }
        double worst = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            const double e = target[j + 1] - 10.0 * std::log10(product[j]);
            worst = std::max(worst, std::fabs(e));
            g[j] = std::clamp(g[j] + FIT_STEP * e, -FIT_MAX_DB, FIT_MAX_DB);
        }
        if (worst < FIT_DONE_DB) break;
    }
    m.band_gains.fill(0.0f);
    for (std::size_t j = 0; j < n; ++j) m.band_gains[j] = static_cast<float>(g[j]);
}

void set_coefficients(MicModeler& m) noexcept {
    for (std::size_t j = 0; j < m.count; ++j) {
        const float w = 2.0f * std::numbers::pi_v<float> * band_fc(m, j) / m.sample_rate;
        const float a = std::pow(10.0f, m.band_gains[j] * m.amount / 40.0f);
        const float alpha = std::sin(w) / static_cast<float>(2.0 * BAND_Q);
        const float n = 1.0f + alpha / a;
        BiquadCoeffs& c = m.sections[j].c;
        c.b0 = (1.0f + alpha * a) / n;
        c.b1 = -2.0f * std::cos(w) / n;
        c.a1 = c.b1;
        c.b2 = (1.0f - alpha * a) / n;
        c.a2 = (1.0f - alpha / a) / n;
    }
}

float finite_or_zero(float v) noexcept {
    return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

MicModeler mic_modeler_new(float sample_rate) noexcept {
    MicModeler m;
    m.sample_rate = sample_rate;
    for (std::size_t j = 0; j < MIC_BANDS; ++j) {
        const double w = 2.0 * std::numbers::pi * band_centre(j) / sample_rate;
        m.centre_cos[j] = std::cos(w);
        m.centre_cos2[j] = std::cos(2.0 * w);
    }
    return m;
}

void mic_modeler_reset(MicModeler& m) noexcept {
    for (Biquad& b : m.sections) b.s1 = b.s2 = 0.0f;
}

void mic_model_process(MicModeler& m, const MicChoice& from, const MicChoice& to, float amount) noexcept {
    if (from != m.cached_from || to != m.cached_to ||
        std::bit_cast<std::uint32_t>(m.distance) != std::bit_cast<std::uint32_t>(m.cached_distance)) {
        m.cached_from = from;
        m.cached_to = to;
        m.cached_distance = m.distance;
        const auto [curve, drive] = mic_target_curve(from, to, m.distance);
        m.drive = drive;
        m.count = 0;
        for (std::size_t j = 0; j < MIC_BANDS; ++j)
            if (band_centre(j) < MAX_BAND_RATE_SHARE * m.sample_rate) m.count = j + 1;
        fit(m, curve);
    }
    m.amount = amount;
    set_coefficients(m);
}

float mic_curve_at(const MicModeler& m, float freq) noexcept {
    if (m.count == 0) return 0.0f;
    const double w = 2.0 * std::numbers::pi * freq / m.sample_rate;
    const double c1 = std::cos(w), c2 = std::cos(2.0 * w);
    double db = 0.0;
    for (std::size_t j = 0; j < m.count; ++j) {
        if (std::fabs(m.band_gains[j]) <= RUN_MIN_DB) continue;
        const BiquadCoeffs& c = m.sections[j].c;
        const double num = power(c.b0, c.b1, c.b2, c1, c2);
        const double den = std::max(power(1.0, c.a1, c.a2, c1, c2), BAND_POWER_FLOOR);
        db += 10.0 * std::log10(std::max(num / den, BAND_POWER_FLOOR));
    }
    return static_cast<float>(db);
}

float mic_model_sample(MicStage& stage, const Settings& s, float x) noexcept {
    if (!s.mic_on) return x;
    MicModeler& m = stage.modeler;
    m.distance = std::max(finite_or_zero(s.mic_dist), 0.0f);

    const MicInputs now{
        .choices = {s.mic_from, s.mic_from_db, s.mic_from_sw, s.mic_to, s.mic_to_db, s.mic_to_sw},
        .amount_bits = std::bit_cast<std::uint32_t>(s.mic_amt),
        .distance_bits = std::bit_cast<std::uint32_t>(m.distance)};
    if (now.choices != stage.last.choices || now.amount_bits != stage.last.amount_bits ||
        now.distance_bits != stage.last.distance_bits) {
        stage.last = now;
        mic_model_process(m, {s.mic_from, s.mic_from_db, s.mic_from_sw}, {s.mic_to, s.mic_to_db, s.mic_to_sw},
                          std::clamp(finite_or_zero(s.mic_amt), 0.0f, 1.0f));
    }

    if (!(m.amount > 0.0f)) return x;
    for (std::size_t j = 0; j < m.count; ++j)
        if (std::fabs(m.band_gains[j]) > RUN_MIN_DB) x = biquad_process(m.sections[j], x);
    const float k = m.amount * m.drive;
    if (k > 0.0f) x = std::tanh(x * (1.0f + k)) / (1.0f + k);
    if (!std::isfinite(x)) {
        // A non-finite input would stay in the filter states for good.
        mic_modeler_reset(m);
        return 0.0f;
    }
    return x;
}

}  // namespace keld
