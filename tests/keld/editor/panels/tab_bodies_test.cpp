// The TONE, REVERB and DELAY bodies on headless frames.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "keld/editor/panels/delay_strip_grid.h"
#include "keld/editor/panels/delay_taps_timeline.h"
#include "keld/editor/panels/reverb_drawer.h"
#include "keld/editor/panels/section_knob_rows.h"
#include "keld/editor/panels/tone_drawer.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

class TabBodies : public UiFixture, public ::testing::Test {
  protected:
    float plain(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    template <typename Body>
    void at(float x, float y, bool down, Body&& body) {
        state_->hint.clear();
        ++state_->frame_count;
        frame(x, y, down, body);
    }
};

// [SECTION] TONE

TEST_F(TabBodies, ASecondSaturationTypeMovesASilentBlendToHalf) {
    const ParamRef type_b = param("satk2"), blend = param("satbl");
    struct Case {
        float blend_before;
        std::int32_t type;
        float blend_after;
        bool line;
    };
    constexpr std::array cases{Case{0.0f, 8, 50.0f, true},   // Fuzz at 0 %
                               Case{1.0f, 8, 1.0f, false},   // at 1 % it stays
                               Case{0.0f, 5, 0.0f, false}};  // "Off" never moves it
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} at {} %", c.type, c.blend_before));
        set("satbl", static_cast<float>(blend.param->plain_to_normalized(c.blend_before)));
        const std::size_t lines = state_->assist_log.size();
        type_b_changed(*setter_, *state_, type_b, 5, blend, c.type);
        EXPECT_NEAR(plain("satbl"), c.blend_after, 1e-4f);
        EXPECT_EQ(state_->assist_log.size(), lines + (c.line ? 1 : 0));
        if (c.line) {
            EXPECT_NE(state_->assist_log.back().text.find(" set: blend moved to 50%"), std::string::npos);
        }
    }
}

TEST_F(TabBodies, ToneDrawerPicksTypeBThroughItsArrow) {
    set("satk2", static_cast<float>(param("satk2").param->plain_to_normalized(5.0f)));
    set("satbl", 0.0f);
    // Type B's ▶: find it by hovering the row for the picker's field, then step right of it.
    float field_x = -1, field_y = -1;
    for (float y = 20; y < 140 && field_x < 0; y += 4)
        for (float x = 200; x < 700; x += 4) {
            at(x, y, false, [&] { tone_drawer(ui_, *setter_, *state_); });
            if (state_->hint.starts_with(param("satk2").param->name())) {
                field_x = x, field_y = y;
                break;
            }
        }
    ASSERT_GE(field_x, 0) << "no Type B field";
    const auto body = [&] { tone_drawer(ui_, *setter_, *state_); };
    at(field_x + 92 + 10, field_y, true, body);
    at(field_x + 92 + 10, field_y, false, body);
    EXPECT_EQ(plain("satk2"), 6.0f);
    EXPECT_NEAR(plain("satbl"), 50.0f, 1e-4f);
}

// [SECTION] REVERB

TEST_F(TabBodies, FreezeSwitchesTheSpaceAndTheSectionOnInOneUndoStep) {
    set("freeze", 0.0f);
    set("s_on", 0.0f);
    set("rev_on", 0.0f);
    const std::size_t steps = state_->history.steps.size();
    toggle_freeze(*setter_, *state_);
    EXPECT_EQ(plain("freeze"), 1.0f);
    EXPECT_EQ(plain("s_on"), 1.0f);
    EXPECT_EQ(plain("rev_on"), 1.0f);
    EXPECT_EQ(state_->history.steps.size(), steps + 1);

    // FROZEN switches only the freeze off.
    ++state_->frame_count;
    toggle_freeze(*setter_, *state_);
    EXPECT_EQ(plain("freeze"), 0.0f);
    EXPECT_EQ(plain("s_on"), 1.0f);
    EXPECT_EQ(plain("rev_on"), 1.0f);
}

TEST_F(TabBodies, LayerTabsChooseTheShownLayer) {
    EXPECT_EQ(reverb_layer(0).type, "rbk");
    EXPECT_EQ(reverb_layer(1).type, "rck");
    EXPECT_EQ(reverb_layer(7).title, "LAYER C");
    EXPECT_EQ(reverb_layer(1).colour, (Rgba{120, 230, 200, 255}));
    EXPECT_EQ(reverb_layer(1).knobs[0], "rcl");
    // Find LAYER C by its hover text and click it.
    const auto body = [&] { reverb_layers_drawer(ui_, *setter_, *state_); };
    for (float y = 150; y < 500; y += 4)
        for (float x = 0; x < 200; x += 10) {
            at(x, y, false, body);
            if (state_->hint.starts_with("LAYER C:")) {
                at(x, y, true, body);
                at(x, y, false, body);
                EXPECT_EQ(state_->reverb_layer, 1);
                return;
            }
        }
    ADD_FAILURE() << "no LAYER C tab";
}

// [SECTION] DELAY

TEST(TapSnap, TimesSnapToTheGridWithinTheTimeline) {
    struct Case {
        double pointer;
        std::size_t grid;
        double want;
    };
    constexpr std::array cases{
        Case{-3.0, 0, 0.5},      Case{0.0, 2, 0.5},       Case{-1.0, 4, 0.25},      Case{-1.0, 6, 0.25},
        Case{0.0, 5, 1.0 / 3.0}, Case{0.1, 3, 1.0 / 3.0}, Case{5.2, 1, 16.0 / 3.0}, Case{4.9, 1, 14.0 / 3.0},
        Case{2.5, 0, 3.0},       Case{-2.5, 0, 0.5},      Case{7.3, 6, 7.3},        Case{40.0, 0, 32.0},
        Case{40.0, 1, 32.0},     Case{40.0, 3, 32.0},     Case{40.0, 5, 32.0},      Case{40.0, 6, 32.0},
        Case{31.9, 1, 32.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} on {}", c.pointer, delay_grid_at(c.grid).name));
        EXPECT_NEAR(snap_tap_time(c.pointer, delay_grid_at(c.grid)), c.want, 1e-12);
    }
    EXPECT_EQ(snap_tap_time(std::nan(""), delay_grid_at(6)), 0.25);
}

class TapTimeline : public TabBodies {
  protected:
    static constexpr ControlRect AREA{10, 10, 1230, 700};
    void timeline(float x, float y, bool down) {
        at(x, y, down, [&] { delay_taps_timeline(ui_, *setter_, *state_, AREA); });
    }
    TapTimelineLayout layout() const { return tap_timeline_layout(AREA); }
    float handle_x(std::size_t tap) const {
        const TapTimelineLayout l = layout();
        return l.box.x0 + plain(fmt::format("ptime_{}", tap)) / 32.0f * l.box.width();
    }
    float lane_mid(std::size_t tap) const {
        const TapTimelineLayout l = layout();
        return l.box.y0 + (static_cast<float>(tap) - 0.5f) * l.lane;
    }
};

TEST_F(TapTimeline, DraggingAHandleIsOneGestureAndOneUndoStepSnappedToTheGrid) {
    const ParamRef time = param("ptime_1");
    set("pon_1", 0.0f);  // an off tap can still be dragged
    state_->tap_grid = 0;
    const float x = handle_x(1), y = lane_mid(1);
    timeline(x, y, false);
    EXPECT_NE(state_->hint.find("Tap 1 at "), std::string::npos);
    const std::size_t steps = state_->history.steps.size();
    host_->gestures.clear();
    timeline(x, y, true);
    timeline(x + 10, y, true);
    timeline(layout().box.x0 - 50, y, true);  // far left
    timeline(layout().box.x0 - 50, y, false);
    EXPECT_FLOAT_EQ(time.param->unmodulated_plain(), 0.5f);
    EXPECT_EQ(state_->history.steps.size(), steps + 1);
    ASSERT_FALSE(host_->gestures.empty());
    EXPECT_EQ(host_->gestures.front(), (Gesture{Gesture::Begin, time.index, 0.0f}));
    EXPECT_EQ(host_->gestures.back(), (Gesture{Gesture::End, time.index, 0.0f}));
    EXPECT_EQ(std::count_if(host_->gestures.begin(), host_->gestures.end(),
                            [](const Gesture& g) { return g.kind == Gesture::Begin; }),
              1);

    // Past the right end on 1/16T: 32.
    state_->tap_grid = 1;
    const float x2 = handle_x(1);
    timeline(x2, y, true);
    timeline(x2 + 10, y, true);
    timeline(AREA.x1 + 20, y, true);
    timeline(AREA.x1 + 20, y, false);
    EXPECT_FLOAT_EQ(time.param->unmodulated_plain(), 32.0f);
}

TEST_F(TapTimeline, DoubleClickReturnsToThePresetAndTheOnButtonFlipsTheTap) {
    const ParamRef time = param("ptime_2");
    const float preset = preset_base_value(*state_, time);
    set("ptime_2", static_cast<float>(time.param->plain_to_normalized(preset + 5.0f)));
    const float x = handle_x(2), y = lane_mid(2);
    timeline(x, y, true);
    timeline(x, y, false);
    EXPECT_FLOAT_EQ(time.param->unmodulated_plain(), preset + 5.0f) << "a single click changes nothing";
    timeline(x, y, true);
    timeline(x, y, false);
    EXPECT_FLOAT_EQ(time.param->unmodulated_plain(), preset);

    const float before = plain("pon_3");
    const std::size_t steps = state_->history.steps.size();
    timeline(AREA.x0 + 16, lane_mid(3), true);
    timeline(AREA.x0 + 16, lane_mid(3), false);
    EXPECT_EQ(plain("pon_3"), before > 0.5f ? 0.0f : 1.0f);
    EXPECT_EQ(state_->history.steps.size(), steps + 1);
}

}  // namespace
}  // namespace keld::test_editor
