/*
 * Turns EQ parameters and recent audio samples into positions, levels and strings for a plot, and
 * keeps no state of its own. An EqPlot carries the geometry shared by the frequency and gain
 * mappings. Samples go from the ring through eq_spectrum_update into a spectrum the caller holds
 * between calls, which eq_spectrum_peak and find_resonances then read. The response curve runs
 * from eq_display_bands through eq_band_coeffs to eq_response_db, and the coefficients and the
 * EqPointTrig must be made with the same sample rate.
 */
#include "keld/editor/core/eq_view_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "keld/dsp/fft.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"

namespace keld {

namespace {

constexpr float MIN_FREQ = 20.0f, MAX_FREQ = 20000.0f;
constexpr float PLOT_GAIN_SHARE = 0.45f;  // of the height, for 18 dB
// A full-scale sine through the Hann window reads n/4 in its bin: 512 for 2048 points.
constexpr float SPECTRUM_SCALE = static_cast<float>(EQ_FFT_SIZE) / 4.0f;
// Shares of the remaining distance covered per call, not per second, so the spectrum's speed
// follows how often eq_spectrum_update runs.
constexpr float SPECTRUM_RISE = 0.6f, SPECTRUM_FALL = 0.12f;
constexpr float PEAK_FLOOR_DB = -140.0f;
constexpr float TILT_DB_PER_OCTAVE = 4.5f;
constexpr float SPECTRUM_RANGE_DB = 90.0f;
constexpr std::array<std::string_view, 6> BAND_KIND_NAMES{"Bell",    "Low Shelf", "High Shelf",
                                                          "Low Cut", "High Cut",  "Notch"};

// Bands count from 0 here but from 1 in parameter ids: "f" with band 0 reads "f_1". A missing
// parameter reads as 0, which for a switch means off.
float param_plain(const EditorState& state, std::string_view id, std::size_t band) {
    const auto ref = find_param(state, fmt::format("{}_{}", id, band + 1));
    return ref ? ref->param->plain_value() : 0.0f;
}

}  // namespace

// [SECTION] Plot geometry

EqPlot eq_plot(float x0, float y0, float x1, float y1) noexcept {
    return {x0, y0, x1 - 300.0f, y1 - 40.0f};
}

float eq_freq_to_x(const EqPlot& plot, float freq) noexcept {
    // Equal ratios take equal widths: 200 Hz lands a third of the way across, 2 kHz two thirds.
    // `freq` must be above 0; values outside the range land outside the plot.
    return plot.left + plot.width() * std::log(freq / MIN_FREQ) / std::log(MAX_FREQ / MIN_FREQ);
}

float eq_x_to_freq(const EqPlot& plot, float x) noexcept {
    const float t = plot.width() > 0.0f ? std::clamp((x - plot.left) / plot.width(), 0.0f, 1.0f) : 0.0f;
    return MIN_FREQ * std::pow(MAX_FREQ / MIN_FREQ, t);
}

float eq_gain_to_y(const EqPlot& plot, float gain_db) noexcept {
    return plot.mid() - plot.height() * PLOT_GAIN_SHARE * gain_db / EQ_PLOT_GAIN_DB;
}

float eq_y_to_gain(const EqPlot& plot, float y) noexcept {
    const float span = PLOT_GAIN_SHARE * plot.height();
    return span > 0.0f ? (plot.mid() - y) / span * EQ_PLOT_GAIN_DB : 0.0f;
}

// [SECTION] Captions

std::string eq_freq_caption(int hz) {
    return hz < 1000 ? fmt::format("{}", hz) : fmt::format("{}k", hz / 1000);
}

std::string eq_gain_caption(int db) {
    return fmt::format("{:+}", db);
}

std::optional<std::string> eq_region_average_text(float average_db) {
    if (!(std::fabs(average_db) >= 0.3f)) return std::nullopt;
    return fmt::format("{:+.1f} dB", average_db);
}

std::string eq_node_hint(std::size_t band, std::int64_t kind, std::string_view freq_text) {
    const auto name = BAND_KIND_NAMES[static_cast<std::size_t>(std::clamp<std::int64_t>(kind, 0, 5))];
    return fmt::format(
        "Band {} \u00b7 {} {} \u00b7 drag = freq/gain \u00b7 scroll = Q \u00b7 double-click = on/off",
        band + 1, name, freq_text);
}

std::string eq_modified_name(std::string name) {
    if (!name.ends_with('*')) name.push_back('*');
    return name;
}

// [SECTION] Spectrum

float eq_sample_rate(float published) noexcept {
    return published > EQ_MIN_SAMPLE_RATE ? published : EQ_MIN_SAMPLE_RATE;
}

void eq_spectrum_update(EqSpectrum& spectrum, std::span<const std::atomic<float>> ring,
                        std::uint64_t pos) noexcept {
    std::array<float, EQ_FFT_SIZE> re{}, im{};
    if (ring.size() == 2 * EQ_FFT_SIZE) {
        // The oldest of the newest 2048 samples sits half a ring away from the write position.
        const std::size_t start = static_cast<std::size_t>(pos % ring.size()) ^ EQ_FFT_SIZE;
        // With pos % 4096 at 100, the XOR gives 2148, so the loop reads 2148 to 4095 and then 0 to
        // 99, oldest first. The XOR needs EQ_FFT_SIZE to be a power of two.
        for (std::size_t j = 0; j < EQ_FFT_SIZE; ++j) {
            const float window =
                0.5f - 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * static_cast<float>(j) /
                                       static_cast<float>(EQ_FFT_SIZE));
            const float x = ring[(start + j) % ring.size()].load(std::memory_order_relaxed);
            // One NaN or infinity would spread through the transform into every bin.
            re[j] = std::isfinite(x) ? x * window : 0.0f;
        }
    }
    fft_in_place(re, im);
    for (std::size_t k = 0; k < EQ_SPECTRUM_BINS; ++k) {
        const float m = std::hypot(re[k], im[k]) / SPECTRUM_SCALE;
        const float level = 20.0f * std::log10(std::max(m, 1e-7f));
        float& s = spectrum[k];
        // The smoothing builds on the old value, so a NaN would otherwise stay in the bin for
        // good.
        if (!std::isfinite(s)) s = EQ_SPECTRUM_START_DB;
        // From -60 dB a reading of -20 moves the bin to -36; from -20 a reading of -60 moves it
        // only to -24.8.
        s += (level - s) * (level > s ? SPECTRUM_RISE : SPECTRUM_FALL);
    }
}

float eq_spectrum_peak(const EqSpectrum& spectrum, float freq_low, float freq_high,
                       float bin_width) noexcept {
    const auto bin = [&](float f) {
        const float b = std::floor(f / bin_width);
        return b > 0.0f ? std::min(static_cast<std::size_t>(b), EQ_SPECTRUM_BINS - 1) : std::size_t{0};
    };
    // Bin 0 holds the constant offset and is left out. With bins 23.4 Hz wide, 100 to 200 Hz
    // covers bins 4 to 8.
    const std::size_t lo = std::max<std::size_t>(bin(freq_low), 1);
    const std::size_t hi = std::max(bin(freq_high), lo);
    float peak = PEAK_FLOOR_DB;
    for (std::size_t k = lo; k <= hi; ++k)
        if (spectrum[k] > peak) peak = spectrum[k];
    return peak;
}

float eq_spectrum_fraction(float freq, float level_db) noexcept {
    const float v =
        (TILT_DB_PER_OCTAVE * std::log2(freq / 1000.0f) + level_db + SPECTRUM_RANGE_DB) / SPECTRUM_RANGE_DB;
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// [SECTION] Response

EqBands eq_display_bands(const EditorState& state) {
    const auto eq_on_ref = find_param(state, "eq_on");
    // This switch gates just the dynamic offset: with it off, bands that are on still shape the
    // curve.
    const bool eq_on = eq_on_ref && eq_on_ref->param->plain_value() > 0.5f;
    EqBands bands{};
    for (std::size_t i = 0; i < EQ_BAND_COUNT; ++i) {
        Band& b = bands[i];
        b.on = param_plain(state, "on", i) > 0.5f;
        b.kind = static_cast<std::uint64_t>(std::max(param_plain(state, "t", i), 0.0f));
        b.freq = param_plain(state, "f", i);
        const bool dynamic = eq_on && b.on && param_plain(state, "dyn", i) > 0.5f;
        const float offset = dynamic ? state.shared->eq_dyn_gains[i].load(std::memory_order_relaxed) : 0.0f;
        b.gain = param_plain(state, "g", i) + (std::isfinite(offset) ? offset : 0.0f);
        b.q = param_plain(state, "q", i);
        b.dyn_on = false;
        b.dyn_thr = -30.0f;
        b.dyn_range = -6.0f;
    }
    return bands;
}

EqCoeffs eq_band_coeffs(const EqBands& bands, float sample_rate) noexcept {
    EqCoeffs coeffs{};
    for (std::size_t i = 0; i < EQ_BAND_COUNT; ++i)
        if (bands[i].on) coeffs[i] = design_biquad(sample_rate, bands[i]);
    return coeffs;
}

EqPointTrig eq_point_trig(float freq, float sample_rate) noexcept {
    const float w = 2.0f * std::numbers::pi_v<float> * freq / sample_rate;
    return {std::cos(w), std::sin(w), std::cos(2.0f * w), std::sin(2.0f * w)};
}

// Evaluates the transfer function on the unit circle, with a0 taken as 1. Both imaginary parts
// have their sign flipped, which squaring cancels. The ratio is of squared magnitudes, so the
// factor is 10, not 20, and the floor of 1e-12 means -120 dB.
float biquad_level_db(const BiquadCoeffs& c, const EqPointTrig& t) noexcept {
    const float nr = c.b0 + c.b1 * t.c1 + c.b2 * t.c2, ni = c.b1 * t.s1 + c.b2 * t.s2;
    const float dr = 1.0f + c.a1 * t.c1 + c.a2 * t.c2, di = c.a1 * t.s1 + c.a2 * t.s2;
    const float n = nr * nr + ni * ni, d = dr * dr + di * di;
    return 10.0f * std::log10(std::max(n / std::max(d, 1e-12f), 1e-12f));
}

float eq_response_db(const EqCoeffs& coeffs, const EqPointTrig& t) noexcept {
    // Bands in series multiply their magnitudes, so their decibels add: two at +12 sum to 24 and
    // clamp to 19.8.
    float sum = 0.0f;
    for (const auto& c : coeffs)
        if (c) sum += biquad_level_db(*c, t);
    return std::isfinite(sum) ? std::clamp(sum, -EQ_RESPONSE_LIMIT_DB, EQ_RESPONSE_LIMIT_DB) : 0.0f;
}

// [SECTION] Resonance finder

Resonances find_resonances(const EqSpectrum& s, float bin_width) noexcept {
    Resonances found;
    if (!(bin_width > 0.0f)) return found;
    const std::size_t n = EQ_SPECTRUM_BINS;
    const auto bins_below = [&](float hz) {
        const float b = std::floor(hz / bin_width);
        return b > 0.0f ? static_cast<std::size_t>(std::min(b, static_cast<float>(n))) : std::size_t{0};
    };
    // Starting at 2 and ending by n - 2 keeps s[k - 1] and s[k + 1] inside the array. With 23.4375
    // Hz bins the loop runs k = 6 to 340.
    const std::size_t end = std::min(bins_below(8000.0f), n - 2);
    for (std::size_t k = std::max<std::size_t>(2, bins_below(150.0f)); k < end; ++k) {
        // The neighbourhood widens with frequency: k = 10 averages 4 bins to each side, k = 110
        // averages 26. The peak itself is part of the mean.
        const std::size_t h =
            2 * static_cast<std::size_t>(std::floor(std::max(0.12f * static_cast<float>(k), 2.0f)));
        const std::size_t lo = k > h ? k - h : 0, hi = std::min(k + h, n - 1);
        float sum = 0.0f;
        for (std::size_t j = lo; j <= hi; ++j) sum += s[j];
        const float mean = sum / static_cast<float>(hi - lo + 1);
        // The strict test on the left and >= on the right count a flat top of two equal bins once,
        // at its lower bin.
        if (!(s[k] > s[k - 1] && s[k] >= s[k + 1] && s[k] > -70.0f && s[k] - mean > 7.0f)) continue;
        const Resonance r{static_cast<float>(k) * bin_width, s[k] - mean};
        // Keep the four largest; a later peak of equal prominence stays behind the earlier.
        std::size_t at = found.count;
        while (at > 0 && found.items[at - 1].prominence < r.prominence) --at;
        if (at >= found.items.size()) continue;
        // With 12, 10, 9 and 8 held, a new 11 goes to index 1; 10 and 9 move down and the 8 drops
        // out.
        for (std::size_t j = std::min(found.count, found.items.size() - 1); j > at; --j)
            found.items[j] = found.items[j - 1];
        found.items[at] = r;
        found.count = std::min(found.count + 1, found.items.size());
    }
    return found;
}

float tame_range_db(float prominence) noexcept {
    // 10 dB gives -6, 20 dB stops at -9. Peaks from find_resonances exceed 7 dB and so get more
    // than 4.2 dB of range; the 3 dB limit matters only for smaller input.
    return -std::min(std::max(0.6f * prominence, 3.0f), 9.0f);
}

std::size_t tame_target_band(const std::array<float, EQ_BAND_COUNT>& gains,
                             const std::array<bool, EQ_BAND_COUNT>& dyn, std::size_t selected) noexcept {
    for (std::size_t i = 1; i <= 10; ++i)
        if (std::fabs(gains[i]) <= 0.05f && !dyn[i]) return i;
    return std::min(selected, EQ_BAND_COUNT - 1);
}

std::string tame_message(float freq, std::size_t band) {
    return fmt::format("Tamed the {:.0f} Hz resonance with dynamic band {}.", freq, band + 1);
}

}  // namespace keld
