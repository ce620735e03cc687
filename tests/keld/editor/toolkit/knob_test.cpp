/*
 * Draws single knobs in simulated frames and checks size, drawing, hints, parameter values, host
 * gestures and undo steps. A test passes a body that draws the knob to helpers that move the
 * pointer, press keys or type, each running one or more frames. The knob then acts on the state
 * and setter from the fixture, and the test reads the results there. Pointer positions are fixed
 * pixels for a scale-1 knob, so a change of layout breaks them. Time-synced knobs rely on a tempo
 * of 120, where a quarter note lasts 500 ms.
 */
#include "keld/editor/toolkit/knob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <imgui_internal.h>

#include "control_test_values.h"
#include "controls_fixture.h"
#include "keld/editor/core/text_fit.h"
#include "keld/editor/toolkit/time_sync.h"
#include "keld/editor/toolkit/value_entry.h"
#include "keld/plugin/editor_setup.h"
#include "keld/plugin/shared_state.h"

namespace keld::test_editor {
namespace {

using controls::ACCENT;
using controls::AWAY;
using controls::EPS;
using controls::FACE_X;
using controls::FACE_Y;
// A scale-1 knob at the panel's first layout position (8, 8): number line, switch.
constexpr float NUMBER_X = 49.0f, NUMBER_Y = 102.0f;
constexpr float SWITCH_X = 80.0f, SWITCH_Y = 12.0f;

class Knob : public ControlsFixture, public ::testing::Test {
  public:
    using Body = std::function<void()>;

    Knob() {
        ImGuiIO& io = ImGui::GetIO();
        // Maps every key to itself, so that key() can set KeysDown with the ImGuiKey value as the
        // index.
        for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
        publish_time_sync(*state_->instance_params, *state_->shared);
        state_->shared->tempo_sync.display_tempo.store(120.0f);
    }

    Body knob_of(const ParamRef& p, float scale = 1.0f, std::string caption = "Cap") {
        // The parameter, scale and caption are captured by value, since the body runs in later
        // frames, after the arguments are gone.
        return [this, p, scale, caption] { knob(ui_, *setter_, *state_, p, caption, ACCENT, scale); };
    }
    // Hover, press, one frame per movement, release; the gestures sent from the press on.
    std::vector<Gesture> drag(const std::vector<ImVec2>& moves, const Body& body, bool shift = false) {
        float x = FACE_X, y = FACE_Y;
        settle(body);
        frame({.x = x, .y = y}, body);
        // Cleared after the hover frame, so that the result starts with the press.
        host_->gestures.clear();
        frame({.x = x, .y = y, .down = true, .shift = shift}, body);
        // Each move is relative to the last position, and the button stays down throughout.
        for (const ImVec2 m : moves) {
            x += m.x;
            y += m.y;
            frame({.x = x, .y = y, .down = true, .shift = shift}, body);
        }
        frame({.x = x, .y = y, .shift = shift}, body);
        return host_->gestures;
    }
    // Half a second away from the knob: no double click with an earlier press.
    void settle(const Body& body) {
        for (int i = 0; i < 30; ++i) frame({.x = AWAY, .y = AWAY}, body);
    }
    // Hovered: the panel takes the pointer from its second frame on.
    void hover(float x, float y, const Body& body) {
        frame({.x = x, .y = y}, body);
        frame({.x = x, .y = y}, body);
    }
    void double_click(float x, float y, const Body& body) {
        settle(body);
        // Five frames, up, down, up, down, up: two full clicks at one spot, with the first frame
        // giving the panel time to take the pointer.
        for (const bool down : {false, true, false, true, false}) frame({.x = x, .y = y, .down = down}, body);
        ++state_->frame_count;
    }
    void key(ImGuiKey k, const Body& body) {
        // Held for one frame and let go in the next, so a later call with the same key is a new
        // press.
        ImGui::GetIO().KeysDown[k] = true;
        frame({.x = AWAY, .y = AWAY}, body);
        ImGui::GetIO().KeysDown[k] = false;
        frame({.x = AWAY, .y = AWAY}, body);
    }
    void type(const char* text, const Body& body) {
        ImGui::GetIO().AddInputCharactersUTF8(text);
        frame({.x = AWAY, .y = AWAY}, body);
    }
    float plain(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    void set_plain(std::string_view id, float ms) {
        set(id, static_cast<float>(param(id).param->plain_to_normalized(ms)));
    }
    std::int32_t division(std::string_view id) const {
        // The index is used without a check, so the id must belong to a parameter that can follow
        // the tempo. A division of -1 means plain milliseconds.
        return time_sync_division(*state_, *time_sync_index(*state_, param(id)));
    }
    void sync(std::string_view id, std::int32_t d) {
        set_time_sync(*state_, *time_sync_index(*state_, param(id)), d);
    }
    std::vector<float> sets() const {
        std::vector<float> out;
        for (const Gesture& g : host_->gestures)
            if (g.kind == Gesture::Set) out.push_back(g.value);
        return out;
    }
    // The positions (0..1 along the track) the vertices of `color` lie at, around the face centre.
    std::pair<float, float> arc_span(Rgba color) const {
        // Both start outside the range, so without a matching vertex lo stays above hi.
        float lo = 2.0f, hi = -1.0f;
        const ImDrawList& dl = *ImGui::GetDrawData()->CmdLists[0];
        for (const ImDrawVert& v : dl.VtxBuffer) {
            if (v.col != im_color(color)) continue;
            // Measures from the start of the track, at 0.75 pi. Straight up is -0.5 pi, which
            // gives -1.25 pi, then 0.75 pi after the wrap, and so position 0.5 on a track 1.5 pi
            // long.
            float a = std::atan2(v.pos.y - FACE_Y, v.pos.x - FACE_X) - 0.75f * std::numbers::pi_v<float>;
            while (a < 0) a += 2 * std::numbers::pi_v<float>;
            float p = a / (1.5f * std::numbers::pi_v<float>);
            // A full turn is 4/3 of the track, so the gap runs from 1 to 4/3. Past its middle,
            // 7/6, a vertex belongs to the start: 1.32 becomes about -0.01.
            if (p > 7.0f / 6.0f) p -= 4.0f / 3.0f;  // just before the start
            lo = std::min(lo, p);
            hi = std::max(hi, p);
        }
        return {lo, hi};
    }
};

TEST_F(Knob, SizeAndArcSegments) {
    // The height follows the scale, but the width does not shrink as far: at 0.5 it is 65.6, which
    // is 0.8 of 82, not 41.
    for (const auto& [scale, w, h] : {std::tuple{0.5f, 65.6f, 52.0f}, std::tuple{1.0f, 82.0f, 104.0f},
                                      std::tuple{1.55f, 127.1f, 161.2f}}) {
        SCOPED_TRACE(scale);
        ImVec2 size;
        frame({.x = AWAY, .y = AWAY}, [&] {
            knob(ui_, *setter_, *state_, param("mac1"), "Macro", ACCENT, scale);
            // Has to follow the knob at once, since it reports the last item drawn.
            size = ImGui::GetItemRectSize();
        });
        EXPECT_NEAR(size.x, w, 1e-4f);
        EXPECT_NEAR(size.y, h, 1e-4f);
    }
    const float a0 = 0.75f * std::numbers::pi_v<float>, a1 = 2.25f * std::numbers::pi_v<float>;
    EXPECT_EQ(knob_arc_segments(a0, a1, 33.0f), 51u);
    // An arc of a third of a pixel still gets two segments.
    EXPECT_EQ(knob_arc_segments(a0, a0 + 0.01f, 33.0f), 2u);
    std::vector<ImVec2> points{{1, 1}};
    knob_arc_points(a0, a1, 51, 10, 20, 33, points);
    // 51 segments need 52 points, added behind the one that was there.
    ASSERT_EQ(points.size(), 53u);  // appended
    EXPECT_NEAR(points[1].x, 10 + 33 * std::cos(a0), 1e-4f);
    EXPECT_NEAR(points.back().y, 20 + 33 * std::sin(a1), 1e-4f);
}

TEST_F(Knob, SmallKnobsKeepTheirTextSizeWhenTheTextIsEnlarged) {
    // The ink height of the caption and the number as fitted at text size 1.2: a knob under scale
    // 0.78125 draws them 1 / 1.2 as large first, so they come out at their size at 1.0.
    const auto heights = [&](float scale) {
        std::vector<float> h;
        frame({.x = AWAY, .y = AWAY}, [&] {
            // Starts the registry again at the larger text size, so the placements read below are
            // this knob's own.
            fit_registry_begin_frame(fit_registry(), 1.2f);
            knob(ui_, *setter_, *state_, param("mac1"), "Cap", ACCENT, scale);
            for (const FitPlacement& p : fit_registry().placements) h.push_back(p.rect.max_y - p.rect.min_y);
        });
        // Sets the size back to 1.0, so the larger one does not stay in the registry for later
        // frames.
        fit_registry_begin_frame(fit_registry(), 1.0f);
        return h;
    };
    // Caption and number: 9 and 9.5 points at scale 0.5, then 11 x 1.2 and 12 x 1.2 at scale 1
    // (ink boxes are a fixed share of the font's height).
    const std::vector<float> small = heights(0.5f);
    const std::vector<float> large = heights(1.0f);
    ASSERT_EQ(small.size(), 2u);
    ASSERT_EQ(large.size(), 2u);
    EXPECT_NEAR(small[0] / large[0], 9.0f / (11.0f * 1.2f), 1e-4f);
    EXPECT_NEAR(small[1] / large[1], 9.5f / (12.0f * 1.2f), 1e-4f);
}

TEST_F(Knob, ADragIsOneStepAndOneGestureAtItsRate) {
    struct Case {
        const char* name;
        std::vector<ImVec2> moves;
        bool shift;
        float from, to;
    };
    // A pixel up or to the right is worth 0.005, with shift 0.0008. So 100 pixels up take 0.2 to
    // 0.7, and with shift 0.21 to 0.29. The diagonal adds both directions, 200 pixels, and stops
    // at 1; the last case stops at 0.
    const std::vector<Case> cases{
        {"up", {{0, -50}, {0, 0}, {0, -50}}, false, 0.2f, 0.7f},
        {"fine", {{0, -50}, {0, -50}}, true, 0.21f, 0.29f},
        {"right and up", {{50, -50}, {50, -50}}, false, 0.22f, 1.0f},
        {"down past the end", {{0, 100}}, false, 0.23f, 0.0f},
    };
    const ParamRef p = param("mac1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("mac1", c.from);
        // Taken anew for each case, as the undo history carries over from one to the next.
        const std::size_t steps = undo_steps();
        const auto g = drag(c.moves, knob_of(p), c.shift);
        ASSERT_EQ(g.size(), c.moves.size() + 2);  // begin, a set on every dragged frame, end
        EXPECT_EQ(g.front().kind, Gesture::Begin);
        EXPECT_EQ(g.back().kind, Gesture::End);
        EXPECT_NEAR(sets().back(), c.to, EPS);
        EXPECT_NEAR(p.param->unmodulated_normalized(), c.to, EPS);
        EXPECT_EQ(undo_steps(), steps + 1);
        ++state_->frame_count;
    }
}

TEST_F(Knob, AnIntegerKnobMovesInWholeSteps) {
    const ParamRef p = param("omode");  // a step is 0.2
    set("omode", 0.0f);
    std::vector<float> plains;
    const Body body = [&] {
        int_knob(ui_, *setter_, *state_, p, "Mode", ACCENT, 1.0f);
        plains.push_back(p.param->unmodulated_plain());
    };
    // Each move is worth 0.05, a quarter of a step. The value would never leave 0 if each move
    // started from the rounded one; 0.45 is 2.25 steps and rounds to 2.
    drag(std::vector<ImVec2>(9, ImVec2(0, -10)), body);  // 0.45 accumulated
    for (const float v : plains) EXPECT_EQ(v, std::round(v));
    EXPECT_EQ(p.param->unmodulated_plain(), 2.0f);
}

TEST_F(Knob, WheelAboveATenthIsOneGestureWithoutStep) {
    const ParamRef p = param("mac1");
    // A point is worth 0.0015, so 10 points move the value by 0.015. Exactly 0.1 still counts as
    // no movement.
    for (const auto& [points, change] : {std::pair{10.0f, 0.015f}, std::pair{-10.0f, -0.015f},
                                         std::pair{0.1f, 0.0f}, std::pair{0.05f, 0.0f}}) {
        SCOPED_TRACE(points);
        set("mac1", 0.5f);
        frame({.x = FACE_X, .y = FACE_Y}, knob_of(p));
        host_->gestures.clear();
        frame({.x = FACE_X, .y = FACE_Y, .wheel_notches = points / 40.0f}, knob_of(p));
        if (change == 0.0f) {
            EXPECT_TRUE(host_->gestures.empty());
        } else {
            ASSERT_EQ(host_->gestures.size(), 3u);
            EXPECT_NEAR(sets().at(0), 0.5f + change, EPS);
        }
        // The wheel tells the host but leaves the undo history alone.
        EXPECT_EQ(undo_steps(), 0u);
    }
}

TEST_F(Knob, DoubleClickOnTheNumberTypesOnTheFaceResets) {
    const ParamRef p = param("mac1");
    set("mac1", 0.6f);
    double_click(NUMBER_X, NUMBER_Y, knob_of(p));
    EXPECT_TRUE(state_->value_entry.text.has_value());
    // The entry opens with the shown number, without its unit.
    EXPECT_EQ(*state_->value_entry.text, "60");
    EXPECT_NEAR(p.param->unmodulated_normalized(), 0.6f, EPS);
    EXPECT_EQ(state_->hint, VALUE_ENTRY_HINT);
    EXPECT_EQ(VALUE_ENTRY_HINT.size(), 104u);

    // Closes the entry by hand, so that the next double click meets a plain knob.
    state_->value_entry = {};
    host_->gestures.clear();
    double_click(FACE_X, FACE_Y, knob_of(p));
    EXPECT_EQ(undo_steps(), 1u);
    EXPECT_EQ(p.param->unmodulated_normalized(), p.param->default_normalized());
    // The two presses send no value themselves; the reset is the one set.
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_FALSE(state_->value_entry.text.has_value());
}

TEST_F(Knob, TypedValuesApplyOnEnterAndNothingOnEscapeOrFocusLost) {
    const ParamRef p = param("mac1");
    const Body body = knob_of(p);
    // Enter: one step, one gesture.
    set("mac1", 0.6f);
    double_click(NUMBER_X, NUMBER_Y, body);
    // Gives the open entry a frame of its own before the text arrives. What is typed then replaces
    // the "60" instead of following it.
    frame({.x = AWAY, .y = AWAY}, body);
    type("25", body);
    host_->gestures.clear();
    key(ImGuiKey_Enter, body);
    EXPECT_NEAR(p.param->unmodulated_normalized(), 0.25f, EPS);
    EXPECT_EQ(host_->gestures.size(), 3u);
    EXPECT_EQ(undo_steps(), 1u);
    EXPECT_FALSE(state_->value_entry.text.has_value());

    // Escape, and a click elsewhere after the first frame: nothing changes, no step.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "escape" : "click elsewhere");
        double_click(NUMBER_X, NUMBER_Y, body);
        frame({.x = AWAY, .y = AWAY}, body);
        type("70", body);
        host_->gestures.clear();
        // Counted after the entry has opened, so only a step made by closing it would show.
        const std::size_t steps = undo_steps();
        if (escape) {
            key(ImGuiKey_Escape, body);
        } else {
            frame({.x = 400, .y = 400, .down = true}, body);
            frame({.x = 400, .y = 400}, body);
        }
        EXPECT_FALSE(state_->value_entry.text.has_value());
        EXPECT_TRUE(host_->gestures.empty());
        EXPECT_EQ(undo_steps(), steps);
        EXPECT_NEAR(p.param->unmodulated_normalized(), 0.25f, EPS);
    }
}

TEST_F(Knob, TheValueArcRunsFromZeroOrFromTheCentre) {
    struct Case {
        const char* id;
        float v;
        float lo, hi;  // -1: no arc
    };
    // The first parameter has its zero in the middle, so its arc runs from 0.5 to the value on
    // either side; the other starts at 0. A value at the origin, or as near as 0.001, draws none.
    const std::vector<Case> cases{
        {"pneq", 0.3f, 0.3f, 0.5f}, {"pneq", 0.8f, 0.5f, 0.8f}, {"pneq", 0.5f, -1, -1},
        {"mac1", 0.3f, 0.0f, 0.3f}, {"mac1", 0.001f, -1, -1},
    };
    // The halo's colour picks the value arc out from the knob's other vertices.
    const Rgba halo = with_alpha(ACCENT, 45);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.v));
        set(c.id, c.v);
        frame({.x = AWAY, .y = AWAY}, knob_of(param(c.id)));
        if (c.lo < 0) {
            EXPECT_EQ(vertices_of(halo), 0);
            continue;
        }
        const auto [lo, hi] = arc_span(halo);
        EXPECT_NEAR(lo, c.lo, 0.01f);
        EXPECT_NEAR(hi, c.hi, 0.01f);
    }
}

TEST_F(Knob, HoverTextsWithAndWithoutHelp) {
    const ParamRef p = param("mac1");
    set("mac1", 0.25f);
    hover(FACE_X, FACE_Y, knob_of(p));
    ASSERT_TRUE(state_->hover_help.has_value());
    EXPECT_EQ(state_->hover_help->title, "Cap");
    EXPECT_EQ(state_->hover_help->value, "25%");
    EXPECT_EQ(state_->hint, fmt::format("Cap (25%): {}", state_->hover_help->help));

    // A name without help, and below an empty caption: the hint then falls back to the parameter's
    // name and the text given by the caller.
    p.param->set_name("Zq Unknown");
    state_->hover_help.reset();
    hover(FACE_X, FACE_Y, [&] { knob(ui_, *setter_, *state_, p, "", ACCENT, 1.0f, "given"); });
    EXPECT_FALSE(state_->hover_help.has_value());
    EXPECT_EQ(state_->hint,
              "Zq Unknown: given   ·   drag to adjust · shift = fine · double-click knob = reset · "
              "double-click number = type · right-click = menu");
}

TEST_F(Knob, TheSwitchTurnsNoteValuesIntoTimesAndBack) {
    const Body body = knob_of(param("rel"), 1.0f, "Release");
    // At 120 BPM an eighth lasts 250 ms, so the switch has an exact match to find.
    set_plain("rel", 250.0f);
    hover(SWITCH_X, SWITCH_Y, body);
    EXPECT_EQ(state_->hint.find("Release: click to switch between milliseconds"), 0u);
    frame({.x = SWITCH_X, .y = SWITCH_Y, .down = true}, body);
    frame({.x = SWITCH_X, .y = SWITCH_Y}, body);
    EXPECT_EQ(division("rel"), 11);  // "1/8"
    EXPECT_EQ(undo_steps(), 1u);
    // Switching to a note value leaves the stored milliseconds as they were.
    EXPECT_NEAR(plain("rel"), 250.0f, 1e-3f);

    sync("rel", 14);    // "1/4"
    set("mac1", 0.5f);  // a live state unlike the newest step, so the click records one
    ++state_->frame_count;
    settle(body);
    frame({.x = SWITCH_X, .y = SWITCH_Y, .down = true}, body);
    frame({.x = SWITCH_X, .y = SWITCH_Y}, body);
    EXPECT_EQ(division("rel"), -1);
    // Switching back writes the note's length, 60000 / 120 = 500 ms, over the old 250.
    EXPECT_NEAR(plain("rel"), 500.0f, 1e-3f);
    EXPECT_EQ(undo_steps(), 2u);
}

TEST_F(Knob, ADivisionPastTheMaximumShowsItsNameInHighlight) {
    sync("rel", 20);  // "2 Bars", 4000 ms at 120 BPM
    hover(FACE_X, FACE_Y, knob_of(param("rel"), 1.0f, "Release"));
    EXPECT_EQ(
        state_->hint,
        "Release: 2 Bars = 1000 ms at 120 BPM (this knob tops out at 1000 ms) · drag to change note value · "
        "double-click knob = 1/16 · double-click number = type (1/8D, 1/4T or ms) · click SYNC for ms");
    EXPECT_GT(vertices_of(current_palette()[HIGHLIGHT]), 0);
    // A quarter, 500 ms, fits under the maximum, so the highlight goes away.
    sync("rel", 14);
    frame({.x = AWAY, .y = AWAY}, knob_of(param("rel"), 1.0f, "Release"));
    EXPECT_EQ(vertices_of(current_palette()[HIGHLIGHT]), 0);
}

TEST_F(Knob, NoteValuesFollowTheWheelWithItsRemainderAndTheDrag) {
    const Body body = knob_of(param("rel"));
    sync("rel", 10);
    hover(FACE_X, FACE_Y, body);
    // 40 points: one division, 0.2 kept; 24 more points make 0.92, 8 more cross the next.
    for (const auto& [points, want] : {std::pair{40.0f, 11}, std::pair{24.0f, 11}, std::pair{8.0f, 12}}) {
        frame({.x = FACE_X, .y = FACE_Y, .wheel_notches = points / 40.0f}, body);
        EXPECT_EQ(division("rel"), want) << points;
    }
    EXPECT_EQ(undo_steps(), 0u);
    // Divisions are not host parameters, so changing one sends no gesture.
    EXPECT_TRUE(host_->gestures.empty());

    // A drag: 8 points is not yet a division, 9 is; 50 points is three; the ends hold.
    sync("rel", 10);
    // A dragged pixel is worth 0.06: 9 make 0.54, which rounds to one division, and 8 make 0.48,
    // which rounds to none.
    drag({{0, -9}}, body);
    EXPECT_EQ(division("rel"), 11);
    EXPECT_EQ(undo_steps(), 1u);
    ++state_->frame_count;
    drag({{0, -8}}, body);
    EXPECT_EQ(division("rel"), 11);
    ++state_->frame_count;
    // The way down is worth 12 divisions but stops at 0, and the surplus is dropped; otherwise the
    // way up would first have to make up for it.
    drag({{0, 200}, {0, -25}}, body);
    EXPECT_EQ(division("rel"), 2);  // 0 after the first move, then 1.5 rounds away from zero
    EXPECT_TRUE(host_->gestures.empty());
    // A double-click on the face picks "1/16".
    double_click(FACE_X, FACE_Y, body);
    EXPECT_EQ(division("rel"), 8);
}

TEST_F(Knob, TheDivisionEntryTakesNamesAndMilliseconds) {
    struct Case {
        const char* typed;
        std::int32_t division;
        float ms;  // the parameter's time afterwards
    };
    // Spaces around the text and letter case do not matter. A note name leaves the milliseconds at
    // 100; a time, with or without its unit, turns sync off and is held to 1000. Text that is
    // neither changes nothing.
    const std::vector<Case> cases{
        {" 1/8d ", 13, 100}, {"2 BARS", 20, 100}, {"300 ms", -1, 300},
        {"300ms", -1, 300},  {"5000", -1, 1000},  {"fast", 10, 100},
    };
    const Body body = knob_of(param("rel"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        set_plain("rel", 100.0f);
        // Each case starts from the same division, shown in the entry as "1/16D".
        sync("rel", 10);
        double_click(NUMBER_X, NUMBER_Y, body);
        ASSERT_TRUE(state_->value_entry.text.has_value());
        EXPECT_EQ(*state_->value_entry.text, "1/16D");
        frame({.x = AWAY, .y = AWAY}, body);
        type(c.typed, body);
        key(ImGuiKey_Enter, body);
        EXPECT_EQ(division("rel"), c.division);
        EXPECT_NEAR(plain("rel"), c.ms, 1e-3f);
    }
}

}  // namespace
}  // namespace keld::test_editor
