#include "keld/editor/visuals/visual_panel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "controls_fixture.h"
#include "keld/editor/core/band_regions.h"
#include "keld/editor/visuals/band_change_list.h"
#include "keld/editor/visuals/eq_visual_model.h"

namespace keld {
namespace {

constexpr ControlRect PANEL{20, 300, 1180, 444};  // 144 points tall, as the section frame gives

class VisualPanel : public test_editor::ControlsFixture, public ::testing::Test {
  protected:
    void panel(const ControlRect& rect = PANEL, const test_editor::Input& in = {}) {
        frame(in, [&] { visual_panel(ui_, *setter_, *state_, rect); });
    }
    void click(float x, float y) {
        panel(PANEL, {.x = x, .y = y});
        panel(PANEL, {.x = x, .y = y, .down = true});
        panel(PANEL, {.x = x, .y = y});
    }
    [[nodiscard]] std::int64_t selector() const { return state_->shared->take->visual_selector.load(); }
    TakeRecorder& take() { return *state_->shared->take; }
    // A sine of `amplitude` at `hz` in both rings (after = before x gain), ring position a whole ring.
    void fill_rings(float hz, float amplitude, float after_gain, float rate = 48000.0f) {
        take().sample_rate.store(rate);
        for (std::size_t i = 0; i < TAKE_SCOPE_RING; ++i) {
            const float v = amplitude * std::sin(2.0f * std::numbers::pi_v<float> * hz *
                                                 static_cast<float>(i) / std::max(rate, 8000.0f));
            take().scope_before[i].store(v);
            take().scope_after[i].store(v * after_gain);
        }
        take().scope_ring_pos.store(TAKE_SCOPE_RING);
    }
};

TEST_F(VisualPanel, EveryTabWritesItsSelectorAndTheOthersKeepTheLast) {
    constexpr std::array<std::int64_t, 12> WANT{0, 1, 2, -1, -1, 4, 5, 6, 7, -1, -1, 8};
    for (std::uint8_t tab = 0; tab < WANT.size(); ++tab) {
        SCOPED_TRACE(fmt::format("tab {}", tab));
        take().visual_selector.store(99);
        state_->selected_tab = tab;
        panel();
        EXPECT_EQ(selector(), WANT[tab]);
    }
    // KELD ARP and PITCH EDIT have no panel; a rectangle under 64 points is no panel either.
    for (const std::uint8_t tab : {std::uint8_t{12}, std::uint8_t{13}}) {
        take().visual_selector.store(6);
        state_->selected_tab = tab;
        panel();
        EXPECT_EQ(selector(), 6);
        EXPECT_FALSE(visual_selector_for_tab(tab));
    }
    state_->selected_tab = 1;
    state_->eq_view_levels.clear();
    take().visual_selector.store(6);
    panel({PANEL.x0, PANEL.y0, PANEL.x1, PANEL.y0 + 63});
    EXPECT_EQ(selector(), 6);
    EXPECT_TRUE(state_->eq_view_levels.empty());
    EXPECT_EQ(vertices_of(current_palette()[SCREENS]), 0);
}

TEST_F(VisualPanel, BeforeAfterSwitchIsAnEditorChoiceKeptAcrossTabs) {
    state_->selected_tab = 1;
    // AFTER: the third button, from right - 168 + 108.
    click(PANEL.x1 - 168 + 108 + 25, PANEL.y0 + 9);
    EXPECT_EQ(state_->visual_view, VisualView::After);
    EXPECT_EQ(state_->hint, "Show the vocal before this section, after it, or both");
    click(PANEL.x1 - 168 + 25, PANEL.y0 + 9);
    EXPECT_EQ(state_->visual_view, VisualView::Both);
    EXPECT_TRUE(host_->gestures.empty());
    EXPECT_EQ(undo_steps(), 0u);
}

TEST(BandChangeText, SameBelowAThirdOfADecibel) {
    struct Case {
        float db;
        std::string_view want;
    };
    constexpr std::array cases{Case{0.3f, "+0.3 dB"},
                               Case{0.29f, "same"},
                               Case{-0.29f, "same"},
                               Case{-0.3f, "-0.3 dB"},
                               Case{6.04f, "+6.0 dB"},
                               Case{-12.5f, "-12.5 dB"},
                               Case{std::numeric_limits<float>::quiet_NaN(), "same"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.db);
        EXPECT_EQ(band_change_text(c.db).text, c.want);
    }
}

TEST(EqBandChanges, QuietBandsBeforeTheEqDoNotCount) {
    std::vector<float> levels(2 * EQ_VIEW_BANDS, -120.0f);
    // Band 0 (LOW SHELF) sits at -80 before, so a rise to -20 after counts for nothing; the
    // MIDS bands go from -40 to -43.
    levels[0] = -80.0f;
    levels[EQ_VIEW_BANDS] = -20.0f;
    for (std::size_t l = 0; l < EQ_VIEW_BANDS; ++l)
        if (band_region(eq_view_centre(l)) == 2) {
            levels[l] = -40.0f;
            levels[EQ_VIEW_BANDS + l] = -43.0f;
        }
    const auto c = eq_band_changes(levels);
    EXPECT_FLOAT_EQ(c[0], 0.0f);
    EXPECT_NEAR(c[2], -3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(c[4], 0.0f);
    EXPECT_FLOAT_EQ(eq_view_edges().front(), 20.0f);
    EXPECT_NEAR(eq_view_edges().back(), 20000.0f, 0.05f);
}

TEST_F(VisualPanel, EqViewFollowsTheRingsAndSumsUpTheBoost) {
    state_->selected_tab = 1;
    // Silence: every level heads for -140 dB and stays on the bottom; no region changes.
    panel();
    ASSERT_EQ(state_->eq_view_levels.size(), 2 * EQ_VIEW_BANDS);
    EXPECT_LT(state_->eq_view_levels[10], -100.0f);
    for (const float c : eq_band_changes(state_->eq_view_levels)) EXPECT_TRUE(band_change_text(c).same);
    // A 1 kHz tone twice as loud after the EQ: MIDS reads about +6 dB once the levels settle.
    fill_rings(1000.0f, 0.1f, 2.0f);
    for (int i = 0; i < 60; ++i) panel();
    const auto c = eq_band_changes(state_->eq_view_levels);
    EXPECT_NEAR(c[2], 6.02f, 0.1f);
    EXPECT_EQ(band_change_text(c[2]).text, "+6.0 dB");
    // The boost bars are drawn in the MIDS colour at alpha 150.
    EXPECT_GT(vertices_of(with_alpha(BAND_REGIONS[2].color, 150)), 0);
    state_->visual_view = VisualView::Before;
    panel();
    EXPECT_EQ(vertices_of(with_alpha(BAND_REGIONS[2].color, 150)), 0);
}

TEST_F(VisualPanel, EqViewMeasuresRatesBelow8000HzAs8000) {
    state_->selected_tab = 1;
    fill_rings(1000.0f, 0.1f, 1.0f, 0.0f);
    for (int i = 0; i < 40; ++i) panel();
    const std::vector<float> at_zero = state_->eq_view_levels;
    state_->eq_view_levels.clear();
    fill_rings(1000.0f, 0.1f, 1.0f, 8000.0f);
    for (int i = 0; i < 40; ++i) panel();
    EXPECT_EQ(state_->eq_view_levels, at_zero);
}

}  // namespace
}  // namespace keld
