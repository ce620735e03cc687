#include "keld/stages/analysis/key_detect.h"
#include "support/test_constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace keld {
namespace {

using test::RATE;
constexpr std::uint64_t FFT = 4096;

// A flat floor with one peak of height 10 at `hz`, spread over the two nearest bins so that the
// log-parabola refinement puts it back at `hz`.
std::vector<float> spectrum_with_peak(float hz) {
    std::vector<float> s(FFT / 2, 0.01f);
    const float bin = hz * FFT / RATE;
    const auto j = static_cast<std::size_t>(std::lround(bin));
    // Gaussian in bins: its log is a parabola, so the refinement is exact.
    for (std::size_t k = j - 2; k <= j + 2; ++k) {
        const float d = static_cast<float>(k) - bin;
        s[k] = std::max(s[k], 10.0f * std::exp(-d * d));
    }
    return s;
}

TEST(KeyDetect, SilenceGivesTwentyFourZeroScoresInCreationOrder) {
    for (const std::size_t bins : {std::size_t{0}, std::size_t{15}, std::size_t{2048}}) {
        SCOPED_TRACE(bins);
        const std::vector<float> silent(bins, 0.0f);
        const Chroma chroma = key_chroma(silent, RATE, FFT);
        EXPECT_EQ(chroma, Chroma{});
        const auto keys = estimate_key(chroma);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].root, i / 2);
            EXPECT_EQ(keys[i].minor, i % 2 == 1);
            EXPECT_EQ(keys[i].score, 0.0f);
        }
    }
}

TEST(KeyDetect, PeaksLandOnTheirPitchClassWeightedByTuning) {
    const std::vector<float> a4 = spectrum_with_peak(440.0f);
    const Chroma on = key_chroma(a4, RATE, FFT);
    EXPECT_GT(on[9], 0.0f);
    for (std::size_t i = 0; i < 12; ++i)
        if (i != 9) {
            EXPECT_EQ(on[i], 0.0f) << i;
        }

    // 40 cents sharp: t = 0.2, squared.
    const Chroma sharp = key_chroma(spectrum_with_peak(440.0f * std::exp2(0.4f / 12.0f)), RATE, FFT);
    EXPECT_NEAR(sharp[9] / on[9], 0.04f, 0.01f);

    for (const float hz : {50.0f, 3000.0f}) {
        SCOPED_TRACE(hz);
        EXPECT_EQ(key_chroma(spectrum_with_peak(hz), RATE, FFT), Chroma{});
    }
}

TEST(KeyDetect, TriadsRankTheirKeyFirst) {
    // C E G with the tonic strongest: C major. A C E with A strongest: A minor.
    Chroma c_major{};
    c_major[0] = 3.0f, c_major[4] = 2.0f, c_major[7] = 2.0f;
    const auto best_major = estimate_key(c_major)[0];
    EXPECT_EQ(key_name(best_major.root, best_major.minor), "C major");

    Chroma a_minor{};
    a_minor[9] = 3.0f, a_minor[0] = 2.0f, a_minor[4] = 2.0f;
    const auto best_minor = estimate_key(a_minor)[0];
    EXPECT_EQ(key_name(best_minor.root, best_minor.minor), "A minor");

    EXPECT_NEAR(key_correlation(c_major, c_major), 1.0f, 1e-6f);
    EXPECT_EQ(key_correlation(c_major, Chroma{}), 0.0f);
}

TEST(KeyDetect, KeyNameTakesTheRootModTwelve) {
    EXPECT_EQ(key_name(13, true), "C# minor");
    EXPECT_EQ(key_name(6, true), "F# minor");
    EXPECT_EQ(key_name(0, false), "C major");
    EXPECT_EQ(key_name(11, false), "B major");
}

}  // namespace
}  // namespace keld
