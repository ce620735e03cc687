/*
 * Checks how two output rings become a mono-compatibility reading and how the imager panel shows
 * it. read_stereo_pairs turns the rings into a correlation, ease_mono_safety moves a stored
 * reading towards it, and verdict and marker tone follow from the reading. The editor state keeps
 * that reading between frames, so the number and order of panel() calls in the last test matter.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>

#include "keld/editor/visuals/stereo_image_model.h"
#include "visual_view_fixture.h"

namespace keld {
namespace {

using ChannelRing = std::array<std::atomic<float>, 1024>;

// The usual correlation quotient is 0 / 0 for silence and also when one channel is silent; both
// must read as 1, not as NaN or 0.
TEST(StereoPairs, CorrelationOfMadeRings) {
    static ChannelRing left, right;
    struct Case {
        std::string_view what;
        float gain_l, gain_r, want;
    };
    constexpr std::array cases{Case{"silence", 0, 0, 1}, Case{"mono", 0.5f, 0.5f, 1},
                               Case{"R = -L", 0.5f, -0.5f, -1}, Case{"left only", 0.5f, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < left.size(); ++i) {
            const float s = std::sin(static_cast<float>(i) * 0.1f);
            left[i].store(c.gain_l * s);
            right[i].store(c.gain_r * s);
        }
        StereoPairs p;
        read_stereo_pairs(left, right, 300, p);
        EXPECT_NEAR(p.correlation, c.want, 1e-5f);
        // The peak has a floor of 0.02, which is what silence gives. Samples lie 0.1 rad apart, so
        // the highest can miss the top of the sine by 0.05 rad: 0.5 x (1 - cos 0.05) = 0.0006,
        // within the tolerance.
        EXPECT_NEAR(p.peak, std::max({0.02f, std::fabs(c.gain_l), std::fabs(c.gain_r)}), 1e-3f);
        EXPECT_FLOAT_EQ(p.left[0], left[300].load());  // oldest first from the write position
    }
    // A NaN spoils every sum it enters, so one bad sample must not reach the result.
    left[5].store(std::numeric_limits<float>::quiet_NaN());
    StereoPairs p;
    read_stereo_pairs(left, right, 0, p);
    EXPECT_FALSE(std::isnan(p.correlation));
}

TEST(MonoSafety, EasedReadingVerdictAndMarker) {
    // NaN stands for no reading yet. Later calls change the reading in place by a tenth of the
    // gap: -1 + 0.1 x (1 - -1) = -0.8.
    float reading = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(ease_mono_safety(reading, -1.0f), -1.0f);  // the first reading is taken as it is
    EXPECT_FLOAT_EQ(ease_mono_safety(reading, 1.0f), -0.8f);
    struct Case {
        float v;
        MonoVerdict verdict;
        std::uint8_t tone;
    };
    // The two scales differ at 0.5: the verdict is Safe only above it, while the tone is still 0
    // at exactly 0.5. At 0 both reach their last step.
    constexpr std::array cases{
        Case{1, MonoVerdict::Safe, 0},           Case{0.51f, MonoVerdict::Safe, 0},
        Case{0.5f, MonoVerdict::SlightLoss, 0},  Case{0.3f, MonoVerdict::SlightLoss, 1},
        Case{0.01f, MonoVerdict::SlightLoss, 1}, Case{0, MonoVerdict::ThinsOut, 2},
        Case{-1, MonoVerdict::ThinsOut, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(mono_verdict(c.v), c.verdict);
        EXPECT_EQ(mono_marker_tone(c.v), c.tone);
    }
    EXPECT_EQ(mono_verdict_text(MonoVerdict::Safe), "Safe in mono");
    EXPECT_EQ(mono_verdict_text(MonoVerdict::SlightLoss), "Wide: slight loss in mono");
    EXPECT_EQ(mono_verdict_text(MonoVerdict::ThinsOut), "Will thin out in mono");

    struct Width {
        float pct, want;
    };
    // The half width is pct / 400, held to 0 to 0.5: 100 gives 0.25, and 250 stops at 0.5.
    constexpr std::array widths{Width{0, 0}, Width{100, 0.25f}, Width{200, 0.5f}, Width{250, 0.5f},
                                Width{-5, 0}};
    for (const Width& w : widths) EXPECT_FLOAT_EQ(imager_bar_half(w.pct), w.want) << w.pct;
}

class ImagerView : public test_editor::VisualViewFixture {
  protected:
    ImagerView() : VisualViewFixture(11) {}
};

TEST_F(ImagerView, BandsAt100WhileOffAndTheMarkerRedForOppositeSides) {
    plain("i_on", 1.0f);
    plain("wlow", 250.0f);
    plain("xlow", 200.0f);
    plain("xhigh", 4000.0f);
    auto bands = imager_bands(*state_);
    // Compared with what the parameter holds after set_plain, not with the 250 written, so the
    // test does not depend on the parameter's own range.
    EXPECT_FLOAT_EQ(bands[0].width, param("wlow").param->plain_value());
    EXPECT_FLOAT_EQ(bands[1].low, 200.0f);
    EXPECT_FLOAT_EQ(bands[2].high, 20000.0f);
    plain("i_on", 0.0f);
    bands = imager_bands(*state_);
    for (const ImagerBand& b : bands) EXPECT_FLOAT_EQ(b.width, 100.0f);

    // Digital silence reads c = 1; R = -L pulls the eased reading below 0 and the marker turns red.
    const Rgba red{230, 70, 80, 255};
    panel();
    EXPECT_FLOAT_EQ(state_->mono_safety_corr, 1.0f);
    EXPECT_EQ(take().visual_selector.load(), 8);
    for (std::size_t i = 0; i < TAKE_OUTPUT_RING; ++i) {
        const float s = 0.3f * std::sin(static_cast<float>(i) * 0.2f);
        take().output_left[i].store(s);
        take().output_right[i].store(-s);
    }
    panel();
    EXPECT_NEAR(state_->mono_safety_corr, 0.8f, 1e-4f);
    EXPECT_EQ(vertices_of(red), 0);
    // The gap to -1 starts at 2 and shrinks to nine tenths per frame, so the reading after n
    // frames is -1 + 2 x 0.9^n. It passes 0 on the seventh, and 60 more frames leave plenty of
    // room.
    for (int i = 0; i < 60; ++i) panel();
    EXPECT_LT(state_->mono_safety_corr, 0.0f);
    EXPECT_GT(vertices_of(red), 0);
}

}  // namespace
}  // namespace keld
