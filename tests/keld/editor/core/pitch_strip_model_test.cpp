/*
 * Checks what the pitch strip shows, from single readings to the drawn trace. A reading becomes a
 * note name, a cents text and a confidence colour; readings are kept in a bounded history, cleaned
 * of octave jumps and spikes, fitted with a vertical window and cut into pieces that can be drawn
 * as lines. NaN stands for a missing value along that path, so the cases check that it breaks a
 * line or selects a fallback and does not reach a coordinate.
 */
#include "keld/editor/core/pitch_strip_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "keld/editor/core/pitch_strip_range.h"

namespace keld {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

TEST(PitchReadout, NoteCentsAndConfidence) {
    struct Case {
        bool voiced;
        float input, tuned;
        std::string_view note, cents;
    };
    // The note comes from the tuned pitch, rounded to the nearest semitone, and the cents are
    // input minus tuned times 100, held to +-50. So 61.2 against 61 reads +20, and 59 against 60
    // is -100 and reads -50.
    constexpr std::array cases{
        Case{true, 60.0f, 60.0f, "C4", "input +0 cents"},
        Case{true, 61.2f, 61.0f, "C#4", "input +20 cents"},
        Case{true, 59.0f, 60.0f, "C4", "input -50 cents"},
        Case{true, 62.0f, 60.0f, "C4", "input +50 cents"},
        Case{true, 59.996f, 60.0f, "C4", "input +0 cents"},  // never "-0"
        Case{true, 0.0f, 11.0f, "--", "input -50 cents"},    // no input pitch: no note, still cents
        Case{true, 24.0f, 23.6f, "C1", "input +40 cents"},
        Case{true, 10.0f, 11.0f, "B-1", "input -50 cents"},
        Case{false, 60.0f, 60.0f, "--", "waiting for voice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input << " -> " << c.tuned);
        EXPECT_EQ(note_readout(c.voiced, c.input, c.tuned), c.note);
        EXPECT_EQ(cents_readout(c.voiced, cents_off(c.voiced, c.input, c.tuned)), c.cents);
    }
    // Without a voice the offset is 0, even though the two pitches are a whole semitone apart.
    EXPECT_EQ(cents_off(false, 61.0f, 60.0f), 0.0f);

    const Theme theme = builtin_themes()[0];
    const Rgba red{220, 70, 70, 255};
    // The bounds belong to the lower band: exactly 0.7 is already the middle colour and exactly
    // 0.4 is red. NaN also ends up red, while values above 1 count as full confidence.
    EXPECT_EQ(confidence_color(theme, 0.71f), theme[ACCENT_1]);
    EXPECT_EQ(confidence_color(theme, 0.7f), theme[HIGHLIGHT]);
    EXPECT_EQ(confidence_color(theme, 0.4f), red);
    EXPECT_EQ(confidence_color(theme, 3.0f), theme[ACCENT_1]);
    EXPECT_EQ(confidence_color(theme, NaN), red);
}

TEST(PitchHistory, KeepsTheNewest300) {
    std::deque<PitchSample> history;
    for (int i = 0; i < 310; ++i) push_pitch_sample(history, {static_cast<float>(i), 0.0f, true});
    ASSERT_EQ(history.size(), PITCH_HISTORY_LENGTH);
    // Ten more than fit were pushed, so samples 0 to 9 have left from the front.
    EXPECT_EQ(history.front().input, 10.0f);
    EXPECT_EQ(history.back().input, 309.0f);
}

TEST(PitchTrace, DrawsOnlyValidValuesAndSplitsAtBreaksAndJumps) {
    const TraceBox box{0, 0, 300, 100};
    // Ten values of a 10-sample history in the strip: x = i + 290; centre 60, half 10.
    const std::array<float, 10> values{60, 61, NaN, 62, 63, 69, 70, INF, 150, 60};
    const auto pieces = pitch_trace_pieces(values, strip_trace_layout(box, values.size()), 60, 10);
    // 60, 61 | NaN | 62, 63 | jump of 6 | 69, 70 | inf, 150 | 60 alone: dropped.
    ASSERT_EQ(pieces.size(), 3u);
    // The strip keeps 5 pixels free at top and bottom, so 10 semitones take 45 pixels and one
    // takes 4.5.
    EXPECT_EQ(pieces[0], (std::vector<TracePoint>{{290, 50}, {291, 50 - 4.5f}}));
    EXPECT_EQ(pieces[1].front().x, 293);
    EXPECT_EQ(pieces[2].size(), 2u);
    // The x comes from the value's index, not from its place in the piece: 69 is value 5, so it is
    // drawn at 295 and gaps keep their width.
    EXPECT_EQ(pieces[2].front().x, 295);
    for (const auto& piece : pieces)
        for (const TracePoint& p : piece) EXPECT_TRUE(std::isfinite(p.y) && p.y >= 5 && p.y <= 95);

    // Exactly 5 apart stays one piece, 5.01 breaks; beyond half + 0.5 from the centre breaks; a
    // value past the window's edge is pinned to the box. In a view, value i sits at left + i and the
    // window fills the box: 50 .. 70 over 100 .. 0.
    const std::array<float, 6> edge{60, 65, 69, 70.4f, 70.6f, 55};
    const auto joined = pitch_trace_pieces(edge, plot_trace_layout({10, 0, 310, 100}), 60, 10);
    ASSERT_EQ(joined.size(), 1u);
    // Here a semitone is 5 pixels, as no margin is kept: 69 is 9 above the centre and lands at 5,
    // while 70.4 would land at -2 and is pinned to 0. The two last values break off and leave no
    // piece.
    EXPECT_EQ(joined[0], (std::vector<TracePoint>{{10, 50}, {11, 25}, {12, 5}, {13, 0}}));
    const std::array<float, 2> apart{60, 65.01f};
    // The break leaves two single points, and a piece needs at least two to be a line.
    EXPECT_TRUE(pitch_trace_pieces(apart, plot_trace_layout(box), 60, 10).empty());
    // A window without height gives no pieces at all.
    EXPECT_TRUE(pitch_trace_pieces(edge, plot_trace_layout(box), 60, 0).empty());
}

TEST(PitchTrace, NoteTextNamesTheNearestNoteAndTheCentsOffIt) {
    struct Case {
        float v;
        const char* want;
    };
    // A pitch halfway between two notes goes to the upper one, so 60.5 is C#4 at -50. Zero,
    // negative and NaN values have no note and show a dash.
    for (const Case& c :
         {Case{60, "C4 +0c"}, Case{69.12f, "A4 +12c"}, Case{48.95f, "C#3 -5c"}, Case{67, "G4 +0c"},
          Case{60.5f, "C#4 -50c"}, Case{0, "\u2014"}, Case{-3, "\u2014"}, Case{NaN, "\u2014"}}) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(pitch_note_text(c.v), c.want);
    }
}

TEST(AssistChips, ShownWholeOrNotAtAll) {
    // Six characters at 6.6 each plus 18 make 57.6.
    EXPECT_FLOAT_EQ(chip_width("darker"), 6.6f * 6 + 18);
    const float first = chip_width(ASSIST_CHIPS[0]);
    const float two = first + CHIP_GAP + chip_width(ASSIST_CHIPS[1]);
    struct Case {
        float width;
        std::size_t shown;
    };
    constexpr float all = 2000.0f;
    // A chip that fits exactly is shown. The two-chip case gets 0.01 of slack, because the sum of
    // widths and gap may round differently in float arithmetic.
    for (const Case c :
         {Case{first - 0.1f, 0}, Case{first, 1}, Case{two - 0.1f, 1}, Case{two + 0.01f, 2}, Case{all, 7}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(chips_that_fit(100.0f, 100.0f + c.width), c.shown);
    }
}

TEST(PitchTrack, OctaveJumpsAndSpikesAreCleaned) {
    struct Case {
        std::string_view name;
        std::vector<float> in;
        std::vector<float> want;  // NaN where blanked
    };
    // Both ends are set back to 60, which leaves a run of 25 values an octave up.
    std::vector<float> long_run(27, 72.0f);
    long_run.front() = long_run.back() = 60.0f;
    // A run is moved by 12 only if it is short and the values on both sides agree: 72, 72 between
    // 60s becomes 60, 60. A lone value 5 semitones off is blanked, one 3 off is kept. At the start
    // there is no left neighbour to judge by, and 60 against 63 is no agreement, so both runs
    // stay.
    const std::array cases{
        Case{"octave run moved", {60, 60, 72, 72, 60, 60}, {60, 60, 60, 60, 60, 60}},
        Case{"spike blanked", {60, 60, 65, 60, 60}, {60, 60, NaN, 60, 60}},
        Case{"small step kept", {60, 60, 63, 60, 60}, {60, 60, 63, 60, 60}},
        Case{"run at the start", {72, 72, 60, 60, 60}, {72, 72, 60, 60, 60}},
        Case{"neighbours disagree", {60, 60, 72, 63, 63}, {60, 60, 72, 63, 63}},
        Case{"25 up stay", long_run, long_run},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> out = fix_octave_jumps(c.in);
        ASSERT_EQ(out.size(), c.want.size());
        // NaN is unequal to itself, so blanked places need their own test.
        for (std::size_t i = 0; i < out.size(); ++i)
            if (std::isnan(c.want[i]))
                EXPECT_TRUE(std::isnan(out[i])) << i;
            else
                EXPECT_FLOAT_EQ(out[i], c.want[i]) << i;
    }
}

TEST(PitchTrack, ViewGrowsAtOnceAndShrinksAfterTwoSeconds) {
    PitchRangeState st;
    EXPECT_EQ(pitch_view_range(st, {}, 0.016f, 6, 18, 2).half, 7.0f);  // nothing sung: 61 +- 7
    EXPECT_EQ(st.centre, 61.0f);

    PitchRangeState range;
    const std::array<float, 2> narrow{60, 62};
    const PitchWindow first = pitch_view_range(range, narrow, 0.016f, 3, 14, 1.5f);
    EXPECT_EQ(first.centre, 61.0f);
    // The notes reach 1 semitone either side of 61; with the margin of 1.5 that is 2.5, rounded up
    // to 3. The first window is taken at once, without easing.
    EXPECT_EQ(first.half, 3.0f);
    const std::array<float, 2> wide{55, 67};
    (void)pitch_view_range(range, wide, 0.016f, 3, 14, 1.5f);
    EXPECT_EQ(range.target_half, 8.0f);  // ceil(6 + 1.5), at once
    EXPECT_GT(range.half, 3.0f);
    EXPECT_LT(range.half, 8.0f);  // eased
    for (int i = 0; i < 120; ++i) (void)pitch_view_range(range, narrow, 0.016f, 3, 14, 1.5f);
    EXPECT_EQ(range.target_half, 8.0f);  // 1.9 s of narrow singing: still wide
    // Ten more calls bring the narrow time to 130 * 0.016 = 2.08 s, past the two seconds, and the
    // target drops.
    for (int i = 0; i < 10; ++i) (void)pitch_view_range(range, narrow, 0.016f, 3, 14, 1.5f);
    EXPECT_EQ(range.target_half, 3.0f);
}

}  // namespace
}  // namespace keld
