// The step-sequencer editor's edits without a window: patterns, RANDOMIZE, the shifts, drawn
// levels, the glide line, and short level lists.
#include "keld/modulation/step_edit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "keld/records/mod_sources.h"

namespace keld {
namespace {

SeqDef seq_of(std::vector<float> vals, std::uint8_t steps) {
    SeqDef seq;
    seq.vals = std::move(vals);
    seq.steps = steps;
    return seq;
}

std::vector<float> padded(std::vector<float> head, float rest = 0.0f) {
    head.resize(32, rest);
    return head;
}

TEST(StepEdit, ShiftsRotateOnlyThePlayedSteps) {
    struct Case {
        const char* name;
        bool left;
        std::vector<float> want;
    };
    const std::array cases{
        Case{"Shift >", false, padded({0.5f, 1, 0, 0}, 0.25f)},
        Case{"Shift <", true, padded({0, 0, 0.5f, 1}, 0.25f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeqDef seq = seq_of(padded({1, 0, 0, 0.5f}, 0.25f), 4);
        shift_steps(seq, c.left);
        EXPECT_EQ(seq.vals, c.want);
    }
    SeqDef none = seq_of(padded({1, 0.5f}), 0);  // 0 steps counts as 1: nothing to rotate
    shift_steps(none, false);
    EXPECT_EQ(none.vals, padded({1, 0.5f}));
    SeqDef short_list = seq_of({0.1f, 0.2f, 0.3f}, 32);  // rotates what there is, writes nothing more
    shift_steps(short_list, false);
    EXPECT_EQ(short_list.vals, (std::vector<float>{0.3f, 0.1f, 0.2f}));
}

TEST(StepEdit, PatternsRewriteAllLevelsAndRandomizeOnlyThePlayedOnes) {
    const StepPattern& pattern = step_pattern_presets()[1];
    SeqDef seq = seq_of(padded({}, 0.9f), 4);
    apply_step_pattern(seq, pattern.levels);
    for (std::size_t m = 0; m < 32; ++m) EXPECT_EQ(seq.vals[m], pattern.levels[m % 16]) << m;
    EXPECT_EQ(seq.steps, 4);

    SeqDef random = seq_of(padded({}, 0.9f), 8);
    randomize_steps(random, 12345);
    for (std::size_t m = 0; m < 32; ++m) {
        SCOPED_TRACE(m);
        if (m >= 8) {
            EXPECT_EQ(random.vals[m], 0.9f);
            continue;
        }
        const float quarters = random.vals[m] * 4;
        EXPECT_EQ(quarters, std::round(quarters));
        EXPECT_LE(random.vals[m], 1.0f);
    }
    // The sequence is the documented generator's: frame 1 seeds 2654435761.
    SeqDef first = seq_of(padded({}), 2);
    randomize_steps(first, 1);
    std::uint32_t s = 2654435761u;
    std::array<float, 2> want{};
    for (float& w : want) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        w = std::min(1.0f, static_cast<float>(s % 5) * 0.25f);
    }
    EXPECT_EQ(first.vals[0], want[0]);
    EXPECT_EQ(first.vals[1], want[1]);

    SeqDef short_list = seq_of({0.5f, 0.5f}, 16);
    apply_step_pattern(short_list, pattern.levels);
    randomize_steps(short_list, 7);
    EXPECT_EQ(short_list.vals.size(), 2u);
}

TEST(StepEdit, DrawnLevelsAndSteps) {
    struct Case {
        float fraction;
        bool snap;
        float want;
    };
    const std::array cases{Case{0.60f, true, 0.5f},   Case{0.63f, true, 0.75f}, Case{0.625f, true, 0.75f},
                           Case{0.63f, false, 0.63f}, Case{1.4f, false, 1.0f},  Case{-0.2f, true, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(drawn_step_level(c.fraction, c.snap), c.want);
    }
    EXPECT_EQ(drawn_step_level(std::numeric_limits<float>::quiet_NaN(), true), std::nullopt);

    const SeqDef seq = seq_of(padded({}), 4);
    EXPECT_EQ(step_at(seq, 150, 100, 20), 2u);
    EXPECT_EQ(step_at(seq, 900, 100, 20), 3u);  // clamped to the last played step
    EXPECT_EQ(step_at(seq, 50, 100, 20), 0u);
    EXPECT_EQ(step_at(seq, std::numeric_limits<float>::quiet_NaN(), 100, 20), 0u);

    SeqDef short_list = seq_of({0.5f}, 32);
    EXPECT_EQ(seq_level(short_list, 5), 0.0f);
    set_step_level(short_list, 5, 1.0f);
    EXPECT_EQ(short_list.vals, std::vector<float>{0.5f});
}

TEST(StepEdit, TitleAndFooterShowClampedValuesAndTheRoutes) {
    struct Case {
        const char* name;
        std::uint8_t steps, div;
        std::string want;
    };
    const std::array cases{
        Case{"stored values", 16, 13, "STEP SEQ 1 \u00b7 16 steps of 1/16"},
        Case{"0 steps count as 1", 0, 13, "STEP SEQ 1 \u00b7 1 steps of 1/16"},
        Case{"steps past 32 and a division past the table", 200, 20, "STEP SEQ 1 \u00b7 32 steps of 1/32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeqDef seq = seq_of(padded({}), c.steps);
        seq.div = c.div;
        EXPECT_EQ(step_editor_title(seq, SEQ_SOURCE_IDS[0]), c.want);
    }
    const std::vector<ModRoute> routes{{"rsize", 20, 0.5f, {}}, {"g_3", 21, 0.5f, {}}, {"dbl", 21, 0.5f, {}}};
    const auto footer_says = [&](std::uint8_t source, std::string_view part) {
        return step_editor_footer(routes, source).find(part) != std::string::npos;
    };
    EXPECT_TRUE(footer_says(20, "moves 1 knob \u00b7")) << step_editor_footer(routes, 20);
    EXPECT_TRUE(footer_says(21, "moves 2 knobs"));
    EXPECT_TRUE(footer_says(39, "moves 0 knobs"));
}

TEST(StepEdit, GlideLine) {
    SeqDef seq = seq_of(padded({0, 1, 0.5f, 1}), 4);
    seq.glide = 0.5f;
    EXPECT_TRUE(draws_glide(seq));
    EXPECT_FLOAT_EQ(glide_line_level(seq, 1.0f), 0.0f);   // the start of step 2 is step 1's level
    EXPECT_FLOAT_EQ(glide_line_level(seq, 1.25f), 0.5f);  // halfway through the glide
    EXPECT_FLOAT_EQ(glide_line_level(seq, 1.75f), 1.0f);  // past the glide
    EXPECT_FLOAT_EQ(glide_line_level(seq, 0.25f), 0.5f);  // step 1 glides from the last step
    seq.glide = 1.0f;                                     // a full smoothstep over each step
    EXPECT_FLOAT_EQ(glide_line_level(seq, 2.25f), 1.0f - 0.5f * 0.15625f);
    seq.glide = 0.001f;
    EXPECT_FALSE(draws_glide(seq));
}

}  // namespace
}  // namespace keld
