/*
 * Checks the clean-up graph's coordinates and its summary text as plain function results, then
 * draws the whole section panel to see the level history and the noise capture at work. The level
 * reading comes from the shared state, and a drawn frame of tab 0 adds one history entry. A click
 * on the learn button sets learn_noise_until, which changes the button's fill.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include <imgui_internal.h>

#include "keld/editor/core/palette.h"
#include "keld/editor/panels/cleanup_panel.h"
#include "keld/editor/panels/learn_noise.h"
#include "keld/editor/panels/section_panel_frame.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

// Y grows downwards. The middle is 72, so +12 dB of leveler gain gives 72 - 57.6 = 14.4, and
// larger gains stop there. History entries are packed against the right edge, at 240 - count +
// index: a lone entry sits at 239, the first of 240 at 0.
TEST(CleanupGraphTest, TracesStayInsideTheBox) {
    constexpr CleanupGraph g{0, 0, 240, 144};
    struct Case {
        const char* name;
        float got, want;
    };
    const std::array cases{
        Case{"0 dB at the top", g.level_y(0), 0},
        Case{"-40 dB halfway", g.level_y(-40), 72},
        Case{"-120 dB (no reading) on the bottom line", g.level_y(-120), 144},
        Case{"+20 dB of leveler gain as high as +12", g.leveler_y(20), g.leveler_y(12)},
        Case{"+12 dB at 40 % above the middle", g.leveler_y(12), 72 - 0.4f * 144},
        Case{"-20 dB as low as -12", g.leveler_y(-20), g.leveler_y(-12)},
        Case{"open gate at the top of its band", g.gate_y(1), 4},
        Case{"closed gate 28 below", g.gate_y(0), 32},
        Case{"newest of a full history one step left of the edge", g.entry_x(239, 240), 239},
        Case{"a first entry starts at the right", g.entry_x(0, 1), 239},
        Case{"oldest of a full history at the left", g.entry_x(0, 240), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.got, c.want);
    }
}

// The breath figure gets a minus whether it comes in as 3 or -3, and NaN prints as zero. A leveler
// gain of -0 gets a plus. -4.25 is an exact tie in binary and goes to the even digit, -4.2.
TEST(CleanupSummary, SignsAndOneDecimal) {
    EXPECT_EQ(cleanup_summary(2.5f, 3.0f), "leveler +2.5 dB \u00b7 breath -3.0 dB");
    EXPECT_EQ(cleanup_summary(0.0f, 0.0f), "leveler +0.0 dB \u00b7 breath -0.0 dB");
    EXPECT_EQ(cleanup_summary(-0.0f, -3.0f), "leveler +0.0 dB \u00b7 breath -3.0 dB");
    EXPECT_EQ(cleanup_summary(-4.25f, std::numeric_limits<float>::quiet_NaN()),
              "leveler -4.2 dB \u00b7 breath -0.0 dB");
}

class CleanupBody : public UiFixture, public ::testing::Test {
  protected:
    void draw(float x, float y, bool down) {
        frame(x, y, down, [this] {
            // Cleared in each frame, so a hint found afterwards comes from that frame; the button
            // search below relies on it.
            state_->hint.clear();
            section_panel_frame(ui_, *setter_, *state_, {10, 10, 1230, 700});
        });
    }
};

TEST_F(CleanupBody, HistoryGrowsOnlyWhileTheTabIsDrawnAndKeeps240) {
    state_->selected_tab = 0;
    state_->shared->level_display.store(std::numeric_limits<float>::infinity());
    draw(-1, -1, false);
    ASSERT_EQ(state_->cleanup_history.size(), 1u);
    EXPECT_EQ(state_->cleanup_history.back()[0], -120.0f);  // a non-finite reading is no reading
    state_->shared->level_display.store(-30.0f);
    // With the first frame this makes 301 entries for 240 places, so the oldest 61 are gone, the
    // -120 one among them.
    for (int i = 0; i < 300; ++i) draw(-1, -1, false);
    EXPECT_EQ(state_->cleanup_history.size(), CLEANUP_HISTORY_MAX);
    EXPECT_EQ(state_->cleanup_history.front()[0], -30.0f);
    state_->selected_tab = 1;
    state_->cleanup_history.clear();
    draw(-1, -1, false);
    EXPECT_TRUE(state_->cleanup_history.empty());
}

TEST_F(CleanupBody, LearnNoiseButtonStartsACapture) {
    state_->selected_tab = 0;
    draw(-1, -1, false);
    // Found by its hint: the button sits under the gate knobs in the second row.
    std::optional<float> found;
    for (float y = 100; y < 500 && !found; y += 4) {
        draw(350, y, false);
        if (state_->hint == LEARN_NOISE_HINT) found = y;
    }
    ASSERT_TRUE(found.has_value());
    // Idle it has the raised fill; counting down, Accent 1's.
    const ImU32 counting = im_color(with_alpha(current_palette()[ACCENT_1], 60));
    const auto counting_fill = [&] {
        int n = 0;  // the button sits in a child area: every window's list
        for (const ImGuiWindow* w : GImGui->Windows)
            for (const ImDrawVert& v : w->DrawList->VtxBuffer) n += v.col == counting;
        return n;
    };
    int idle = 0, running = 0;
    // Counted inside the frame, once the panel has filled the draw lists, and with the pointer
    // outside so that hovering plays no part. This is the baseline for the count after the click.
    frame(-1, -1, false, [&] {
        section_panel_frame(ui_, *setter_, *state_, {10, 10, 1230, 700});
        idle = counting_fill();
    });
    draw(350, *found, true);
    draw(350, *found, false);
    EXPECT_GT(state_->learn_noise_until, 0.0);
    frame(-1, -1, false, [&] {
        section_panel_frame(ui_, *setter_, *state_, {10, 10, 1230, 700});
        running = counting_fill();
    });
    EXPECT_GT(running, idle);
}

}  // namespace
}  // namespace keld::test_editor
