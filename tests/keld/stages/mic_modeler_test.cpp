#include "keld/stages/mic/mic_modeler.h"

#include <gtest/gtest.h>

#include <cmath>

#include "keld/stages/mic/mic_tips.h"
#include "support/alloc_counter.h"
#include "test_signals.h"

namespace keld {
namespace {

constexpr MicChoice FLAT{};                   // "Not sure / flat" / "None"
constexpr MicChoice USB{.type = 1};           // recorded with a USB condenser
constexpr MicChoice SM58_STYLE{.type = 3};    // recorded with a stage dynamic
constexpr MicChoice U87_STYLE{.type = 1};     // sounding like a U87
constexpr MicChoice RIBBON_STYLE{.type = 9};  // sounding like a ribbon (figure-8)
const MicChoice SHURE_SM58{.db = *find_mic("Shure", "SM58")};
const MicChoice NEUMANN_TLM103{.db = *find_mic("Neumann", "TLM 103")};
const MicChoice NEUMANN_U87{.db = *find_mic("Neumann", "U 87 Ai")};  // omni / cardioid / figure-8

Settings mic_settings(MicChoice from, MicChoice to, float amount, float distance = 0.0f) {
    Settings s;
    s.mic_on = true;
    s.mic_from = from.type, s.mic_from_db = from.db, s.mic_from_sw = from.sw;
    s.mic_to = to.type, s.mic_to_db = to.db, s.mic_to_sw = to.sw;
    s.mic_amt = amount;
    s.mic_dist = distance;
    return s;
}

TEST(MicModeler, IdentitySettingsPassTheSignalExactly) {
    for (const float rate : {44100.0f, 48000.0f}) {
        SCOPED_TRACE(rate);
        MicStage stage{mic_modeler_new(rate), {}};
        const Settings s = mic_settings(FLAT, FLAT, 1.0f);
        const auto in = test_signal::noise(4096, 0.5f);
        for (const float x : in) ASSERT_EQ(mic_model_sample(stage, s, x), x);
        for (const float g : stage.modeler.band_gains) EXPECT_EQ(g, 0.0f);
        EXPECT_EQ(mic_curve_at(stage.modeler, 1000.0f), 0.0f);
    }
}

TEST(MicModeler, BandsBelowThe045RateLimitAreUsed) {
    struct Case {
        float rate;
        std::uint64_t bands;
    };
    for (const auto& c : {Case{44100, 29}, Case{48000, 30}, Case{96000, 30}, Case{22050, 26}}) {
        SCOPED_TRACE(c.rate);
        MicModeler m = mic_modeler_new(c.rate);
        mic_model_process(m, SM58_STYLE, U87_STYLE, 1.0f);
        EXPECT_EQ(m.count, c.bands);
    }
}

TEST(MicModeler, FitFollowsTheTargetCurve) {
    // From a stage dynamic to a studio condenser at 10 cm: every cut, the capped boosts and the
    // proximity difference, within a fraction of a dB at the band centres.
    MicModeler m = mic_modeler_new(48000.0f);
    m.distance = 10.0f;
    mic_model_process(m, SHURE_SM58, NEUMANN_TLM103, 1.0f);
    const MicCurve target = mic_target_curve(SHURE_SM58, NEUMANN_TLM103, 10.0f).first;
    for (std::size_t j = 0; j < MIC_BANDS; ++j) {
        SCOPED_TRACE(MIC_GRID[j + 1]);
        EXPECT_NEAR(mic_curve_at(m, MIC_GRID[j + 1]), target[j + 1], 0.3f);
    }
    // The stage dynamic's rolled-off top is lifted; a boost is capped at 6 dB mid-band.
    EXPECT_GT(target[27], 3.0f);
    for (std::size_t i = 7; i <= 28; ++i)
        EXPECT_LE(target[i] - mic_curve(NEUMANN_TLM103, true).first[i], 6.0f);
}

TEST(MicModeler, AmountRescalesWithoutRedesign) {
    MicModeler m = mic_modeler_new(48000.0f);
    mic_model_process(m, USB, U87_STYLE, 1.0f);
    const auto gains = m.band_gains;
    const float full = mic_curve_at(m, 5000.0f);
    mic_model_process(m, USB, U87_STYLE, 0.5f);
    EXPECT_EQ(m.band_gains, gains);
    EXPECT_NEAR(mic_curve_at(m, 5000.0f), full * 0.5f, 0.3f);
    mic_model_process(m, USB, U87_STYLE, 0.0f);
    EXPECT_EQ(m.band_gains, gains);
    EXPECT_NEAR(mic_curve_at(m, 5000.0f), 0.0f, 1e-4f);

    // Amount 0 through the per-sample step: unchanged, warmth off too.
    MicStage stage{mic_modeler_new(48000.0f), {}};
    const Settings off = mic_settings(USB, {.type = 3}, 0.0f);
    for (const float x : test_signal::noise(512, 0.9f)) ASSERT_EQ(mic_model_sample(stage, off, x), x);
}

TEST(MicModeler, ProximityFollowsPatternAndDistance) {
    // A cardioid sung at 5 cm into a figure-8 target: more bass up close; an omni target less.
    const MicCurve to_ribbon = mic_target_curve(FLAT, RIBBON_STYLE, 5.0f).first;
    const MicCurve no_distance = mic_target_curve(FLAT, RIBBON_STYLE, 0.0f).first;
    EXPECT_GT(to_ribbon[2] - no_distance[2], 5.0f);
    EXPECT_NEAR(to_ribbon[30], no_distance[30], 0.01f);
    const MicCurve to_none = mic_target_curve(FLAT, FLAT, 5.0f).first;  // "None" is omni
    EXPECT_NEAR(to_none[2], -12.0f, 1e-4f);                             // the cut is capped at 12 dB
}

TEST(MicModeler, SampleStepIsRealTimeSafeAndRedesignsOnChange) {
    MicStage stage{mic_modeler_new(48000.0f), {}};
    const auto in = test_signal::sine(1000.0f, 48000.0f, 256, 0.5f);
    const std::array settings{mic_settings(USB, U87_STYLE, 1.0f), mic_settings(USB, {.type = 3}, 1.0f, 8.0f),
                              mic_settings(SHURE_SM58, NEUMANN_TLM103, 0.7f, 15.0f)};
    test::AllocationCounter counter;
    for (const Settings& s : settings) {
        for (const float x : in) ASSERT_TRUE(std::isfinite(mic_model_sample(stage, s, x)));
        EXPECT_EQ(stage.modeler.cached_to, (MicChoice{s.mic_to, s.mic_to_db, s.mic_to_sw}));
    }
    EXPECT_EQ(counter.count(), 0u);
    // Switched off: the modeler is left as it was and the signal passes.
    Settings off = settings[2];
    off.mic_on = false;
    const auto gains = stage.modeler.band_gains;
    EXPECT_EQ(mic_model_sample(stage, off, 0.25f), 0.25f);
    EXPECT_EQ(stage.modeler.band_gains, gains);
    // A non-finite input leaves silence and clean states behind.
    EXPECT_EQ(mic_model_sample(stage, settings[2], NAN), 0.0f);
    EXPECT_TRUE(std::isfinite(mic_model_sample(stage, settings[2], 0.1f)));
}

TEST(MicModeler, WarmTargetsSaturateGently) {
    // "U47-style" carries 0.2 drive: a full-scale input comes out below it, a quiet one almost as is.
    MicStage stage{mic_modeler_new(48000.0f), {}};
    const Settings s = mic_settings(FLAT, {.type = 3}, 1.0f);
    float loud = 0.0f, quiet = 0.0f;
    for (int i = 0; i < 2000; ++i) loud = mic_model_sample(stage, s, 1.0f);
    mic_modeler_reset(stage.modeler);
    for (int i = 0; i < 2000; ++i) quiet = mic_model_sample(stage, s, 0.01f);
    EXPECT_LT(loud / 1.0f, quiet / 0.01f * 0.9f);
}

TEST(MicTips, TipsFollowTheRecordedMicrophone) {
    struct Case {
        const char* name;
        MicChoice choice;
        float distance;
        std::vector<std::uint32_t> kinds;
    };
    const std::array cases{
        Case{"cardioid condenser, no distance", NEUMANN_U87, 0.0f, {mic_tip::SET_DISTANCE}},
        Case{"cardioid condenser at 10 cm", NEUMANN_U87, 10.0f, {}},
        Case{"bright condenser", NEUMANN_TLM103, 10.0f, {mic_tip::DE_ESS}},
        Case{"stage dynamic", SHURE_SM58, 0.0f, {mic_tip::AUTO_GAIN, mic_tip::DE_ESS, mic_tip::SET_DISTANCE}},
        Case{"generic USB", USB, 5.0f, {mic_tip::DE_ESS, mic_tip::NOISE_REMOVER}},
        Case{"laptop (omni)", {.type = 6}, 0.0f, {mic_tip::NOISE_REMOVER}},
        Case{"flat", FLAT, 0.0f, {mic_tip::SET_DISTANCE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> kinds;
        for (const MicTip& t : mic_tips(c.choice, c.distance)) kinds.push_back(t.kind);
        EXPECT_EQ(kinds, c.kinds);
    }
    const auto usb = mic_tips(USB, 5.0f);
    EXPECT_EQ(usb[0].title, "DE-ESS 5.0 kHz");
    EXPECT_EQ(usb[0].value, 5000.0f);
    EXPECT_EQ(usb[0].text.substr(0, 24), "This mic is 4.0 dB brigh");
    EXPECT_EQ(usb[1].text,
              "Mics like this pick up hiss and room easily: NOISE REMOVER (CLEANUP > RESTORE) takes it out.");
}

}  // namespace
}  // namespace keld
