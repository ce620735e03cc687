/*
 * Holds two float transforms to a slow double-precision DFT: one that works from an Fft prepared
 * for a given size, and one that needs only the two arrays. Both overwrite their real and
 * imaginary input, so the tests keep the original noise and transform copies. Small inputs with
 * known spectra pin down the sign and the edge cases.
 */
#include "keld/dsp/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "test_signals.h"

namespace keld {
namespace {

// O(n^2) reference in double precision.
std::vector<std::complex<double>> naive_dft(const std::vector<float>& re, const std::vector<float>& im) {
    const std::size_t n = re.size();
    std::vector<std::complex<double>> twiddle(n), out(n);
    for (std::size_t j = 0; j < n; ++j)
        twiddle[j] =
            std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(n));
    for (std::size_t k = 0; k < n; ++k) {
        std::complex<double> sum{};
        // Twiddles repeat every n steps, so n entries are enough: for n = 8, k = 3 and t = 5, the
        // product 15 picks entry 7.
        for (std::size_t t = 0; t < n; ++t) sum += std::complex<double>(re[t], im[t]) * twiddle[(k * t) % n];
        out[k] = sum;
    }
    return out;
}

TEST(Fft, MatchesANaiveDftAndInverseGivesNTimesTheInput) {
    for (std::size_t n = 8; n <= 8192; n *= 2) {
        SCOPED_TRACE(n);
        const Fft fft = fft_new(n);
        const std::vector<float> re0 = test_signal::noise(n, 1.0f, 7), im0 = test_signal::noise(n, 1.0f, 11);
        std::vector<float> re = re0, im = im0;
        fft_transform(fft, re, im, false);
        const auto want = naive_dft(re0, im0);
        // Rounding of a float transform grows with log2(n); the spectrum's scale is sqrt(n).
        const double tol = 4e-7 * std::log2(static_cast<double>(n)) * std::sqrt(static_cast<double>(n)) * 4.0;
        double worst = 0.0;
        for (std::size_t k = 0; k < n; ++k)
            worst = std::max(worst, std::abs(std::complex<double>(re[k], im[k]) - want[k]));
        // For n = 1024 the bound is 4e-7 * 10 * 32 * 4, about 5.1e-4.
        EXPECT_LT(worst, tol);

        fft_transform(fft, re, im, true);
        double worst_back = 0.0;
        for (std::size_t t = 0; t < n; ++t) {
            worst_back = std::max(worst_back, std::fabs(re[t] - static_cast<double>(n) * re0[t]));
            worst_back = std::max(worst_back, std::fabs(im[t] - static_cast<double>(n) * im0[t]));
        }
        // The inverse does not divide by n, so values come back n times larger and the bound grows
        // by sqrt(n): about 0.016 for n = 1024, where a sample of 1 returns as 1024.
        EXPECT_LT(worst_back, tol * std::sqrt(static_cast<double>(n)));
    }
}

TEST(Fft, SineLandsInItsBinWithTheKernelsSign) {
    // Forward uses e^(-i...): a cosine at bin 3 gives n/2 at bins 3 and n-3, a sine -n/2 i at bin 3.
    constexpr std::size_t n = 64;
    const Fft fft = fft_new(n);
    std::vector<float> re(n), im(n, 0.0f);
    for (std::size_t t = 0; t < n; ++t)
        re[t] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 3.0 * t / n));
    fft_transform(fft, re, im, false);
    // A sine is (e^(iwt) - e^(-iwt)) / 2i, so bin 3 gets 64 / 2i = -32i and its mirror +32i. A
    // transform with the opposite sign would swap the two.
    EXPECT_NEAR(im[3], -32.0f, 1e-4f);
    EXPECT_NEAR(im[n - 3], 32.0f, 1e-4f);
    EXPECT_NEAR(re[3], 0.0f, 1e-4f);
}

TEST(FftInPlace, MatchesANaiveDftWithoutTables) {
    // The running twiddle product loses a little more than the tables; the tolerance allows 8x.
    for (std::size_t n = 2; n <= 4096; n *= 2) {
        SCOPED_TRACE(n);
        const std::vector<float> re0 = test_signal::noise(n, 1.0f, 3), im0 = test_signal::noise(n, 1.0f, 5);
        std::vector<float> re = re0, im = im0;
        fft_in_place(re, im);
        const auto want = naive_dft(re0, im0);
        const double tol =
            4e-7 * std::log2(static_cast<double>(n)) * std::sqrt(static_cast<double>(n)) * 32.0;
        double worst = 0.0;
        for (std::size_t k = 0; k < n; ++k)
            worst = std::max(worst, std::abs(std::complex<double>(re[k], im[k]) - want[k]));
        EXPECT_LT(worst, tol);
    }
    std::vector<float> re{1, 0, 0, 0}, im(4, 0.0f);
    fft_in_place(re, im);
    // An impulse at 0 has a flat spectrum, and its twiddles multiply only zeros, so exact equality
    // is fair here.
    EXPECT_EQ(re, (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(im, (std::vector<float>(4, 0.0f)));
    // A single sample is its own transform. It is tested apart from the loop because log2(1) = 0
    // would make the tolerance 0, which no error can be less than.
    std::vector<float> one_re{0.5f}, one_im{0.25f};
    fft_in_place(one_re, one_im);
    EXPECT_EQ(one_re[0], 0.5f);
    EXPECT_EQ(one_im[0], 0.25f);
}

}  // namespace
}  // namespace keld
