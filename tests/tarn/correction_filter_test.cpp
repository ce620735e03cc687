// The correction fit: band counts per rate, the fitted response, amount, preamp and the cache.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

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

}  // namespace
