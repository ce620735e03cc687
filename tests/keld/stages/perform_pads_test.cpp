/*
 * Plays seeded noise through the perform pads and measures how far the output departs from the
 * input. Pads holds the switches and knobs, and PerformState keeps what outlasts a tick: knobs and
 * fade levels by effect, and a rack slot by pad. Rack effects need buffers before they sound,
 * built either ahead by perform_prepare or on request through rack_slot_serve. Allocation counters
 * are started after that setup, so they cover the ticks and not the building.
 */
#include "keld/stages/rack/perform_pads.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "keld/stages/rack/rack_text.h"
#include "support/alloc_counter.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;

struct Pads {
    std::array<bool, PERFORM_PADS> on{};
    std::array<PadFx, PERFORM_PADS> fx{};
};

// Runs `n` samples of noise through the pads; the largest change they made.
float play(PerformState& p, const Pads& pads, int n, unsigned seed = 1) {
    // Each call restarts both the noise and the beat position, so two calls with one seed hear the
    // same input.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    float change = 0.0f;
    for (int i = 0; i < n; ++i) {
        const StereoSample x{noise(rng), noise(rng)};
        // The position is in beats: 120 BPM at 48 kHz is 24000 samples a beat.
        const StereoSample y =
            perform_pads_tick(p, {.on = pads.on, .fx = pads.fx, .tempo = 120.0f, .position = i / 24000.0}, x);
        // Needed beside the maximum: a NaN loses each comparison in std::max and would leave the
        // change looking small.
        EXPECT_TRUE(std::isfinite(y.left) && std::isfinite(y.right));
        change = std::max({change, std::fabs(y.left - x.left), std::fabs(y.right - x.right)});
    }
    return change;
}

TEST(PerformPads, KnobTexts) {
    struct Case {
        std::uint64_t effect, knob;
        float value;
        std::string want;
    };
    // Knob 0 of effect 0 picks one of 19 rows spaced 1/18 apart. 0.03 x 18 = 0.54 rounds to row 1,
    // while 1/36 lands half-way and keeps the lower row 0. Values over 1 are held at 100%. Effects
    // from 9 up borrow the rack's texts, with the kind being the effect less 8.
    const std::array cases{Case{0, 0, 0.03f, "1/64"},
                           Case{0, 0, 1.0f / 36.0f, "1/64T"},
                           Case{2, 0, 7.0f / 18.0f, "1/16"},
                           Case{0, 1, 0.6f, "60%"},
                           Case{5, 2, 1.5f, "100%"},
                           Case{9, 0, 0.5f, rack_param_text(1, 0, 0.5f)},
                           Case{10, 2, 0.3f, rack_param_text(2, 2, 0.3f)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("effect {} knob {} value {}", c.effect, c.knob, c.value));
        EXPECT_EQ(pad_param_text(c.effect, c.knob, c.value), c.want);
    }
}

TEST(PerformPads, AllOffPassesTheSignalUnchanged) {
    PerformState p = perform_new(RATE);
    Pads pads;
    // Set up but not switched on: its knobs alone must not touch the signal, not even by a
    // rounding error.
    pads.fx[3] = {.effect = 12, .a = 0.3f, .b = 0.3f, .c = 0.3f, .mix = 1.0f};
    test::AllocationCounter counter;
    EXPECT_EQ(play(p, pads, 4800), 0.0f);
    EXPECT_EQ(counter.count(), 0u);
}

// Idle pads may be left out: the tick would give its input back. Not while a pad is on, fades or
// rings, nor with a rack pad or a word effect.
TEST(PerformPads, IdleOnlyWhenTheTickChangesNothing) {
    PerformState p = perform_new(RATE);
    perform_reset(p);
    Pads pads;
    // A view, not a copy: the checks below change pads and expect this input to show it, so pads
    // has to outlive it. The copy in rack needs an input of its own.
    const PadInput in{.on = pads.on, .fx = pads.fx};
    EXPECT_TRUE(perform_pads_idle(p, in));
    EXPECT_FALSE(perform_pads_idle(p, {.on = pads.on, .fx = pads.fx, .word_effects = 1u << PAD_ROBOT}));
    Pads rack = pads;
    rack.fx[2].effect = FIRST_RACK_PAD_EFFECT;
    EXPECT_FALSE(perform_pads_idle(p, {.on = rack.on, .fx = rack.fx}));

    pads.on[5] = true;
    pads.fx[5] = {.effect = PAD_THROW, .a = 0.3f, .b = 0.5f, .c = 0.5f, .mix = 1.0f};
    EXPECT_FALSE(perform_pads_idle(p, in));
    play(p, pads, 4800);
    pads.on[5] = false;
    EXPECT_FALSE(perform_pads_idle(p, in)) << "the throw rings on";
    // Twelve seconds let the throw's repeats die out completely. Idle must then mean that skipping
    // the tick gives exactly the same samples, which the comparison below confirms.
    play(p, pads, 48000 * 12);
    ASSERT_TRUE(perform_pads_idle(p, in));
    const StereoSample x{0.25f, -0.5f};
    const StereoSample y = perform_pads_tick(p, in, x);
    EXPECT_EQ(y.left, x.left);
    EXPECT_EQ(y.right, x.right);
}

TEST(PerformPads, TheHigherPadsKnobsWinAndStayAfterRelease) {
    PerformState p = perform_new(RATE);
    Pads pads;
    pads.on[1] = pads.on[4] = true;
    pads.fx[1] = {.effect = PAD_ROBOT, .a = 0.2f, .b = 0.5f, .c = 0.0f, .mix = 1.0f};
    pads.fx[4] = {.effect = PAD_ROBOT, .a = 0.7f, .b = 0.9f, .c = 0.0f, .mix = 0.8f};
    EXPECT_GT(play(p, pads, 2400), 0.05f);
    // Knobs are kept by effect, not by pad, so two pads on one effect share a set and pad 4 beats
    // pad 1. They stay after release because the fade-out still sounds with them.
    EXPECT_EQ(p.params[PAD_ROBOT].a, 0.7f);
    EXPECT_EQ(p.params[PAD_ROBOT].mix, 0.8f);
    pads.on = {};
    play(p, pads, 4800);
    EXPECT_EQ(p.params[PAD_ROBOT].a, 0.7f);
    EXPECT_LT(p.levels[PAD_ROBOT], 0.0001f);
}

TEST(PerformPads, EveryEffectIsHeardAndFadesAwayWithoutAllocating) {
    // Built-in effects 0 .. 8 and a few rack kinds; after release the signal passes again (the
    // THROW and WASH tails ring on, so they are checked only for being heard).
    for (const std::uint64_t effect : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 27, 40}) {
        SCOPED_TRACE(effect);
        PerformState p = perform_new(RATE);
        Pads pads;
        pads.on[6] = true;
        pads.fx[6] = {.effect = effect, .a = 0.6f, .b = 0.6f, .c = 0.6f, .mix = 1.0f};
        // Builds the buffers the rack kinds need (9, 10, 27 and 40 in this list) before counting
        // starts. Without it those pads could pass the signal unchanged and fail the hearing
        // check.
        perform_prepare(p, pads.fx);
        test::AllocationCounter counter;
        EXPECT_GT(play(p, pads, 24000), 0.01f);
        pads.on[6] = false;
        // One second for the fade, which itself changes the signal, so the result is not looked
        // at. The check after it uses a different seed.
        play(p, pads, 48000);
        if (effect != PAD_THROW && effect != PAD_WASH) {
            EXPECT_LT(play(p, pads, 4800, 2), 1e-5f);
        }
        EXPECT_EQ(counter.count(), 0u);
    }
}

// A pad set to a rack effect with buffers passes the signal until the main thread built them.
TEST(PerformPads, ARackPadWaitsForItsBuffers) {
    PerformState p = perform_new(RATE);
    Pads pads;
    pads.on[2] = true;
    pads.fx[2] = {.effect = 8 + 14, .a = 1.0f, .b = 0.5f, .c = 0.5f, .mix = 1.0f};  // pitch shifter
    {
        test::AllocationCounter counter;
        EXPECT_EQ(play(p, pads, 4800), 0.0f);
        EXPECT_EQ(counter.count(), 0u);
        EXPECT_EQ(counter.frees(), 0u);
    }
    // The ticks above could not build anything themselves, so they left a request in the slot of
    // pad 2. Serving it here plays the main thread's part, between the two counters, so the
    // allocation is not charged to the audio side.
    EXPECT_TRUE(rack_slot_asked(p.pads[2]));
    rack_slot_serve(p.pads[2]);
    test::AllocationCounter counter;
    // Taking over the new buffers happens inside these ticks and may neither allocate nor free.
    EXPECT_GT(play(p, pads, 4800), 0.05f);
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(counter.frees(), 0u);
}

}  // namespace
}  // namespace keld
