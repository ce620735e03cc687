#include "keld/editor/visuals/dynamics_visual_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "controls_fixture.h"
#include "keld/editor/visuals/visual_panel.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::NaN;

TEST(DynamicsModel, PagesAndTheStaticCurve) {
    EXPECT_EQ(dynamics_page_shown(3), 3);
    EXPECT_EQ(dynamics_page_shown(7), 0);
    struct Case {
        float in, thr, ratio, want;
    };
    constexpr std::array cases{Case{-30, -20, 4, -30}, Case{-8, -20, 4, -17}, Case{0, -20, 0.5f, 0},
                               Case{-10, -40, 0, -10}, Case{-20, -20, 2, -20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("in {} thr {} ratio {}", c.in, c.thr, c.ratio));
        EXPECT_FLOAT_EQ(transfer_out_db(c.in, c.thr, c.ratio), c.want);
    }
    // The square's corners: -60 dB in at the bottom left, 0 dB in through 4:1 above -20 at 3/4 up.
    const auto pts = transfer_curve_points({10, 20, 70, 80}, -20, 4);
    EXPECT_FLOAT_EQ(pts.front().x, 10);
    EXPECT_FLOAT_EQ(pts.front().y, 80);
    EXPECT_FLOAT_EQ(pts.back().x, 70);
    EXPECT_FLOAT_EQ(pts.back().y, 80 - 45);
    // Levels: missing on the bottom edge, 0 dB on the top; depths: 18 dB and more on the bottom.
    std::array<ImVec2, 3> out{};
    level_to_db_points(std::array{NaN, 1.0f, 0.001f}, {0, 0, 10, 60}, out);
    EXPECT_FLOAT_EQ(out[0].y, 60);
    EXPECT_FLOAT_EQ(out[1].y, 0);
    EXPECT_NEAR(out[2].y, 60, 1e-3f);
    depth_points(std::array{0.0f, 9.0f, 40.0f}, {0, 0, 10, 36}, out);
    EXPECT_FLOAT_EQ(out[0].y, 0);
    EXPECT_FLOAT_EQ(out[1].y, 18);
    EXPECT_FLOAT_EQ(out[2].y, 36);
    EXPECT_EQ(reduction_text(3.21f), "-3.2 dB");
    EXPECT_EQ(reduction_text(0.04f), "0.0 dB");
    EXPECT_EQ(reduction_text(NaN), "0.0 dB");
}

TEST(SmoothModel, BandsCutHoldAndReadings) {
    // A MID/HIGH edge below 1.25 x the LOW/MID edge moves up to it; edges stay inside the fixed ones.
    EXPECT_FLOAT_EQ(smooth_band_edges(400, 450).hz[2], 500);
    EXPECT_FLOAT_EQ(smooth_band_edges(400, 3000).hz[2], 3000);
    EXPECT_FLOAT_EQ(smooth_band_edges(20, 30000).hz[1], SMOOTH_LOW_EDGE_HZ);
    EXPECT_FLOAT_EQ(smooth_band_edges(20, 30000).hz[2], SMOOTH_HIGH_EDGE_HZ);

    std::array<float, 20> centres{}, depths{};
    centres[3] = 632.45557f;  // point 50 of 101
    depths[3] = 6.0f;
    centres[4] = 4000;
    depths[4] = 0.005f;  // too shallow to cut
    std::vector<float> cut(101);
    smooth_cut_curve({centres, depths}, true, cut);
    EXPECT_NEAR(cut[50], 6.0f, 1e-3f);
    EXPECT_LT(cut[100], 0.01f);
    // SMOOTH mode's wider bells reach further.
    std::vector<float> wide(101);
    smooth_cut_curve({centres, depths}, false, wide);
    EXPECT_GT(wide[40], cut[40]);

    std::vector<float> hold;
    smooth_hold_update(hold, cut);
    EXPECT_FLOAT_EQ(hold[50], 6.0f);
    const std::vector<float> none(101, 0.0f);
    smooth_hold_update(hold, none);
    EXPECT_FLOAT_EQ(hold[50], 5.9f);
    // A width change restarts the hold from zero.
    smooth_hold_update(hold, std::vector<float>(80, 0.0f));
    EXPECT_EQ(hold, std::vector<float>(80, 0.0f));

    const SmoothSummary s = smooth_summary({centres, depths});
    EXPECT_EQ(s.working, 1u);
    EXPECT_EQ(smooth_deepest_text(s), "-6.0 dB");
    EXPECT_EQ(smooth_at_text(s), "632 Hz");
    depths[3] = 0.5f;
    const SmoothSummary quiet = smooth_summary({centres, depths});
    EXPECT_EQ(quiet.working, 0u);
    EXPECT_EQ(smooth_deepest_text(quiet), "none");
    EXPECT_EQ(smooth_at_text(quiet), "-");
    EXPECT_EQ(smooth_at_text({.depth_db = 3, .centre_hz = 2400, .working = 1}), "2.4 kHz");
}

class DynamicsView : public test_editor::ControlsFixture, public ::testing::Test {
  protected:
    DynamicsView() { state_->selected_tab = 2; }
    static constexpr ControlRect PANEL{20, 300, 1180, 444};
    void panel() {
        frame({}, [&] { visual_panel(ui_, *setter_, *state_, PANEL); });
    }
    void push_input_level(float v) {
        TakeRecorder& take = *state_->shared->take;
        const std::uint64_t f = take.history_frames.load();
        take.history[(f % HISTORY_FRAMES) * HISTORY_FRAME_VALUES + 6].store(v);
        take.history_frames.store(f + 1);
    }
    [[nodiscard]] int square_vertices() const {
        return vertices_of(with_alpha(current_palette()[EDGES], 25));
    }
    [[nodiscard]] int ring_vertices() const {
        return vertices_of(with_alpha(current_palette()[HIGHLIGHT], 120));
    }
};

TEST_F(DynamicsView, LevelDotAboveMinus60AndPagesWithTheSectionOff) {
    set("d_on", 1.0f);
    push_input_level(0.1f);  // -20 dB
    panel();
    EXPECT_GT(square_vertices(), 0);
    EXPECT_GT(ring_vertices(), 0);
    push_input_level(std::pow(10.0f, -3.0f));  // -60 dB: no dot
    panel();
    EXPECT_EQ(ring_vertices(), 0);
    // DYNAMICS off: the DYNAMICS and MULTIBAND pages show only the note, VOCAL RIDER still draws.
    set("d_on", 0.0f);
    for (const std::uint8_t page : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{9}}) {
        state_->dynamics_page = page;
        panel();
        EXPECT_EQ(square_vertices(), 0) << "page " << int{page};
    }
    state_->dynamics_page = 2;
    panel();
    EXPECT_GT(square_vertices(), 0);
}

TEST_F(DynamicsView, SmoothPageKeepsItsHoldAndAsksForFrames) {
    set("sm_on", 1.0f);
    state_->dynamics_page = 3;
    state_->shared->smooth_centres[0].store(1000.0f);
    state_->shared->smooth_cuts[0].store(9.0f);
    panel();
    ASSERT_EQ(state_->smooth_hold.size(), 1u);
    const std::vector<float>& hold = state_->smooth_hold.begin()->second;
    EXPECT_NEAR(*std::max_element(hold.begin(), hold.end()), 9.0f, 0.05f);
    ASSERT_TRUE(state_->repaint_within);
    EXPECT_LE(state_->repaint_within->count(), 33);
    state_->shared->smooth_cuts[0].store(0.0f);
    panel();
    EXPECT_NEAR(*std::max_element(hold.begin(), hold.end()), 8.9f, 0.05f);
}

}  // namespace
}  // namespace keld
