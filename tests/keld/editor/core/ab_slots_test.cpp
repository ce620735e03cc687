/*
 * Tests for switching between two stored sounds, A and B, for blending them and for saving a blend
 * into a slot. Parameters are set through the editor fixture, the function under test runs on the
 * shared state, and the outcome is read from the live parameters, the stored slots, the undo
 * history, the log or the host's gestures. A slot is filled when it is left, so it takes a switch
 * there and back before both slots hold values. Actions that need an undo step of their own are
 * parted by a new frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "editor_fixture.h"
#include "keld/editor/core/ab_slots.h"
#include "keld/editor/core/undo_history.h"

namespace keld::test_editor {
namespace {

// A missing id fails the test without stopping it. The -1 returned then can match no expected
// value, as these all lie between 0 and 1.
float value_in(const ParamSnapshot& list, std::string_view id) {
    const auto it = std::ranges::find(list, id, &ParamValue::id);
    EXPECT_NE(it, list.end()) << id;
    return it == list.end() ? -1.0f : it->value;
}

class AbSlots : public EditorFixture, public ::testing::Test {
  protected:
    float now(std::string_view id) const { return param(id).param->unmodulated_normalized(); }
    AbState slots() const { return *state_->params->fields.ab_slots.read(); }
    // Each action runs in a frame of its own, as a click does.
    void next_frame() { ++state_->frame_count; }
    // Goes back to the newest recorded step. At least one step must exist, as the index is
    // unsigned and 0 - 1 would wrap to a huge number.
    void undo() {
        next_frame();
        undo_redo(*state_, *setter_, state_->history.steps.size() - 1);
    }
};

TEST_F(AbSlots, FirstSwitchKeepsTheSoundAndEachSlotTakesTheSoundLeft) {
    set("out", 0.3f);
    // Slot B is still empty here, so the live 0.3 stays and is stored in slot A, the one being
    // left.
    switch_ab_slot(*state_, *setter_, AB_SLOT_B);
    EXPECT_FLOAT_EQ(now("out"), 0.3f) << "an empty slot changes nothing heard";
    EXPECT_TRUE(host_->gestures.empty());
    AbState s = slots();
    EXPECT_EQ(s.active, AB_SLOT_B);
    EXPECT_FLOAT_EQ(value_in(s.a, "out"), 0.3f);
    EXPECT_TRUE(s.b.empty());
    ASSERT_TRUE(s.xa.has_value());
    // The stored list leaves out the scene and the bypass, so the bypass set to 1 below survives
    // the switch back to A.
    EXPECT_EQ(std::ranges::count(s.a, std::string("scene"), &ParamValue::id), 0);
    EXPECT_EQ(std::ranges::count(s.a, std::string("byp"), &ParamValue::id), 0);
    EXPECT_EQ(state_->history.names.back(), "Switched to B");

    next_frame();
    set("out", 0.8f);
    set("byp", 1.0f);
    switch_ab_slot(*state_, *setter_, AB_SLOT_A);
    // slots() returns a copy, so it has to be read again after the switch.
    s = slots();
    EXPECT_EQ(s.active, AB_SLOT_A);
    EXPECT_FLOAT_EQ(value_in(s.b, "out"), 0.8f);
    EXPECT_FLOAT_EQ(now("out"), 0.3f);
    EXPECT_FLOAT_EQ(now("byp"), 1.0f) << "A / B never touches the bypass";
    // Only what differs is sent: one gesture for "out".
    EXPECT_EQ(host_->gestures.size(), 3u);
}

// A lock acts on what a switch writes to the live parameters, not on what it stores: cmix stays at
// 0.9 instead of returning to slot A's 0.2, and slot B still records the 0.9.
TEST_F(AbSlots, SwitchHoldsBackLockedSectionsButStoresThem) {
    set("cmix", 0.2f);
    set("eqmix", 0.2f);
    switch_ab_slot(*state_, *setter_, AB_SLOT_B);
    next_frame();
    set("cmix", 0.9f);
    set("eqmix", 0.9f);
    if (auto locks = state_->params->fields.locks.write()) *locks = {"CLEANUP"};
    switch_ab_slot(*state_, *setter_, AB_SLOT_A);
    EXPECT_FLOAT_EQ(now("cmix"), 0.9f) << "the locked CLEANUP keeps its value";
    EXPECT_FLOAT_EQ(now("eqmix"), 0.2f);
    EXPECT_FLOAT_EQ(value_in(slots().b, "cmix"), 0.9f);
}

TEST_F(AbSlots, BlendMixesContinuousValuesAndKeepsSectionsOnInOneSlot) {
    const ParamSnapshot main{{"out", 0.8f},   {"omode", 0.6f}, {"c_on", 1.0f}, {"cmix", 0.8f},
                             {"eq_on", 0.0f}, {"eqmix", 0.3f}, {"e_on", 0.0f}, {"emix", 0.9f},
                             {"t_on", 1.0f},  {"tmix", 0.6f}};
    const ParamSnapshot other{{"out", 0.2f},   {"omode", 0.2f},     {"c_on", 0.0f}, {"cmix", 0.5f},
                              {"eq_on", 1.0f}, {"eqmix", 0.4f},     {"e_on", 1.0f}, {"t_on", 1.0f},
                              {"tmix", 0.2f},  {"only_other", 1.0f}};
    // The size is 10, not 11, as only_other is not taken over. The two value checks below compare
    // exactly, since a share of 1.0 must add no rounding error.
    const ParamSnapshot whole = blend_ab_values(main, other, 1.0f, *state_);
    EXPECT_EQ(whole.size(), main.size()) << "ids only in the other slot are dropped";
    EXPECT_EQ(value_in(whole, "out"), 0.8f) << "1.0 reproduces the main slot exactly";
    EXPECT_EQ(value_in(whole, "tmix"), 0.6f);

    // out is 0.5 * 0.8 + 0.5 * 0.2 = 0.5 and tmix is 0.5 * 0.6 + 0.5 * 0.2 = 0.4, while omode
    // stays at 0.6 instead of the average 0.4.
    const ParamSnapshot half = blend_ab_values(main, other, 0.5f, *state_);
    EXPECT_FLOAT_EQ(value_in(half, "out"), 0.5f);
    EXPECT_FLOAT_EQ(value_in(half, "tmix"), 0.4f);
    EXPECT_EQ(value_in(half, "omode"), 0.6f) << "stepped values come from the main slot";

    // A section that is on in just one slot stays on, and its mix is that slot's mix times that
    // slot's share: cmix 0.75 * 0.8 = 0.6, eqmix 0.25 * 0.4 = 0.1. emix is absent from the other
    // slot, so 0.25 * 1 is expected and main's 0.9 plays no part.
    const ParamSnapshot b = blend_ab_values(main, other, 0.75f, *state_);
    struct Case {
        const char* id;
        float want;
    };
    for (const Case c : {Case{"c_on", 1.0f}, Case{"cmix", 0.75f * 0.8f},    // on only in main
                         Case{"eq_on", 1.0f}, Case{"eqmix", 0.25f * 0.4f},  // on only in other
                         Case{"e_on", 1.0f}, Case{"emix", 0.25f}}) {        // missing mix counts as 1
        SCOPED_TRACE(c.id);
        EXPECT_FLOAT_EQ(value_in(b, c.id), c.want);
    }
}

class AbBlend : public AbSlots {
  protected:
    // Slot A holds "out" 0.8, slot B 0.2, and B is playing.
    void two_sounds() {
        set("out", 0.8f);
        switch_ab_slot(*state_, *setter_, AB_SLOT_B);
        next_frame();
        set("out", 0.2f);
        // Leaving B is what stores its 0.2. Without this switch slot B would still be empty and
        // there would be nothing to blend.
        switch_ab_slot(*state_, *setter_, AB_SLOT_A);
        next_frame();
        host_->gestures.clear();
    }
};

TEST_F(AbBlend, EmptySlotOnlyLogsAndKeepsActive) {
    const std::size_t lines = state_->assist_log.size();
    // No switch has been made, so slot B is empty. Both kinds are refused with one log line each,
    // yet the live sound is stored in slot A.
    apply_ab_blend(*state_, *setter_, AB_BLEND_A, 0.0f, AbBlendKind::Select);
    apply_ab_blend(*state_, *setter_, AB_BLEND_A, 0.7f, AbBlendKind::Adjust);
    EXPECT_EQ(state_->assist_log.size(), lines + 2);
    EXPECT_EQ(state_->assist_log.back().text, AB_NEEDS_BOTH);
    EXPECT_EQ(slots().active, AB_SLOT_A);
    EXPECT_FALSE(slots().a.empty()) << "the slot that was playing took the live sound";
}

TEST_F(AbBlend, SelectIsOneNamedStepAdjustSelectsWithoutOne) {
    two_sounds();
    const std::size_t steps = state_->history.steps.size();
    // Select uses this remembered amount and not the 0.0 passed below, which gives 0.75 * 0.8 +
    // 0.25 * 0.2 = 0.65 for out.
    state_->ab_blend_amounts[0] = 0.75f;
    apply_ab_blend(*state_, *setter_, AB_BLEND_A, 0.0f, AbBlendKind::Select);
    EXPECT_EQ(slots().active, AB_BLEND_A);
    EXPECT_FLOAT_EQ(slots().share, 0.75f);
    EXPECT_FLOAT_EQ(now("out"), 0.75f * 0.8f + 0.25f * 0.2f);
    EXPECT_EQ(state_->history.steps.size(), steps + 1);
    EXPECT_EQ(state_->history.names.back(), "Blend A\u2194B 75 %");

    next_frame();
    // Adjust uses the amount passed, 0.6, and can also move from one blend to the other.
    apply_ab_blend(*state_, *setter_, AB_BLEND_B, 0.6f, AbBlendKind::Adjust);
    EXPECT_EQ(slots().active, AB_BLEND_B);
    EXPECT_FLOAT_EQ(slots().share, 0.6f);
    EXPECT_EQ(state_->history.steps.size(), steps + 1) << "a drag pushes no undo step";
}

TEST_F(AbBlend, SaveAsStoresTheBlendAndUndoBringsTheOldSlotBack) {
    two_sounds();
    apply_ab_blend(*state_, *setter_, AB_BLEND_A, 0.0f, AbBlendKind::Select);
    next_frame();
    // Copied before the save overwrites slot B, to compare with after the undo.
    const ParamSnapshot old_b = slots().b;
    // With the amount left at its default both slots count half: 0.5 * 0.8 + 0.5 * 0.2 = 0.5.
    const float heard = now("out");
    EXPECT_FLOAT_EQ(heard, 0.5f);
    save_ab_merge(*state_, AB_SLOT_B);
    AbState s = slots();
    EXPECT_EQ(s.active, AB_SLOT_B);
    EXPECT_FLOAT_EQ(value_in(s.b, "out"), heard);
    EXPECT_EQ(state_->history.names.back(), "Merge saved as B");
    EXPECT_EQ(state_->assist_log.back().text, "The merge is now slot B.");

    undo();
    EXPECT_EQ(slots().b, old_b);
}

}  // namespace
}  // namespace keld::test_editor
