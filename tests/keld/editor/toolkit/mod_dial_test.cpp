// The modulation dial over a knob and the badge of other controls, on headless frames: the
// handle's drag, Alt-click, click and double-click, which route it edits, its texts, and the
// repaint a modulated control asks for while an unmodulated one asks none.
#include "keld/editor/toolkit/mod_dial.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "control_test_values.h"
#include "controls_fixture.h"
#include "keld/editor/core/mod_source_view.h"
#include "keld/editor/core/page_flags.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/plugin/shared_state.h"
#include "keld/records/mod_sources.h"

namespace keld::test_editor {
namespace {

using controls::ACCENT;
using controls::AWAY;
using controls::FACE_X;
using controls::FACE_Y;
// A scale-1 knob at the panel's first layout position (8, 8) is 82 wide: its handle is at
// (90 - 7.5 - 1, 8 + 7.5 + 1).
constexpr float HANDLE_X = 81.5f, HANDLE_Y = 16.5f;

// Routes go in through store(), a gesture helper plays pointer input over several frames, and
// stored() reads back what the dial wrote. The gesture helpers begin with settle(), so one test
// can chain them.
class ModDialTest : public ControlsFixture, public ::testing::Test {
  protected:
    using Body = std::function<void()>;
    Body knob_body() {
        return [this] { knob(ui_, *setter_, *state_, param("rsize"), "Size", ACCENT, 1.0f); };
    }
    // Replaces the whole route list. The tests write a route as parameter id, source number and
    // depth, and the order matters because the handle edits the last route by default.
    void store(std::vector<ModRoute> routes) {
        state_->params->fields.mod_cfg.write()->routes = std::move(routes);
    }
    // Returns a copy, so a result taken before a gesture does not show its effect; call it again
    // afterwards.
    std::vector<ModRoute> stored() { return state_->params->fields.mod_cfg.read()->routes; }
    std::uint32_t generation() const { return state_->shared->mod_generation.load(); }
    // Idle frames with the button up and the pointer away put time between gestures. Without them
    // two successive clicks on the handle could count as one double-click.
    void settle(const Body& body) {
        for (int i = 0; i < 30; ++i) frame({.x = AWAY, .y = AWAY}, body);
    }
    // Press on the handle, move right by `dx` in steps of 10, release.
    void drag(float dx, const Body& body, bool shift = false) {
        settle(body);
        frame({.x = HANDLE_X, .y = HANDLE_Y}, body);
        frame({.x = HANDLE_X, .y = HANDLE_Y, .down = true, .shift = shift}, body);
        float x = HANDLE_X;
        const float step = dx > 0 ? 10.0f : -10.0f;
        // Takes whole steps of 10, so dx should be a multiple of 10: 100 gives ten moves, while 25
        // would travel 30. With dx = 0 the loop is skipped and the gesture is a plain click.
        for (float done = 0; std::abs(done) < std::abs(dx); done += step) {
            x += step;
            frame({.x = x, .y = HANDLE_Y, .down = true, .shift = shift}, body);
        }
        frame({.x = x, .y = HANDLE_Y, .shift = shift}, body);
    }
    void click(float x, float y, const Body& body, bool alt = false) {
        settle(body);
        // The leading frame with the button up hovers the spot first, so the press starts on it.
        for (const bool down : {false, true, false}) frame({.x = x, .y = y, .down = down, .alt = alt}, body);
    }
    void double_click(float x, float y, const Body& body) {
        settle(body);
        // Both presses follow each other at one point with no settling between them, which makes
        // them a double-click.
        for (const bool down : {false, true, false, true, false}) frame({.x = x, .y = y, .down = down}, body);
    }
};

TEST_F(ModDialTest, DragSetsTheDepthAtItsRateAndStopsAtTheEnds) {
    struct Case {
        const char* name;
        float from, dx;
        bool shift;
        float want;
    };
    // The rate is 0.006 per pixel, and a quarter of that with shift: 100 pixels give 0.6 or 0.15.
    // The last two would reach 0.5 + 1.8 = 2.3 and -2.3, so they test the stops at +1 and -1.
    const std::array cases{
        Case{"100 right", 0.0f, 100, false, 0.6f}, Case{"100 right, fine", 0.0f, 100, true, 0.15f},
        Case{"past +1", 0.5f, 300, false, 1.0f}, Case{"past -1", -0.5f, -300, false, -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store({{"rsize", 0, c.from, {}}});
        // Taken before the drag and compared exactly afterwards: the handle lies over the knob,
        // and its drag must change the route's depth without also turning the knob.
        const float before = param("rsize").param->unmodulated_normalized();
        drag(c.dx, knob_body(), c.shift);
        ASSERT_EQ(stored().size(), 1u);
        EXPECT_NEAR(stored()[0].depth, c.want, 1e-4f);
        EXPECT_EQ(param("rsize").param->unmodulated_normalized(), before) << "the knob itself stays";
        EXPECT_EQ(undo_steps(), 0u) << "no undo step";
    }
}

TEST_F(ModDialTest, TheHandleEditsTheLastRouteUntilClickedOn) {
    // Nothing is selected yet, so the last route is edited even though its depth is 0: 50 pixels
    // at 0.006 bring it to 0.3.
    store({{"rsize", 0, 0.1f, {}}, {"rsize", 4, 0.1f, {}}, {"rsize", 1, 0.1f, {}}, {"rsize", 8, 0.0f, {}}});
    drag(50, knob_body());
    EXPECT_NEAR(stored()[3].depth, 0.3f, 1e-4f);
    EXPECT_EQ(stored()[0].depth, 0.1f);

    store({{"rsize", 0, 0.1f, {}}, {"rsize", 4, 0.1f, {}}, {"rsize", 1, 0.1f, {}}});
    // The selection is stored per parameter id as a source number, not as a position in the route
    // list. Source 4 is the second route here; the clicks move on to source 1 and then wrap to
    // source 0, the first route.
    state_->dial_selected_source["rsize"] = SRC_VOCAL_ENVELOPE;
    click(HANDLE_X, HANDLE_Y, knob_body());
    EXPECT_EQ(state_->dial_selected_source["rsize"], 1) << "Env -> LFO 2";
    click(HANDLE_X, HANDLE_Y, knob_body());
    EXPECT_EQ(state_->dial_selected_source["rsize"], 0) << "LFO 2 -> LFO 1";
    // The selected first route now takes the drag in place of the last one: 0.1 + 50 * 0.006 =
    // 0.4.
    drag(50, knob_body());
    EXPECT_NEAR(stored()[0].depth, 0.4f, 1e-4f) << "the selected route";
}

TEST_F(ModDialTest, AltClickSetsAQuarterOnceAndDoubleClickOpensTheSource) {
    store({{"rsize", 5, 0.7f, {}}});
    // Read after store(), so the difference counts only what the clicks do. The first Alt-click
    // changes 0.7 to 0.25 and raises it by one; the second finds 0.25 already there and must leave
    // it alone.
    const std::uint32_t g0 = generation();
    click(HANDLE_X, HANDLE_Y, knob_body(), true);
    EXPECT_EQ(stored()[0].depth, 0.25f);
    EXPECT_EQ(generation(), g0 + 1);
    click(HANDLE_X, HANDLE_Y, knob_body(), true);
    EXPECT_EQ(generation(), g0 + 1) << "already a quarter";

    click(HANDLE_X, HANDLE_Y, knob_body());
    EXPECT_FALSE(state_->modulation_open) << "one route: a click does nothing";
    EXPECT_EQ(stored()[0].depth, 0.25f);
    double_click(HANDLE_X, HANDLE_Y, knob_body());
    EXPECT_TRUE(state_->modulation_open);
    EXPECT_EQ(state_->modulation_view, MOD_TAB_SOURCES);
    EXPECT_EQ(state_->assist_log.back().text, "Pitch Follower settings are open.");
    EXPECT_EQ(undo_steps(), 0u);
}

TEST_F(ModDialTest, TextsAndRepaintFollowTheRoutes) {
    const Body body = knob_body();
    frame({.x = FACE_X, .y = FACE_Y}, body);
    // Drops whatever the first frame asked for, so only a repaint requested by the second hovered
    // frame can fail the check.
    state_->repaint_within.reset();
    frame({.x = FACE_X, .y = FACE_Y}, body);
    EXPECT_FALSE(state_->repaint_within.has_value()) << "a knob without routes keeps the idle rate";

    store({{"rsize", 0, 0.25f, {}}, {"rsize", 4, -0.4f, {}}});
    frame({.x = FACE_X, .y = FACE_Y}, body);
    EXPECT_TRUE(state_->repaint_within.has_value());
    const std::string name = param("rsize").param->name();
    EXPECT_TRUE(state_->hint.starts_with(name + " ")) << state_->hint;
    EXPECT_NE(state_->hint.find("\u00b7 LFO 1 \u00b125%, Env -40% \u00b7 now "), std::string::npos)
        << state_->hint;
    EXPECT_TRUE(state_->hint.ends_with(" \u00b7 right-click for the menu")) << state_->hint;

    frame({.x = HANDLE_X, .y = HANDLE_Y}, body);
    frame({.x = HANDLE_X, .y = HANDLE_Y}, body);
    // With no source selected the handle speaks for the last route, the envelope at -0.4, and uses
    // its full name where the knob's hint has the short one.
    EXPECT_NE(state_->hint.find("\u00b7 Vocal Envelope: depth -40% \u00b7 drag to change (shift = fine)"),
              std::string::npos)
        << state_->hint;
    EXPECT_TRUE(state_->hint.ends_with(
        "alt-click = +25% \u00b7 click = next source \u00b7 right-click the knob for more"))
        << state_->hint;
}

TEST_F(ModDialTest, BadgeDotsSitInTheCornerAndOpenTheirSource) {
    // The power switch at (8, 8) is 26 x 26: its first dot is at (28, 14).
    const Body body = [this] { (void)power_switch(ui_, *setter_, *state_, param("rev_on")); };
    store({{"rev_on", 3, 0.5f, {}}});
    frame({.x = AWAY, .y = AWAY}, body);
    const Rgba color = mod_source_color(current_palette(), 3);
    float sx = 0, sy = 0;
    int n = 0;
    // Averages the positions of the vertices in the source's exact colour, which gives the centre
    // of a round dot. Another shape drawn in that colour would shift the result.
    for (const ImDrawVert& v : ImGui::GetDrawData()->CmdLists[0]->VtxBuffer) {
        if (v.col != im_color(color)) continue;
        sx += v.pos.x;
        sy += v.pos.y;
        ++n;
    }
    // Stops the test before the divisions below when no vertex matched.
    ASSERT_GT(n, 0);
    // The switch spans 8 to 34 both ways, so the dot's centre lies 6 in from the right edge and 6
    // down from the top: 34 - 6 = 28 and 8 + 6 = 14.
    EXPECT_NEAR(sx / n, 28.0f, 0.5f);
    EXPECT_NEAR(sy / n, 14.0f, 0.5f);

    frame({.x = 28, .y = 14}, body);
    frame({.x = 28, .y = 14}, body);
    EXPECT_EQ(state_->hint, "LFO 4 moves this \u00b7 double-click to open its settings");
    double_click(28, 14, body);
    EXPECT_TRUE(state_->modulation_open);
    EXPECT_EQ(state_->assist_log.back().text, "LFO 4 settings are open.");
}

}  // namespace
}  // namespace keld::test_editor
