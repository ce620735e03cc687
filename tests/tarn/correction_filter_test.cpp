// The correction fit: band counts per rate, the fitted response, amount, preamp and the cache.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "support/alloc_counter.h"
#include "tarn/correction_filter.h"
#include "tarn/headphone_models.h"

namespace {

using namespace tarn;

CorrectionFilter fitted(float rate, std::uint64_t model, float amount, float tilt = 0.0f) {
    CorrectionFilter f;
    correction_filter_reset(f, rate);
    fit_correction(f, model, amount, tilt);
    return f;
}

float largest_response(const CorrectionFilter& f) {
    float top = 0.0f;
    for (int j = 0; j <= 120; ++j) top = std::max(top, cascade_response_db(f, 20.0f * std::exp2(j / 12.0f)));
    return top;
}

TEST(CorrectionFit, BandsStopBelowFortyFivePercentOfTheRate) {
    struct Case {
        float rate;
        std::size_t bands;
    };
    for (const auto& c : {Case{48000, 60}, Case{44100, 59}, Case{32000, 56}, Case{96000, 60}}) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(fitted(c.rate, 1, 1.0f).band_count, c.bands);
    }
}

TEST(CorrectionFit, CascadeMeetsTheTargetAtTheBandPoints) {
    // Row 0 with a tilt: the response at each band point is the row's gain plus the tilt. Forty
    // passes leave up to a third of a dB where neighbouring bands pull hardest.
    const float tilt = 0.5f;
    const CorrectionFilter f = fitted(48000, 1, 1.0f, tilt);
    for (std::size_t k = 0; k < f.band_count; ++k) {
        const float hz = headphone_point_hz(k + 1);
        const float want = HEADPHONE_MODELS[0].gains[k + 1] / 10.0f + tilt * std::log2(hz / 1000.0f);
        EXPECT_NEAR(cascade_response_db(f, hz), want, 0.5f) << hz << " Hz";
    }
}

TEST(CorrectionFit, PreampCancelsTheLargestBoostAndAmountScales) {
    for (std::uint64_t model : {1u, 6u, 17u}) {
        SCOPED_TRACE(model);
        const CorrectionFilter full = fitted(48000, model, 1.0f);
        const float boost = largest_response(full);
        EXPECT_GT(boost, 0.0f);
        EXPECT_FLOAT_EQ(full.preamp_db, -boost);

        // Amount 0: every section is unity, no preamp.
        const CorrectionFilter none = fitted(48000, model, 0.0f);
        EXPECT_EQ(none.preamp_db, 0.0f);
        for (float hz : {30.0f, 1000.0f, 15000.0f}) EXPECT_NEAR(cascade_response_db(none, hz), 0.0f, 1e-4f);
    }
}

TEST(CorrectionFit, NoModelMeansNoBandsAndOnlyAmountChangesKeepTheFit) {
    for (std::uint64_t model : {0u, 646u, 4095u}) {
        const CorrectionFilter f = fitted(48000, model, 1.0f);
        EXPECT_EQ(f.band_count, 0u) << model;
        EXPECT_EQ(f.preamp_db, 0.0f);
        EXPECT_TRUE(std::signbit(cascade_response_db(f, 1000.0f)));
    }
    CorrectionFilter f = fitted(48000, 1, 1.0f);
    const auto gains = f.band_gains;
    fit_correction(f, 1, 0.5f, 0.0f);
    EXPECT_EQ(f.band_gains, gains) << "an amount change reuses the fitted gains";
    EXPECT_NEAR(largest_response(f), largest_response(fitted(48000, 1, 1.0f)) / 2, 0.3f);
    fit_correction(f, 2, 0.5f, 0.0f);  // a flat row: nothing to correct
    EXPECT_EQ(f.preamp_db, 0.0f);
}

TEST(CorrectionFit, FittingAllocatesNothing) {
    CorrectionFilter f;
    correction_filter_reset(f, 48000);
    const test::AllocationCounter counter;
    fit_correction(f, 1, 1.0f, 1.5f);
    fit_correction(f, 17, 0.3f, -1.5f);
    EXPECT_EQ(counter.count(), 0u);
}

TEST(CorrectionChannel, NonFiniteSamplesGiveZeroAndTheNextAreCorrected) {
    CorrectionFilter f = fitted(48000, 1, 1.0f);
    CorrectionFilter clean = f;
    std::array<float, 64> bad{}, good{};
    for (std::size_t i = 0; i < bad.size(); ++i) bad[i] = good[i] = std::sin(0.05f * i);
    bad[10] = NAN;
    good[10] = 0.0f;  // the clean run sees silence there
    const auto sections = std::span(f.sections_first).first(f.band_count);
    correction_channel(sections, bad, 1.0f, 0.0f);
    correction_channel(std::span(clean.sections_first).first(clean.band_count), good, 1.0f, 0.0f);
    EXPECT_EQ(bad[10], 0.0f);
    bad[10] = good[10];  // the clean run hears the cascade ring there; the rest must agree
    for (std::size_t i = 0; i < bad.size(); ++i) EXPECT_FLOAT_EQ(bad[i], good[i]) << i;

    // A state that went non-finite is cleared: the sample is 0, the next ones are finite again.
    sections[0].z1 = INFINITY;
    std::array<float, 8> after{1, 1, 1, 1, 1, 1, 1, 1};
    correction_channel(sections, after, 1.0f, 0.0f);
    EXPECT_EQ(after[0], 0.0f);
    for (std::size_t i = 1; i < after.size(); ++i)
        EXPECT_TRUE(std::isfinite(after[i]) && after[i] != 0.0f) << i;
}

// The pair form against one channel at a time: rates (band counts 60 and fewer), one channel or
// two, block lengths shorter and longer than the cascade, a gain ramp, blocks in a row, and the
// states each form leaves.
TEST(CorrectionPair, GivesWhatOneChannelAtATimeGives) {
    struct Case {
        float rate;
        std::uint64_t model;
        bool pair;
        std::size_t block;
    };
    constexpr std::array cases{Case{48000, 1, true, 512},  Case{48000, 17, true, 7},
                               Case{44100, 5, false, 300}, Case{96000, 9, true, 61},
                               Case{22050, 1, true, 1},    Case{48000, 3, false, 2048}};
    for (const Case& c : cases) {
        SCOPED_TRACE(
            fmt::format("{} Hz, model {}, {} samples{}", c.rate, c.model, c.block, c.pair ? ", pair" : ""));
        CorrectionFilter a = fitted(c.rate, c.model, 0.8f, 0.5f), b = a;
        ASSERT_GT(a.band_count, 0u);
        std::uint32_t noise = 12345;
        const auto next = [&] {
            noise = noise * 1664525u + 1013904223u;
            return static_cast<float>(noise) / 4294967296.0f - 0.5f;
        };
        float gain = 0.5f;
        for (int round = 0; round < 4; ++round) {
            std::vector<float> l(c.block), r(c.block);
            for (std::size_t i = 0; i < c.block; ++i) l[i] = next(), r[i] = next();
            std::vector<float> want_l = l, want_r = r;
            const float step = 0.25f / static_cast<float>(c.block);
            const auto first_a = std::span(a.sections_first).first(a.band_count);
            const auto rest_a = std::span(a.sections_rest).first(a.band_count);
            correction_channel(first_a, want_l, gain, step);
            if (c.pair) correction_channel(rest_a, want_r, gain, step);
            correction_pair(std::span(b.sections_first).first(b.band_count),
                            std::span(b.sections_rest).first(b.band_count), l,
                            c.pair ? std::span<float>(r) : std::span<float>{}, gain, step);
            for (std::size_t i = 0; i < c.block; ++i) {
                ASSERT_NEAR(l[i], want_l[i], 1e-6f) << "left, round " << round << ", sample " << i;
                if (c.pair) {
                    ASSERT_NEAR(r[i], want_r[i], 1e-6f) << "right, round " << round << ", sample " << i;
                }
            }
            for (std::size_t k = 0; k < a.band_count; ++k) {
                ASSERT_EQ(a.sections_first[k].z1, b.sections_first[k].z1) << "band " << k;
                ASSERT_EQ(a.sections_rest[k].z2, b.sections_rest[k].z2) << "band " << k;
            }
            gain += 0.25f;
        }
    }
}

// Non-finite input, and a result that overflows, take the same turns in the pair form.
TEST(CorrectionPair, NonFiniteSamplesAsOneChannelAtATime) {
    CorrectionFilter a = fitted(48000, 1, 1.0f), b = a;
    std::array<float, 200> l{}, r{};
    for (std::size_t i = 0; i < l.size(); ++i) l[i] = r[i] = std::sin(0.05f * i);
    l[10] = NAN;
    r[150] = 3e38f;  // finite, but its result is not
    auto want_l = l, want_r = r;
    correction_channel(std::span(a.sections_first).first(a.band_count), want_l, 1.0f, 0.001f);
    correction_channel(std::span(a.sections_rest).first(a.band_count), want_r, 1.0f, 0.001f);
    correction_pair(std::span(b.sections_first).first(b.band_count),
                    std::span(b.sections_rest).first(b.band_count), l, r, 1.0f, 0.001f);
    for (std::size_t i = 0; i < l.size(); ++i) {
        ASSERT_EQ(l[i], want_l[i]) << i;
        ASSERT_EQ(r[i], want_r[i]) << i;
    }
    r[150] = 1.0f;
    r[20] = 3e38f;
    want_r = r;
    correction_channel(std::span(a.sections_rest).first(a.band_count), want_r, 1.0f, 0.0f);
    correction_pair(std::span(b.sections_rest).first(b.band_count), {}, r, {}, 1.0f, 0.0f);
    for (std::size_t i = 0; i < r.size(); ++i) ASSERT_EQ(r[i], want_r[i]) << i;
}

}  // namespace
