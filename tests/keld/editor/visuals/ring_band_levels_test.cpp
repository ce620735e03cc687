/*
 * Checks the path from a ring of samples to band levels in dB. sample_curve supplies logarithmic
 * band edges, magnitude_spectrum turns the newest N samples into one level per pair of edges, and
 * band_levels_db is also fed made-up magnitudes so its choice of bins can be checked alone. Bins
 * are 48000 / 2048 = 23.4375 Hz apart, and many edges are written as multiples of that.
 */
#include "keld/editor/visuals/ring_band_levels.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <fmt/format.h>

namespace keld {
namespace {

constexpr std::size_t RING = 4096;
constexpr std::size_t N = 2048;
constexpr float RATE = 48000.0f;
constexpr float BIN = RATE / N;

struct SpectrumRing {
    std::array<std::atomic<float>, RING> cells{};
    // A full-scale sine of `cycles` per N samples written over the whole ring, the write
    // position at `pos`.
    void sine(double cycles) {
        // The ring holds exactly two stretches of N samples, so a whole number of cycles joins up
        // at the wrap and every write position sees an unbroken sine.
        for (std::size_t i = 0; i < RING; ++i)
            cells[i].store(static_cast<float>(std::sin(2.0 * std::numbers::pi * cycles * i / N)));
    }
};

TEST(MagnitudeSpectrum, SilentRingReadsTheFloorInEveryBand) {
    SpectrumRing ring;
    const std::vector<float> edges = sample_curve(0, 64, 64);
    // Filled with 1 so that a band left unwritten shows up.
    std::vector<float> out(64, 1.0f);
    ASSERT_EQ(magnitude_spectrum(ring.cells, 1234, N, RATE, edges, out), 64u);
    for (const float level : out) EXPECT_EQ(level, SPECTRUM_FLOOR_DB);
}

TEST(MagnitudeSpectrum, FullScaleSineOnABinReadsZeroDbInItsBinAndTheHannLobeAround) {
    struct Case {
        const char* name;
        float lo, hi, want_db, tol_db;
    };
    // Bin 100: the Hann window puts 0.5 into bins 99 and 101, nothing further out.
    const std::array cases{
        Case{"the bin alone", 100 * BIN, 101 * BIN, 0.0f, 0.05f},
        Case{"the lobe, three bins", 99 * BIN, 102 * BIN, -3.01f, 0.05f},
        Case{"a band far above", 400 * BIN, 500 * BIN, -120.0f, 20.0f},
    };
    SpectrumRing ring;
    ring.sine(100.0);
    for (const std::uint64_t pos : {0ull, 777ull, 4096ull * 3 + 5}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(fmt::format("{} at write position {}", c.name, pos));
            const std::array edges{c.lo, c.hi};
            std::array<float, 1> out{};
            magnitude_spectrum(ring.cells, pos, N, RATE, edges, out);
            EXPECT_NEAR(out[0], c.want_db, c.tol_db);
        }
    }
}

TEST(BandLevelsDb, EdgesGiveOneLevelPerAdjacentPair) {
    const std::vector<float> mags(1024, 1.0f);
    std::array<float, 8> out{};
    EXPECT_EQ(band_levels_db(mags, BIN, std::array<float, 0>{}, out), 0u);
    EXPECT_EQ(band_levels_db(mags, BIN, std::array{500.0f}, out), 0u);
    EXPECT_EQ(band_levels_db(mags, BIN, std::array{100.0f, 200.0f, 400.0f, 800.0f}, out), 3u);
}

TEST(BandLevelsDb, BinRangeRules) {
    // Every bin reads 1 (0 dB) but the DC bin (100, +40 dB) and bin 5 (0.1, -20 dB).
    std::vector<float> mags(1024, 1.0f);
    mags[0] = 100.0f;
    mags[5] = 0.1f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float lo, hi, rate, want_db;
    };
    // Including the DC bin would lift the band from 0 Hz to about 37 dB. At a rate of 8000 the
    // bins are 3.9 Hz apart, so 8000 Hz would be bin 2048, past the 1024 magnitudes. A band
    // starting at bin 1023 must not read it, or it would give 0 dB.
    const std::array cases{
        Case{"narrower than a bin reads one bin", 5.2f * BIN, 5.5f * BIN, RATE, -20.0f},
        Case{"from 0 Hz starts at bin 1", 0.0f, 2.0f * BIN, RATE, 0.0f},
        Case{"negative edges count as 0", -500.0f, 2.0f * BIN, RATE, 0.0f},
        // 8000 Hz rate: 8000 .. 20000 Hz lies wholly above Nyquist.
        Case{"above Nyquist", 8000.0f, 20000.0f, 8000.0f, SPECTRUM_FLOOR_DB},
        Case{"from the last bin", 1023.0f * BIN, 1100.0f * BIN, RATE, SPECTRUM_FLOOR_DB},
        Case{"not a number", nan, 100.0f, RATE, SPECTRUM_FLOOR_DB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<float, 1> out{};
        band_levels_db(mags, c.rate / N, std::array{c.lo, c.hi}, out);
        EXPECT_NEAR(out[0], c.want_db, 0.01f);
    }
}

TEST(SampleCurve, LogarithmicFrom20HzTo20kHz) {
    const std::vector<float> f = sample_curve(0, 64, 64);
    ASSERT_EQ(f.size(), 65u);
    EXPECT_FLOAT_EQ(f.front(), 20.0f);
    // Halfway along three decades is a factor of sqrt(1000), about 632 Hz.
    EXPECT_NEAR(f[32], 20.0f * std::sqrt(1000.0f), 0.01f);
    EXPECT_NEAR(f.back(), 20000.0f, 0.05f);
    // Both ends count, so 3 to 5 yields the edges 3, 4 and 5, which bound two bands.
    EXPECT_EQ(sample_curve(3, 5, 10).size(), 3u);
    EXPECT_TRUE(sample_curve(5, 4, 64).empty());
}

}  // namespace
}  // namespace keld
