#include "keld/editor/toolkit/drag_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "control_test_values.h"
#include "controls_fixture.h"

namespace keld::test_editor {
namespace {

using controls::ACCENT;
using controls::EPS;
// The drag value sits at the panel's first layout position.
constexpr float BOX_X = 30.0f, BOX_Y = 20.0f;
constexpr ControlRect FADER{100, 100, 130, 212};  // travel 100 points
constexpr ControlRect PAN{200, 100, 252, 120};    // 52 points wide

class DragControls : public ControlsFixture, public ::testing::Test {
  public:
    using Body = std::function<void()>;

    // Hover, press, then one frame per movement (points), then release; the gestures sent.
    std::vector<Gesture> drag(float x, float y, const std::vector<ImVec2>& moves, const Body& body,
                              bool shift = false) {
        // A third of a second of hover first: the press is no double click with the last one.
        for (int i = 0; i < 20; ++i) frame({.x = x, .y = y}, body);
        frame({.x = x, .y = y, .down = true, .shift = shift}, body);
        host_->gestures.clear();
        for (const ImVec2 m : moves) {
            x += m.x;
            y += m.y;
            frame({.x = x, .y = y, .down = true, .shift = shift}, body);
        }
        frame({.x = x, .y = y, .shift = shift}, body);
        return host_->gestures;
    }
    // The values of the sets among the gestures, checking begin first and end last.
    static std::vector<float> sets(const std::vector<Gesture>& g) {
        std::vector<float> out;
        EXPECT_GE(g.size(), 2u);
        if (g.size() < 2) return out;
        EXPECT_EQ(g.front().kind, Gesture::Begin);
        EXPECT_EQ(g.back().kind, Gesture::End);
        for (const Gesture& e : g)
            if (e.kind == Gesture::Set) out.push_back(e.value);
        return out;
    }

    Body drag_value(const ParamRef& p) {
        return [this, p] { vertical_drag_value(ui_, *setter_, *state_, p, 60, ACCENT); };
    }
    Body fader(const ParamRef& p) {
        return [this, p] { vertical_fader(ui_, *setter_, *state_, p, FADER, ACCENT, "usage"); };
    }
    Body pan(const ParamRef& p, bool switchable) {
        return
            [this, p, switchable] { pan_width_drag(ui_, *setter_, *state_, p, PAN, ACCENT, switchable, 1); };
    }
    std::uint32_t place_off() const { return *state_->params->fields.place_off.read(); }
};

TEST_F(DragControls, EachControlMovesByItsRateAndOneDragIsOneGesture) {
    struct Case {
        const char* name;
        std::function<Body(DragControls&)> body;
        float x, y;
        ImVec2 move;  // the first movement starts the drag; the same movement follows
        bool shift;
        float per_move;
    };
    const ParamRef p = param("qk4");
    const std::vector<Case> cases{
        {"value up", [&](DragControls& f) { return f.drag_value(p); }, BOX_X, BOX_Y, {0, -20}, false, 0.08f},
        {"value right",
         [&](DragControls& f) { return f.drag_value(p); },
         BOX_X,
         BOX_Y,
         {20, 0},
         false,
         0.08f},
        {"value fine",
         [&](DragControls& f) { return f.drag_value(p); },
         BOX_X,
         BOX_Y,
         {0, -20},
         true,
         0.016f},
        {"fader up", [&](DragControls& f) { return f.fader(p); }, 115, 156, {0, -20}, false, 0.2f},
        {"fader fine", [&](DragControls& f) { return f.fader(p); }, 115, 156, {0, -20}, true, 0.04f},
        {"pan right", [&](DragControls& f) { return f.pan(p, false); }, 226, 110, {13, 0}, false, 0.125f},
        {"pan fine", [&](DragControls& f) { return f.pan(p, false); }, 226, 110, {-13, 0}, true, -0.025f},
    };
    float start = 0.3f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case from another value, so each drag records a step of its own.
        start += 0.01f;
        set("qk4", start);
        const std::size_t steps = undo_steps();
        const float v0 = p.param->unmodulated_normalized();
        // Moved, held still for a frame, moved again.
        const auto got = sets(drag(c.x, c.y, {c.move, {0, 0}, c.move}, c.body(*this), c.shift));
        ASSERT_EQ(got.size(), 3u);
        EXPECT_NEAR(got[0], v0 + c.per_move, EPS);
        EXPECT_NEAR(got[1], got[0], EPS);  // a still frame sets the same value again
        EXPECT_NEAR(got[2], v0 + 2 * c.per_move, EPS);
        EXPECT_EQ(undo_steps(), steps + 1);
        ++state_->frame_count;  // the next case's step is in a later frame
    }
}

TEST_F(DragControls, PastAnEndItStopsAndReversingMovesAtOnce) {
    const ParamRef p = param("qk4");
    set("qk4", 0.9f);
    const auto got = sets(drag(BOX_X, BOX_Y, {{0, -50}, {0, -50}, {0, 10}}, drag_value(p)));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_FLOAT_EQ(got[0], 1.0f);
    EXPECT_FLOAT_EQ(got[1], 1.0f);
    EXPECT_NEAR(got[2], 0.96f, EPS);

    set("qk4", 0.05f);
    const auto low = sets(drag(115, 156, {{0, 30}, {0, -10}}, fader(p)));
    ASSERT_EQ(low.size(), 2u);
    EXPECT_FLOAT_EQ(low[0], 0.0f);
    EXPECT_NEAR(low[1], 0.1f, EPS);
}

TEST_F(DragControls, AnIntegerDragValueMovesInWholeSteps) {
    const ParamRef p = param("omode");  // six values: a step is 0.2
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "shift" : "plain");
        set("omode", 0.0f);
        // 110 points (550 with Shift, five times as far) accumulate 0.44: two steps, never a
        // fraction on the way.
        std::vector<ImVec2> moves(11, ImVec2(0, shift ? -50.0f : -10.0f));
        std::vector<float> plains;
        const Body body = [&] {
            int_vertical_drag_value(ui_, *setter_, *state_, p, 60, ACCENT);
            plains.push_back(p.param->unmodulated_plain());
        };
        drag(BOX_X, BOX_Y, moves, body, shift);
        for (const float v : plains) EXPECT_EQ(v, std::round(v));
        EXPECT_EQ(p.param->unmodulated_plain(), 2.0f);
    }
}

TEST_F(DragControls, WheelAboveATenthIsOneGestureWithoutUndoStep) {
    struct Case {
        const char* name;
        bool pan_bar;
        float notches;
        float want;  // change of the value; NaN: no gesture
    };
    const std::vector<Case> cases{
        {"one notch", false, 1.0f, 40 * 0.0015f},
        {"down", false, -0.5f, -20 * 0.0015f},
        {"a tenth of a point", false, 0.1f / 40, NAN},
        {"less", false, 0.002f, NAN},
        {"pan bar", true, 1.0f, NAN},
    };
    const ParamRef p = param("qk4");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("qk4", 0.5f);
        const Body body = c.pan_bar ? pan(p, true) : drag_value(p);
        const float x = c.pan_bar ? 226 : BOX_X, y = c.pan_bar ? 110 : BOX_Y;
        frame({.x = x, .y = y}, body);
        host_->gestures.clear();
        frame({.x = x, .y = y, .wheel_notches = c.notches}, body);
        if (std::isnan(c.want)) {
            EXPECT_TRUE(host_->gestures.empty());
        } else {
            const auto got = sets(host_->gestures);
            ASSERT_EQ(got.size(), 1u);
            EXPECT_NEAR(got[0], 0.5f + c.want, EPS);
        }
        EXPECT_EQ(undo_steps(), 0u);
    }
    // The fader takes the wheel too.
    frame({.x = 115, .y = 156}, fader(p));
    host_->gestures.clear();
    frame({.x = 115, .y = 156, .wheel_notches = 1}, fader(p));
    EXPECT_EQ(host_->gestures.size(), 3u);
}

TEST_F(DragControls, AltOrCtrlDoubleClickFlipsTheSectionsPlaceOffBitAlone) {
    const ParamRef p = param("pneq");
    for (const bool ctrl : {false, true}) {
        SCOPED_TRACE(ctrl ? "ctrl" : "alt");
        const std::uint32_t before = place_off();
        const Body body = pan(p, true);
        const Input up{.x = 226, .y = 110, .alt = !ctrl, .ctrl = ctrl};
        Input down = up;
        down.down = true;
        for (int i = 0; i < 30; ++i) frame(up, body);  // half a second: no double click with the last case
        host_->gestures.clear();
        for (const Input& in : {up, down, up, down, up}) frame(in, body);
        EXPECT_EQ(place_off(), before ^ 2u);
        EXPECT_FALSE(state_->value_entry.text.has_value());
        EXPECT_TRUE(host_->gestures.empty());
        EXPECT_EQ(undo_steps(), 0u);
    }
    // Not switchable: the mask stays.
    const std::uint32_t before = place_off();
    for (const bool down : {false, true, false, true, false})
        frame({.x = 226, .y = 110, .down = down, .alt = true}, pan(p, false));
    EXPECT_EQ(place_off(), before);
}

TEST_F(DragControls, ASwitchedOffBarShowsOffDimmedAndStillDrags) {
    const ParamRef p = param("pneq");
    *state_->params->fields.place_off.write() = 2u;  // section 1 (EQ) off
    set("pneq", 0.7f);
    frame({.x = 226, .y = 110}, pan(p, true));  // the panel appears: hovered from the next frame
    frame({.x = 226, .y = 110}, pan(p, true));
    EXPECT_EQ(state_->hint,
              "EQ Pan: OFF = this section is not widened or panned (the section itself still works, "
              "your setting is kept). Alt + double-click to use it again.");
    EXPECT_EQ(vertices_of(ACCENT), 0);  // bar and text dimmed
    const Rgba dim = current_palette()[TEXT_DIM];
    EXPECT_GT(vertices_of(with_alpha(dim, static_cast<std::uint8_t>(std::lround(dim.a * 0.6)))), 0);

    const auto got = sets(drag(226, 110, {{13, 0}}, pan(p, true)));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0], p.param->unmodulated_normalized(), EPS);
    EXPECT_GT(got[0], 0.7f);
}

TEST_F(DragControls, HoverTextsByKind) {
    // Off centre the text is in the accent colour; within 0.003 of the centre in Text (dim).
    struct Case {
        float v;
        bool accent_text;
    };
    const ParamRef pn = param("pneq");
    for (const Case c : {Case{0.5f, false}, Case{0.5025f, false}, Case{0.51f, true}}) {
        SCOPED_TRACE(c.v);
        set("pneq", c.v);
        frame({.x = 600, .y = 600}, pan(pn, false));
        // The bar alone is 4 vertices of the accent (plus its fringe); text adds many.
        EXPECT_EQ(vertices_of(ACCENT) > 8, c.accent_text);
    }

    frame({.x = 226, .y = 110}, pan(param("wdeq"), true));
    ASSERT_TRUE(state_->hover_help.has_value());
    EXPECT_EQ(state_->hover_help->usage,
              "drag left = narrower, right = wider (middle = 100%, normal) · double-click = type · alt + "
              "double-click "
              "= ON / OFF · right-click = reset");
    frame({.x = 226, .y = 110}, pan(pn, false));
    EXPECT_EQ(state_->hover_help->usage,
              "drag left/right · shift = fine · double-click = type a value (C = center)");

    // A fader whose name has no help text explains dry/wet.
    const ParamRef f = param("qk4");
    f.param->set_name("Zq Unknown Level");
    frame({.x = 115, .y = 156}, fader(f));
    ASSERT_TRUE(state_->hover_help.has_value());
    EXPECT_EQ(state_->hover_help->help, FADER_DEFAULT_HELP);
    EXPECT_EQ(state_->hover_help->usage, "usage");
    EXPECT_EQ(state_->hint.find("Zq Unknown Level ("), 0u);

    // A drag value without help writes only the hint, with its own gestures.
    state_->hover_help.reset();
    frame({.x = BOX_X, .y = BOX_Y}, drag_value(f));
    EXPECT_FALSE(state_->hover_help.has_value());
    EXPECT_TRUE(state_->hint.starts_with("Zq Unknown Level: "));
    EXPECT_TRUE(state_->hint.ends_with(
        " · drag up/down · shift = fine · double-click = type a value · right-click = menu (reset)"));
}

TEST_F(DragControls, ADoubleClickOpensTheValueEntryOfThatControl) {
    struct Case {
        const char* name;
        std::function<Body(DragControls&)> body;
        float x, y;
    };
    const ParamRef p = param("pneq");
    const std::vector<Case> cases{
        {"value", [&](DragControls& f) { return f.drag_value(p); }, BOX_X, BOX_Y},
        {"fader", [&](DragControls& f) { return f.fader(p); }, 115, 156},
        {"pan", [&](DragControls& f) { return f.pan(p, true); }, 226, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state_->value_entry = {};
        const Body body = c.body(*this);
        for (int i = 0; i < 20; ++i) frame({.x = c.x, .y = c.y}, body);
        for (const bool down : {true, false, true, false}) frame({.x = c.x, .y = c.y, .down = down}, body);
        EXPECT_TRUE(state_->value_entry.text.has_value());
        EXPECT_NE(state_->value_entry.owner, 0u);
    }
}

TEST_F(DragControls, SameNamedFadersInOneAreaShareAnId) {
    const ParamRef p = param("qk4");
    set("qk4", 0.3f);
    // Pressed on the first, dragged: the second one of the same parameter is the same control.
    const Body two = [&] {
        vertical_fader(ui_, *setter_, *state_, p, FADER, ACCENT, "");
        vertical_fader(ui_, *setter_, *state_, p, ControlRect{400, 100, 430, 212}, ACCENT, "");
    };
    const auto got = drag(115, 156, {{0, -20}}, two);
    // One begin and one end, though both faders ran the drag.
    int begins = 0;
    for (const Gesture& g : got) begins += g.kind == Gesture::Begin;
    EXPECT_EQ(begins, 1);
}

}  // namespace
}  // namespace keld::test_editor
