/*
 * Drives the editor's parameter writes end to end against a recording host: an id is resolved to a
 * parameter, its value is clamped and sent as a begin, set, end gesture, and the edit is logged
 * while the log is open. Whole value vectors take the same route and may carry the chain order
 * behind the parameter values. The remaining cases cover what guards or feeds such a write: voice
 * and section locks, section resets, preset base values, and the fallback when a stored field's
 * lock is broken.
 */
#include "keld/editor/core/param_change.h"

#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "keld/plugin/shared_state.h"

#include <array>
#include <cmath>
#include <string>

namespace keld {
namespace {

using test_editor::Gesture;

class ChangePath : public test_editor::EditorFixture, public ::testing::Test {
  protected:
    // n values as they are now, then `order` as the 13 trailing values.
    std::vector<float> values_with_order(std::span<const float, ORDER_LENGTH> order) const {
        // The current values already end with an order, so resize first cuts them back to the n
        // parameter values. Without it the new order would land behind the old one and the vector
        // would be 13 values too long.
        auto values = current_param_values(*state_);
        values.resize(state_->param_list.size());
        values.insert(values.end(), order.begin(), order.end());
        return values;
    }
};

TEST_F(ChangePath, FindPrefersTheShownCopysParameter) {
    state_->copy_prefix = "x2_";
    struct Case {
        std::string_view id, want;
    };
    // With "x2_" shown, a plain id resolves to the copy's parameter if there is one, and otherwise
    // to itself, as "hpf" does. An id that already names a copy is taken as written, even when it
    // names copy 3 while copy 2 is shown.
    constexpr std::array cases{Case{"dlyfb", "x2_dlyfb"}, Case{"x2_dlyfb", "x2_dlyfb"}, Case{"hpf", "hpf"},
                               Case{"x3_dlyfb", "x3_dlyfb"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(find_param(*state_, c.id), param(c.want));
    }
    EXPECT_EQ(find_param(*state_, "nope"), std::nullopt);
    state_->copy_prefix.clear();
    EXPECT_EQ(find_param(*state_, "dlyfb"), param("dlyfb"));
}

TEST_F(ChangePath, GroupValuesAreNormalisedPerGroupAndFollowTheShownCopy) {
    set("thr", 0.25f);
    set("x2_thr", 0.75f);
    set("ratio", 0.5f);
    constexpr std::array<std::string_view, 3> comp{"thr", "nope", "ratio"};
    const std::array<std::span<const std::string_view>, 2> groups{comp, {}};
    // The unknown id is skipped and leaves no gap, so "ratio" comes second. The empty group still
    // yields an empty list, which keeps group positions aligned with the input.
    EXPECT_EQ(panel_group_values(*state_, groups), (std::vector<std::vector<float>>{{0.25f, 0.5f}, {}}));
    state_->copy_prefix = "x2_";
    EXPECT_EQ(panel_group_values(*state_, groups)[0][0], 0.75f);
}

TEST_F(ChangePath, OneChangeIsOneClampedGestureAndIsLoggedWhileTheLogIsOpen) {
    const ParamRef p = param("dlyfb");
    struct Case {
        float value, sent;
    };
    // Out-of-range values are pinned to 0..1 and NaN becomes 0, so 1.7 is sent as 1.0. The log
    // must hold the sent value, not the requested one.
    constexpr std::array cases{Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.25f, 0.25f}, Case{NAN, 0.0f}};
    state_->edit_log.open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The whole gesture list is compared below, so the previous case's three gestures have to
        // go first.
        host_->gestures.clear();
        set_param_normalized(*setter_, p, c.value);
        const std::vector<Gesture> want{
            {Gesture::Begin, p.index, 0.0f}, {Gesture::Set, p.index, c.sent}, {Gesture::End, p.index, 0.0f}};
        EXPECT_EQ(host_->gestures, want);
        // Stops the test here if nothing was logged, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(state_->edit_log.entries->empty());
        EXPECT_EQ(state_->edit_log.entries->back().value, c.sent);
        EXPECT_EQ(state_->edit_log.entries->back().param, p);
    }
    // Taking the entries also closes the log: four edits come out, one per case.
    EXPECT_EQ(state_->edit_log.take().size(), cases.size());
    EXPECT_FALSE(state_->edit_log.is_open());
    set_param_normalized(*setter_, p, 0.5f);  // closed: sent, not logged
    EXPECT_FALSE(state_->edit_log.is_open());
    EXPECT_EQ(p.param->unmodulated_normalized(), 0.5f);
}

TEST_F(ChangePath, ValueVectorRestoresOrderOnlyWithAllThirteenTrailingValues) {
    const std::size_t n = state_->param_list.size();
    // Thirteen distinct ids from 0 to 13, with 11 not among them. They travel as floats in the
    // value vector and come back as integers in the chain order.
    constexpr std::array<float, ORDER_LENGTH> reversed{10, 9, 8, 7, 6, 5, 13, 4, 12, 3, 2, 1, 0};
    constexpr ChainOrder reversed_order{10, 9, 8, 7, 6, 5, 13, 4, 12, 3, 2, 1, 0};

    auto values = values_with_order(reversed);
    values[param("dlyfb").index] = 0.75f;
    apply_param_values(*state_, *setter_, values);
    EXPECT_EQ(current_chain_order(*state_), reversed_order);
    // The order has to reach the persisted field as well as the place current_chain_order reads.
    EXPECT_EQ(*state_->params->fields.chain_order.read(),
              std::vector<std::uint8_t>(reversed.begin(), reversed.end()));
    EXPECT_EQ(param("dlyfb").param->unmodulated_normalized(), 0.75f);
    // Reading back gives the same vector, order included, so a captured vector can be applied
    // again without loss.
    EXPECT_EQ(current_param_values(*state_), values);

    // n values: the order stays; one gesture per parameter, in host order.
    auto plain = current_param_values(*state_);
    plain.resize(n);
    std::ranges::fill(plain, 0.0f);
    host_->gestures.clear();
    apply_param_values(*state_, *setter_, plain);
    EXPECT_EQ(current_chain_order(*state_), reversed_order);
    ASSERT_EQ(host_->gestures.size(), 3 * n);
    // Each parameter takes three gestures, so parameter 5 starts at index 15 and its Set is at 16.
    EXPECT_EQ(host_->gestures[3 * 5 + 1], (Gesture{Gesture::Set, 5, 0.0f}));

    // A short vector sets only its first values.
    set("xhigh", 0.5f);
    apply_param_values(*state_, *setter_, std::vector<float>(3, 1.0f));
    // Index 2 is the last one that three values reach; "xhigh" lies beyond them and keeps its 0.5.
    EXPECT_EQ(state_->param_list.entries[2].ref.param->unmodulated_normalized(), 1.0f);
    EXPECT_EQ(param("xhigh").param->unmodulated_normalized(), 0.5f);

    // Not a permutation: the default order.
    constexpr std::array<float, ORDER_LENGTH> broken{0, 1, 2, 3, 12, 4, 13, 5, 6, 7, 8, 9, 9};
    apply_param_values(*state_, *setter_, values_with_order(broken));
    EXPECT_EQ(current_chain_order(*state_), DEFAULT_ORDER);
}

TEST_F(ChangePath, SceneValuePostsASwitchOnlyToAnotherScene) {
    const auto scene_at = param("scene").index;
    struct Case {
        float current, value;
        std::uint32_t want;
    };
    // The mark holds the target scene's index plus one, and 0 means no switch was posted. From
    // scene 0, 0.34 is nearest to 1/3, which is index 1, so the mark is 2; from 1/3 the same value
    // is the current scene and posts nothing. NaN counts as 0, so coming from the last scene it
    // posts 1.
    constexpr std::array cases{Case{0.0f, 0.34f, 2}, Case{1.0f / 3.0f, 0.34f, 0}, Case{0.0f, 1.0f, 4},
                               Case{0.0f, 0.0f, 0}, Case{1.0f, NAN, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        set("scene", c.current);
        // Clears the mark of the previous case, which would otherwise pass for a switch posted by
        // this one.
        state_->shared->scene_mark.store(0);
        auto values = current_param_values(*state_);
        values[scene_at] = c.value;
        apply_param_values(*state_, *setter_, values);
        EXPECT_EQ(state_->shared->scene_mark.load(), c.want);
    }
}

TEST_F(ChangePath, HarmonyVoiceLocksFollowTheirVoicesSwitch) {
    struct Case {
        std::string_view id;
        bool locked;
    };
    // Only voice 3's switch is on. The number after the underscore must be the whole rest of the
    // id: "+3" still reads as 3, while "3x", "x" and nothing match no voice. The switch "hlock_3"
    // is itself not locked, so it can be turned off again.
    constexpr std::array cases{Case{"hdel_3", true},   Case{"hon_3", true},   Case{"hint_3", true},
                               Case{"hlock_3", false}, Case{"hdel_2", false}, Case{"hroom", false},
                               Case{"hdel_+3", true},  Case{"hdel_0", false}, Case{"hdel_8", false},
                               Case{"hdel_x", false},  Case{"hdel_", false},  Case{"hdel_3x", false},
                               Case{"dlyfb", false},   Case{"", false}};
    set("hlock_3", 1.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(harmony_voice_locked(*state_, c.id), c.locked);
        EXPECT_EQ(is_section_locked(*state_, c.id), c.locked);
    }
    set("hlock_3", 0.0f);
    EXPECT_FALSE(is_section_locked(*state_, "hdel_3"));
}

TEST_F(ChangePath, SectionLocksComeFromTheLocksList) {
    *state_->params->fields.locks.write() = {"DELAY"};
    // The list holds section titles, so one entry covers the parameters of that section and leaves
    // "hpf" open.
    EXPECT_TRUE(is_section_locked(*state_, "dlyfb"));
    EXPECT_FALSE(is_section_locked(*state_, "hpf"));
    state_->params->fields.locks.lock().mark_broken();
    EXPECT_FALSE(is_section_locked(*state_, "dlyfb"));  // a broken lock reads as no locks
}

TEST_F(ChangePath, CopySectionResetTouchesOnlyThatSectionOfThatCopy) {
    set("x2_dlyfb", 1.0f);
    set("x3_dlyfb", 1.0f);
    set("x2_dly", 0.9f);
    // The value set next is whichever end of the range lies farther from the default, so an
    // unwanted reset of the EQ section would show up below.
    const float eq_default = param("x2_eqmix").param->default_normalized();
    set("x2_eqmix", eq_default > 0.5f ? 0.0f : 1.0f);

    reset_copy_section_params(*setter_, *state_, 5, 0);  // DELAY of copy 2
    EXPECT_EQ(param("x2_dlyfb").param->unmodulated_normalized(),
              param("x2_dlyfb").param->default_normalized());
    EXPECT_EQ(param("x2_dly").param->unmodulated_normalized(), param("x2_dly").param->default_normalized());
    EXPECT_EQ(param("x3_dlyfb").param->unmodulated_normalized(), 1.0f);
    EXPECT_NE(param("x2_eqmix").param->unmodulated_normalized(), eq_default);

    host_->gestures.clear();
    // Section 7 and slot 4 name nothing to reset, and the call must send no gesture at all.
    reset_copy_section_params(*setter_, *state_, 7, 0);
    reset_copy_section_params(*setter_, *state_, 0, 4);
    EXPECT_TRUE(host_->gestures.empty());
}

TEST_F(ChangePath, PresetBaseGivesTheStoredPlainValueOrTheDefault) {
    const ParamRef fb = param("dlyfb");
    EXPECT_EQ(preset_base_value(*state_, fb), fb.param->default_plain());
    *state_->params->fields.preset_base.write() = {{"dlyfb", 0.5f}, {"hpf", 2.0f}};
    // The field stores normalized values, so they are converted to the parameter's plain range
    // before they are returned.
    EXPECT_EQ(preset_base_value(*state_, fb), fb.param->normalized_to_plain(0.5));
    const ParamRef hpf = param("hpf");
    EXPECT_EQ(preset_base_value(*state_, hpf), hpf.param->normalized_to_plain(1.0));  // clamped first
    EXPECT_EQ(preset_base_value(*state_, param("hlock_3")), 0.0f);                    // not a float parameter
    state_->params->fields.preset_base.lock().mark_broken();
    EXPECT_EQ(preset_base_value(*state_, fb), fb.param->default_plain());
}

TEST_F(ChangePath, ChainOrderWithABrokenFieldLockStillReachesTheAudioSide) {
    constexpr ChainOrder order{1, 0, 2, 3, 12, 4, 13, 5, 6, 7, 8, 9, 10};
    state_->params->fields.chain_order.lock().mark_broken();
    set_chain_order(*state_, order);
    // The order can still be read back although the persisted field could not take it, so a failed
    // save does not stop the reorder.
    EXPECT_EQ(current_chain_order(*state_), order);
}

}  // namespace
}  // namespace keld
