/*
 * Exercises the blend of one dry and one wet stereo sample under a copy's options, and the
 * predicate that tells which options leave that blend plain. The table test makes a single call
 * per case on a new state, so it sees the blend with nothing to settle. Follow gates and
 * auto-match move gradually, so their tests go through settle, which repeats constant input on one
 * state and checks only the last output.
 */
#include "keld/engine/copy_mix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace keld {
namespace {

const CopyCoefs COEFS = copy_coefs(48000.0f);

// Runs the rule long enough for its smoothed gate and matcher to settle.
StereoSample settle(const CopyOpt& opt, StereoSample dry, StereoSample wet, float note = 0.0f,
                    float sc = 0.0f) {
    // Gate and matcher progress lives here between samples; a new state for each call keeps one
    // expectation from affecting the next. The loop below covers one second at 48 kHz.
    CopyMixState state;
    StereoSample out;
    for (int i = 0; i < 48000; ++i) out = mix_copy(opt, state, COEFS, dry, wet, note, sc);
    return out;
}

TEST(CopyOptNeutral, OnlySerialUntouchedOptionsAreNeutral) {
    EXPECT_TRUE(copy_opt_neutral(CopyOpt{}));
    // Level is ignored while serial and thresh while nothing is followed; a trim of 0.01 dB still
    // counts as none, -0.02 dB does not.
    EXPECT_TRUE(copy_opt_neutral(CopyOpt{.level = 0.1f, .thresh = 3.0f, .trim_db = 0.01f}));
    EXPECT_FALSE(copy_opt_neutral(CopyOpt{.trim_db = -0.02f}));
    EXPECT_FALSE(copy_opt_neutral(CopyOpt{.parallel = true}));
    EXPECT_FALSE(copy_opt_neutral(CopyOpt{.chan = 3}));
    EXPECT_FALSE(copy_opt_neutral(CopyOpt{.follow = 1}));
    EXPECT_FALSE(copy_opt_neutral(CopyOpt{.auto_match = true}));
    EXPECT_FALSE(copy_opt_neutral(CopyOpt{.invert = true}));
}

TEST(MixCopy, ChannelsLevelTrimAndPolarity) {
    struct Case {
        const char* name;
        CopyOpt opt;
        StereoSample dry, wet, want;
    };
    // 0.02 dB is a factor of about 1.0023, so 0.5 becomes about 0.50115, far outside the 1e-6
    // tolerance.
    const float trim = std::pow(10.0f, 0.02f / 20.0f);
    // Mid is half the sum and side half the difference. In the serial side case the dry mid 0.3
    // and the wet side 0.4 give 0.7 and -0.1.
    const Case cases[]{
        {"serial replaces", {}, {0.2f, 0.1f}, {0.5f, -0.5f}, {0.5f, -0.5f}},
        {"serial mid keeps a side-only input", {.chan = 1}, {0.3f, -0.3f}, {0.6f, -0.6f}, {0.3f, -0.3f}},
        {"serial side keeps the dry mid", {.chan = 2}, {0.3f, 0.3f}, {0.9f, 0.1f}, {0.7f, -0.1f}},
        {"serial left", {.chan = 3}, {0.2f, 0.1f}, {0.5f, -0.5f}, {0.5f, 0.1f}},
        {"serial right", {.chan = 4}, {0.2f, 0.1f}, {0.5f, -0.5f}, {0.2f, -0.5f}},
        {"parallel level 0 leaves the signal",
         {.parallel = true, .level = 0.0f},
         {0.2f, 0.1f},
         {9.0f, 9.0f},
         {0.2f, 0.1f}},
        {"parallel adds at level",
         {.parallel = true, .level = 0.5f},
         {0.2f, 0.1f},
         {0.4f, 0.2f},
         {0.4f, 0.2f}},
        {"parallel side",
         {.parallel = true, .level = 1.0f, .chan = 2},
         {0.0f, 0.0f},
         {0.5f, 0.1f},
         {0.2f, -0.2f}},
        {"trim 0.005 dB is ignored", {.trim_db = 0.005f}, {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {"trim 0.02 dB applies", {.trim_db = 0.02f}, {0, 0}, {0.5f, 0.5f}, {0.5f * trim, 0.5f * trim}},
        {"invert", {.invert = true}, {0.2f, 0.1f}, {0.5f, -0.25f}, {-0.5f, 0.25f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CopyMixState state;
        const StereoSample out = mix_copy(c.opt, state, COEFS, c.dry, c.wet, 0.0f, 0.0f);
        EXPECT_NEAR(out.left, c.want.left, 1e-6f);
        EXPECT_NEAR(out.right, c.want.right, 1e-6f);
    }
}

TEST(MixCopy, NoteFollowOpensAtTheThreshold) {
    const CopyOpt opt{.follow = 3, .thresh = 60.0f};
    const StereoSample dry{0.1f, 0.1f}, wet{0.5f, 0.5f};
    // The threshold itself counts as open. In serial an open gate yields the wet 0.5 and a closed
    // one the dry 0.1.
    EXPECT_NEAR(settle(opt, dry, wet, 60.0f).left, 0.5f, 1e-4f);
    EXPECT_NEAR(settle(opt, dry, wet, 59.0f).left, 0.1f, 1e-4f);
    EXPECT_NEAR(settle(opt, dry, wet, 0.0f).left, 0.1f, 1e-4f);  // no voiced note keeps the gate closed
    EXPECT_NEAR(settle(CopyOpt{.follow = 4, .thresh = 60.0f}, dry, wet, 0.0f).left, 0.1f, 1e-4f);
}

TEST(MixCopy, LevelFollowsCompareInDecibels) {
    const StereoSample dry{0.1f, 0.1f}, wet{0.5f, 0.5f};  // dry at -20 dB
    EXPECT_NEAR(settle({.follow = 1, .thresh = -24.0f}, dry, wet).left, 0.5f, 1e-4f);
    EXPECT_NEAR(settle({.follow = 1, .thresh = -18.0f}, dry, wet).left, 0.1f, 1e-4f);
    EXPECT_NEAR(settle({.follow = 2, .thresh = -18.0f}, dry, wet).left, 0.5f, 1e-4f);
    EXPECT_NEAR(settle({.follow = 5, .thresh = -24.0f}, dry, wet, 0.0f, 0.1f).left, 0.5f, 1e-4f);
    EXPECT_NEAR(settle({.follow = 6, .thresh = -24.0f}, dry, wet, 0.0f, 0.1f).left, 0.1f, 1e-4f);
}

TEST(MixCopy, AutoMatchBringsTheWetToTheDryLevelWithinLimits) {
    // The gain needed is 0.1 / 0.3, about 0.33, which is within the limit; the next case would
    // need 0.1 and is held at 0.25.
    EXPECT_NEAR(settle({.auto_match = true}, {0.1f, 0.1f}, {0.3f, 0.3f}).left, 0.1f, 1e-4f);
    EXPECT_NEAR(settle({.auto_match = true}, {0.1f, 0.1f}, {1.0f, 1.0f}).left, 0.25f,
                1e-4f);  // at most x0.25
    // Silence on one side holds the gain where it was.
    EXPECT_NEAR(settle({.auto_match = true}, {0.0f, 0.0f}, {0.3f, 0.3f}).left, 0.3f, 1e-6f);
}

}  // namespace
}  // namespace keld
