#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "keld/editor/visuals/doubler_visual_model.h"
#include "visual_view_fixture.h"

namespace keld {
namespace {

TEST(DoublerDots, PlacedByPanDelayAndGainAndStillWithoutDetune) {
    const DoublerStage stage{100.0f, 200.0f, 50.0f, 60.0f};
    struct Case {
        float pan, delay_ms, gain_db;
        float want_x, want_y, want_r;
    };
    constexpr std::array cases{
        Case{0, 0, 0, 100, 200, 9},     Case{100, 30, -24, 150, 170, 5}, Case{-50, 60, -12, 75, 140, 6.5f},
        Case{0, 200, -60, 100, 140, 5}, Case{0, -10, 12, 100, 200, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("pan {} delay {} gain {}", c.pan, c.delay_ms, c.gain_db));
        // A fast rate but zero detune and depth: no wobble at any time.
        const DoublerVoice v{
            .on = true, .gain_db = c.gain_db, .pan = c.pan, .delay_ms = c.delay_ms, .rate_hz = 7.0f};
        for (const double t : {0.0, 0.3, 1234.5}) {
            const VoiceDot d = doubler_voice_dot(v, 2, stage, t);
            EXPECT_FLOAT_EQ(d.x, c.want_x);
            EXPECT_FLOAT_EQ(d.y, c.want_y);
            EXPECT_FLOAT_EQ(d.radius, c.want_r);
        }
    }
    // Detune wobbles by up to 6 points, at least 0.1 Hz, phase-shifted by the voice number.
    const DoublerVoice wobbly{.on = true, .detune_cents = 50.0f, .rate_hz = 0.0f};
    EXPECT_NEAR(doubler_voice_dot(wobbly, 0, stage, 2.5).x, 106.0f, 1e-3f);  // 0.1 Hz: a quarter turn
    EXPECT_NEAR(doubler_voice_dot(wobbly, 1, stage, 0.0).x, 100.0f + 6.0f * std::sin(1.0f), 1e-3f);
}

TEST(DoublerDots, BrightnessFollowsTheLeadAndRowsSpellTheVoice) {
    struct Case {
        float level;
        int want;
    };
    const std::array cases{Case{std::numeric_limits<float>::quiet_NaN(), 110}, Case{0.0f, 110},
                           Case{std::pow(10.0f, -1.5f), 180}, Case{std::pow(10.0f, -0.5f), 250},
                           Case{1.0f, 250}};
    for (const Case& c : cases) EXPECT_NEAR(doubler_dot_alpha(c.level), c.want, 1) << c.level;

    struct Suffix {
        float octave;
        std::string_view want;
    };
    constexpr std::array suffixes{Suffix{-3, " 15mb"}, Suffix{-2, " 15mb"}, Suffix{-1, " 8vb"}, Suffix{0, ""},
                                  Suffix{1, " 8va"},   Suffix{2, " 15ma"},  Suffix{5, " 15ma"}};
    for (const Suffix& s : suffixes) EXPECT_EQ(doubler_octave_suffix(s.octave), s.want) << s.octave;
    EXPECT_EQ(doubler_row_value({.pan = 30, .delay_ms = 12.4f, .detune_cents = -8}), "+30 12ms -8c");
}

class DoublerView : public test_editor::VisualViewFixture {
  protected:
    DoublerView() : VisualViewFixture(8) {}
    [[nodiscard]] int stage() const { return vertices_of(with_alpha(current_palette()[EDGES], 22)); }
};

TEST_F(DoublerView, HintInsteadOfTheStageUpToHalfAPercent) {
    plain("dbl_on", 1.0f);
    plain("dbl", 0.5f);
    panel();
    EXPECT_EQ(stage(), 0);
    EXPECT_EQ(take().visual_selector.load(), 7);
    plain("dbl", 0.6f);
    panel();
    EXPECT_GT(stage(), 0);
    plain("dbl_on", 0.0f);
    panel();
    EXPECT_EQ(stage(), 0);
}

TEST_F(DoublerView, DraggingDoublesIsOneGestureAndOneUndoStep) {
    plain("dbl_on", 1.0f);
    plain("dbl", 20.0f);
    // The DOUBLES value sits 6 points right of its label, which starts 10 points into the box.
    const float box_x = PANEL.x1 - 330 + 10, y = PANEL.y0 + 4 + 15;
    float label_end = 0.0f;
    frame({}, [&] {
        label_end = painter_fit_text(ui_painter(ui_), box_x, y, {0, 1}, "DOUBLES",
                                     {FontFamily::Proportional, 9.5f}, {})
                        .max_x;
    });
    const float x = label_end + 6 + 37;
    panel(PANEL, {.x = x, .y = y});
    panel(PANEL, {.x = x, .y = y});
    EXPECT_EQ(state_->hint.substr(0, 8), "DOUBLES:");
    panel(PANEL, {.x = x, .y = y, .down = true});
    for (int i = 1; i <= 5; ++i) panel(PANEL, {.x = x, .y = y - 4.0f * static_cast<float>(i), .down = true});
    panel(PANEL, {.x = x, .y = y - 20});
    EXPECT_GT(param("dbl").param->plain_value(), 20.0f);
    ASSERT_FALSE(host_->gestures.empty());
    EXPECT_EQ(host_->gestures.front().kind, test_editor::Gesture::Begin);
    EXPECT_EQ(host_->gestures.back().kind, test_editor::Gesture::End);
    EXPECT_EQ(undo_steps(), 1u);
}

}  // namespace
}  // namespace keld
