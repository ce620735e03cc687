/*
 * Turns the newest samples of an atomic ring into one dB level per frequency band.
 * magnitude_spectrum copies the samples out through a window, transforms them in place, has
 * spectrum_bin_magnitudes scale the lower half of the bins, and lets band_levels_db average their
 * power between the edges. A band that cannot be measured keeps the floor value instead of being
 * left out, so output index i stays tied to edges i and i + 1.
 */
#include "keld/editor/visuals/ring_band_levels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>

#include "keld/dsp/fft.h"

namespace keld {

namespace {

// The bin a frequency falls in; negative quotients count as 0.
double bin_of(double freq, double bin_hz) noexcept {
    return std::floor(std::max(freq / bin_hz, 0.0));
}

}  // namespace

void spectrum_bin_magnitudes(std::span<const float> re, std::span<const float> im, std::size_t n,
                             std::span<float> out) noexcept {
    const std::size_t bins = std::min({n / 2, re.size(), im.size(), out.size()});
    // A sine of amplitude 1 peaks at n / 2 in an unscaled transform, and the Hann window halves
    // that to n / 4. For n = 2048 the peak is 512, and 512 x 4 / 2048 = 1.
    const float scale = n > 0 ? 4.0f / static_cast<float>(n) : 0.0f;
    for (std::size_t k = 0; k < bins; ++k) out[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]) * scale;
}

std::size_t band_levels_db(std::span<const float> magnitudes, float bin_hz, std::span<const float> edges,
                           std::span<float> out) noexcept {
    if (edges.size() < 2) return 0;
    const std::size_t count = std::min(edges.size() - 1, out.size());
    const std::size_t bins = magnitudes.size();
    const double w = bin_hz;
    for (std::size_t i = 0; i < count; ++i) {
        // Written first, so each continue below leaves a defined level.
        out[i] = SPECTRUM_FLOOR_DB;
        const double lo = edges[i], hi = edges[i + 1];
        if (bins < 2 || !std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(w) || !(w > 0.0)) continue;
        const double b0 = std::max(bin_of(lo, w), 1.0);
        // At or past the last bin (a band at or above Nyquist): nothing of it is in the spectrum,
        // and the bin range below would be empty or reversed.
        if (b0 >= static_cast<double>(bins - 1)) continue;
        // With bins 23.4 Hz wide, 100 to 200 Hz covers bins 4 to 7, while 100 to 110 Hz is widened
        // to bin 4 alone. The range thus holds at least one bin, and the mean never divides by
        // zero.
        const double b1 = std::min(std::max(b0 + 1.0, bin_of(hi, w)), static_cast<double>(bins));
        double sum = 0.0;
        for (auto k = static_cast<std::size_t>(b0); k < static_cast<std::size_t>(b1); ++k)
            sum += static_cast<double>(magnitudes[k]) * magnitudes[k];
        const double mean = sum / (b1 - b0);
        if (!std::isfinite(mean)) continue;
        out[i] = static_cast<float>(10.0 * std::log10(std::max(mean, BAND_POWER_FLOOR)));
    }
    return count;
}

std::size_t magnitude_spectrum(std::span<const std::atomic<float>> ring, std::uint64_t write_pos,
                               std::size_t n, float rate, std::span<const float> edges,
                               std::span<float> out) noexcept {
    const std::size_t len = ring.size();
    // Passing this test also means the ring is not empty, which the modulo below relies on.
    if (n < 2 || !std::has_single_bit(n) || n > len || n > SPECTRUM_MAX_FFT) {
        const std::size_t count = edges.size() < 2 ? 0 : std::min(edges.size() - 1, out.size());
        std::fill_n(out.begin(), count, SPECTRUM_FLOOR_DB);
        return count;
    }
    std::array<float, SPECTRUM_MAX_FFT> re{}, im{};
    std::array<float, SPECTRUM_MAX_FFT / 2> mags{};
    // Oldest first: the n samples before the write position.
    const std::size_t start = static_cast<std::size_t>(write_pos % len) + len - n;
    const double step = 2.0 * std::numbers::pi / static_cast<double>(n);
    // start has a whole ring length added before n is taken off, so the unsigned value cannot wrap
    // below zero. For a ring of 4096, n = 1024 and write position 5000 it is 3976: the copy runs
    // to 4095 and goes on from 0 to 903.
    for (std::size_t i = 0; i < n; ++i) {
        const float hann = static_cast<float>(0.5 - 0.5 * std::cos(step * static_cast<double>(i)));
        re[i] = ring[(start + i) % len].load(std::memory_order_relaxed) * hann;
    }
    fft_in_place(std::span(re).first(n), std::span(im).first(n));
    spectrum_bin_magnitudes(re, im, n, mags);
    // The input is real, so the upper half of the bins mirrors the lower and is not passed on.
    return band_levels_db(std::span(mags).first(n / 2), rate / static_cast<float>(n), edges, out);
}

std::vector<float> sample_curve(int first, int last, int n) {
    std::vector<float> freqs;
    if (first > last || n <= 0) return freqs;
    freqs.reserve(static_cast<std::size_t>(last - first) + 1);
    // With n = 3 each step is a factor of 10: 20, 200, 2000, 20000 Hz. Indices below 0 or above n
    // continue the same curve outside that range.
    for (int i = first; i <= last; ++i)
        freqs.push_back(static_cast<float>(20.0 * std::pow(1000.0, static_cast<double>(i) / n)));
    return freqs;
}

}  // namespace keld
