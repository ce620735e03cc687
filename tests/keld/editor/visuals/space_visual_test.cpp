/*
 * Checks the numbers and texts behind the reverb and delay views, then the views as drawn. The
 * first three tests call free functions with fixed inputs and need no editor state. The SpaceView
 * tests write parameter values into the fixture's state, run a frame of the panel and count the
 * vertices in a known colour, so a changed value shows only after another call to panel(). A count
 * of zero stands for a bar or an area that was not drawn.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "keld/editor/visuals/space_visual_model.h"
#include "support/test_constants.h"
#include "visual_view_fixture.h"

namespace keld {
namespace {

using test::NaN;

TEST(ReverbTail, OnsetsShapesFreezeAndReverse) {
    struct Case {
        std::string_view what;
        std::uint64_t kind;
        float size, pre, t;
        bool frozen;
        float reverse, want;
    };
    // Some wants carry the kind's own T at size 0: Plate 0.4 s, Bloom 0.52 s, Spring 0.32 s, Dark
    // Plate 0.36 s. Gated 80s still holds 0.8 at 0.119 s and is down to about 0.44 only 11 ms
    // later.
    const std::array cases{
        Case{"Plate at the onset", 0, 0, 0, 0, false, 0, 1},
        Case{"Plate falls 60 dB in 0.4 s", 0, 0, 0, 0.4f, false, 0, std::exp(-6.9f)},
        Case{"Hall: T scaled by 1.2", 1, 1, 0, 6.0f, false, 0, std::exp(-6.9f)},
        Case{"Church before its 35 ms", 4, 0, 0.01f, 0.0449f, false, 0, 0},
        Case{"Church at its 35 ms", 4, 0, 0.01f, 0.045f, false, 0, 1},
        Case{"frozen before the onset", 10, 0.5f, 0.02f, 0.05f, true, 0, 0},
        Case{"frozen after it", 10, 0.5f, 0.02f, 0.07f, true, 0, 0.85f},
        Case{"Gated 80s holds", 8, 0, 0, 0.119f, false, 0, 0.8f},
        Case{"Gated 80s falls fast", 8, 0, 0, 0.13f, false, 0, 0.8f * std::exp(-0.6f)},
        Case{"Bloom starts at 0", 13, 0, 0, 0.01f, false, 0, 0},
        Case{"Bloom before its onset", 13, 0, 0, 0.005f, false, 0, 0},
        Case{"Bloom swelled", 13, 0, 0, 0.41f, false, 0, std::exp(-6.9f * 0.4f / 0.52f)},
        Case{"Spring flutter trough", 6, 0, 0, 0.00925f, false, 0, 0.5f * std::exp(-6.9f * 0.00925f / 0.32f)},
        Case{"Forest's first tap clamps", 5, 0, 0, 0.0066f, false, 0, 1},
        Case{"reverse at 0.6 T", 0, 0, 0, 0.24f, false, 1, 0.7f},
        Case{"half reverse at the onset", 0, 0, 0, 0, false, 0.5f, 0.5f},
        Case{"kinds above 15 are Dark Plate", 99, 0, 0, 0.36f, false, 0, std::exp(-6.9f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(reverb_tail_level(c.kind, c.size, c.pre, c.t, c.frozen, c.reverse), c.want, 1e-4f);
    }
    // A NaN size reads as size 0; otherwise it would pass through T into the level.
    EXPECT_FLOAT_EQ(reverb_tail_level(0, NaN, 0, 0.1f, false, 0), reverb_tail_level(0, 0, 0, 0.1f, false, 0));
}

// The window is 1.15 x T plus pre-delay of the layer that needs most, held to 1 to 9 s. Hall at
// size 1 has T = 6 s, so 1.15 x 6 + 0.1 = 7.0 s, and the shorter Plate beside it changes nothing.
TEST(ReverbTail, WindowCoversTheLongestLayerWithin1To9Seconds) {
    EXPECT_FLOAT_EQ(reverb_window_s({ReverbLayer{.kind = 14, .size = 0}}),
                    1.0f);  // Vocal Booth: 1.15 x 0.06 s
    EXPECT_NEAR(
        reverb_window_s({ReverbLayer{.kind = 0}, ReverbLayer{.kind = 1, .size = 1, .pre_delay = 0.1f}}), 7.0f,
        1e-4f);
    EXPECT_FLOAT_EQ(reverb_window_s({ReverbLayer{.kind = 4, .size = 1}}), 9.0f);
    EXPECT_NEAR(reverb_decay_time(14, 0), 0.06f, 1e-6f);
    const ReverbLayer plate{.kind = 0, .size = 0.5f};
    EXPECT_EQ(reverb_layer_text(plate, false), "~2.0 s");
    EXPECT_EQ(reverb_layer_text(plate, true), "frozen");
    // The first flag wins over both sources, so it is checked with the two of them set.
    EXPECT_EQ(duck_source_text(true, true, true), "off");
    EXPECT_EQ(duck_source_text(false, true, true), "vocal + beat");
    EXPECT_EQ(duck_source_text(false, true, false), "beat");
    EXPECT_EQ(duck_source_text(false, false, true), "vocal");
}

TEST(Echoes, TimeWindowAndRepeats) {
    struct Time {
        bool in_ms;
        float ms, division, tempo, want;
    };
    // Slap, division 0, is 95 ms at 60 and at 200 BPM alike. Division 14 is one beat, 60 / 120 =
    // 0.5 s, with the tempo held to 30 to 300 BPM: 20 BPM gives 60 / 30 = 2 s and 400 BPM gives 60
    // / 300 = 0.2 s.
    constexpr std::array times{
        Time{false, 0, 0, 60, 0.095f}, Time{false, 0, 0, 200, 0.095f},  Time{false, 0, 14, 120, 0.5f},
        Time{false, 0, 14, 20, 2.0f},  Time{false, 0, 14, 400, 0.2f},   Time{false, 0, 19, 30, 4.0f},
        Time{false, 0, 30, 120, 2.0f}, Time{true, 250, 14, 120, 0.25f},
    };
    for (const Time& t : times) {
        SCOPED_TRACE(fmt::format("ms {} division {} at {} BPM", t.in_ms, t.division, t.tempo));
        EXPECT_FLOAT_EQ(echo_time_s(t.in_ms, t.ms, t.division, t.tempo), t.want);
    }
    EXPECT_EQ(echo_every_text(false, "Slap", echo_time_s(false, 0, 0, 200)), "Slap \u00b7 95 ms");
    EXPECT_EQ(echo_every_text(true, "1/4", 0.25f), "ms \u00b7 250 ms");
    EXPECT_EQ(echo_every_text(false, "1/4", NaN), "1/4 \u00b7 0 ms");
    // Eight echo times, held to 1 to 6 s: 8 x 0.5 = 4 fits, 8 x 1 = 8 is cut to 6 and 8 x 0.05 =
    // 0.4 is raised to 1.
    EXPECT_FLOAT_EQ(echo_window_s(1.0f), 6.0f);
    EXPECT_FLOAT_EQ(echo_window_s(0.05f), 1.0f);
    EXPECT_FLOAT_EQ(echo_window_s(0.5f), 4.0f);

    // No feedback: the first echo only. Full feedback: full height until the window ends.
    EXPECT_EQ(echo_bars(0.5f, 4.0f, 0.0f).size(), 1u);
    const auto full = echo_bars(0.5f, 4.0f, 1.0f);
    ASSERT_EQ(full.size(), 8u);
    for (const EchoBar& b : full) EXPECT_FLOAT_EQ(b.gain, 1.0f);
    EXPECT_FLOAT_EQ(full.back().t, 4.0f);
    // Half feedback: 1 .. 1/32 drawn (not under 0.03), 4 of them above 0.1.
    const auto half = echo_bars(0.5f, 4.0f, 0.5f);
    EXPECT_EQ(half.size(), 6u);
    EXPECT_EQ(audible_echoes(half), 4u);
    // At full feedback the gain never falls, so 6 / 0.01 = 600 echoes would fit; the count stops
    // at 63. An echo time of zero would never reach the end of the window and gives no bars.
    EXPECT_EQ(echo_bars(0.01f, 6.0f, 1.0f).size(), 63u);
    EXPECT_TRUE(echo_bars(0.0f, 6.0f, 1.0f).empty());

    struct Duck {
        float db;
        std::string_view want;
    };
    // The amount gets a minus whichever sign it comes with, and a value that rounds to zero loses
    // it: 0.04 shows 0.0, 0.05 shows -0.1. NaN shows as no ducking.
    const std::array ducks{Duck{NaN, "0.0 dB"}, Duck{0.04f, "0.0 dB"}, Duck{0.05f, "-0.1 dB"},
                           Duck{3.26f, "-3.3 dB"}, Duck{-2.0f, "-2.0 dB"}};
    for (const Duck& d : ducks) EXPECT_EQ(ducking_text(d.db), d.want) << d.db;
}

class SpaceView : public test_editor::VisualViewFixture {
  protected:
    SpaceView() : VisualViewFixture(9) {}
};

TEST_F(SpaceView, DelayDrawsEchoesOnlyWhileOnAndWritesNoSelector) {
    const Rgba first_echo = with_alpha(current_palette()[ACCENT_2], 250);
    plain("dly_on", 1.0f);
    plain("dly", 30.0f);
    plain("pp", 0.0f);
    // Without feedback the first echo is the only one to draw.
    plain("dlyfb", 0.0f);
    // A leftover value of 5 proves that the panel itself writes the -1.
    take().visual_selector.store(5);
    panel();
    EXPECT_EQ(take().visual_selector.load(), -1);
    EXPECT_GT(vertices_of(first_echo), 0);
    plain("dly_on", 0.0f);
    panel();
    EXPECT_EQ(vertices_of(first_echo), 0);
}

TEST_F(SpaceView, ReverbTailsDrawWhileOnAndMixedIn) {
    // The fixture starts on tab 9, the delay, so the reverb tab has to be chosen before the first
    // panel().
    state_->selected_tab = 10;
    const Rgba area = with_alpha(current_palette()[ACCENT_3], 22);
    plain("rev_on", 1.0f);
    plain("rev", 30.0f);
    plain("rb_on", 1.0f);
    plain("rc_on", 1.0f);
    plain("freeze", 1.0f);
    push_frame({{25, 0.5f}, {26, 3.0f}});
    panel();
    EXPECT_GT(vertices_of(area), 0);
    EXPECT_GT(vertices_of(Rgba{255, 150, 90, 255}), 0);  // layer B's curve
    // rev_on is still 1 here; the low mix alone keeps the tails from being drawn.
    plain("rev", 0.5f);
    panel();
    EXPECT_EQ(vertices_of(area), 0);
    EXPECT_EQ(take().visual_selector.load(), -1);
}

}  // namespace
}  // namespace keld
