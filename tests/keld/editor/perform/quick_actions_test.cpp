/*
 * Checks two one-click actions on an editor instance: stepping the auto-throw modes and building a
 * hook. build_hook changes the sound at once and, when started from Verse, keeps the old sound in
 * slot 0, but it leaves the Hook slot to a countdown in the editor state.
 * store_hook_scene_when_due has to run once per frame to bring that countdown to its end and write
 * slot 1. An undo in between has to stop it, or the late write would land on the restored scenes.
 */
#include "keld/editor/perform/quick_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.h"
#include "keld/editor/core/scene_bar_actions.h"
#include "keld/editor/core/undo_history.h"

namespace keld {
namespace {

class QuickActions : public test_editor::EditorFixture, public ::testing::Test {
  protected:
    float plain(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    void set_plain(std::string_view id, float v) {
        set(id, static_cast<float>(param(id).param->plain_to_normalized(v)));
    }
    SceneSet scenes() const { return *state_->params->fields.scenes.read(); }
    // The value of `id` stored in a scene slot.
    static float stored(const std::optional<ParamSnapshot>& slot, std::string_view id) {
        for (const ParamValue& v : *slot)
            if (v.id == id) return v.value;
        // Reports the missing id and returns NaN, which equals nothing, so the caller's comparison
        // fails too. The slot must be filled before the call, since it is dereferenced directly.
        ADD_FAILURE() << id;
        return NAN;
    }
    float normalized(std::string_view id) const { return param(id).param->unmodulated_normalized(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ++state_->frame_count;
            store_hook_scene_when_due(*state_);
        }
    }
};

TEST_F(QuickActions, AutoThrowStepsThroughItsModes) {
    set_plain("dly_on", 0.0f);
    const std::vector<float> want_mode{1, 2, 3, 0};
    for (float mode : want_mode) {
        SCOPED_TRACE(mode);
        // Switched off before every step, so a 1 afterwards comes from this step, and the 0 at
        // mode 0 shows that the wrap back leaves the delay off.
        set_plain("dly_on", 0.0f);
        step_auto_throw(*setter_, *state_);
        EXPECT_EQ(plain("athrow"), mode);
        EXPECT_EQ(plain("dly_on"), mode != 0 ? 1.0f : 0.0f);
    }
}

TEST_F(QuickActions, BuildHookFromVerseKeepsTheVerseAndStoresTheHookSixFramesLater) {
    set_plain("scene", 0.0f);
    set_plain("dbl", 10.0f);
    // Read before the build, which moves "dbl" from 10 to 35.
    const float verse_dbl = normalized("dbl");
    build_hook(*setter_, *state_);

    EXPECT_EQ(plain("scene"), 1.0f);
    EXPECT_EQ(state_->shared->scene_mark.load(), 2u);
    EXPECT_EQ(plain("dbl"), 35.0f);
    EXPECT_EQ(plain("arpbars"), 2.0f);
    EXPECT_EQ(plain("arpmix"), 40.0f);
    EXPECT_EQ(plain("arpsn"), 16.0f);
    ASSERT_EQ(scenes().size(), 4u);
    ASSERT_TRUE(scenes()[0]);
    EXPECT_FLOAT_EQ(stored(scenes()[0], "dbl"), verse_dbl);
    EXPECT_FALSE(scenes()[1]);
    EXPECT_NE(state_->assist_log.back().text.find("; VERSE keeps the sound you had."), std::string::npos);

    frames(5);
    EXPECT_FALSE(scenes()[1]);
    frames(1);
    ASSERT_TRUE(scenes()[1]);
    EXPECT_FLOAT_EQ(stored(scenes()[1], "dbl"), normalized("dbl"));
    EXPECT_EQ(state_->hook_countdown, 0);
}

TEST_F(QuickActions, BuildHookOnTheHookWritesNoSlotAtTheClick) {
    set_plain("scene", 1.0f);
    *state_->params->fields.scenes.write() = SceneSet{std::nullopt, ParamSnapshot{{"dbl", 0.1f}}};
    build_hook(*setter_, *state_);
    ASSERT_EQ(scenes().size(), 4u);
    EXPECT_FALSE(scenes()[0]);
    EXPECT_EQ(*scenes()[1], (ParamSnapshot{{"dbl", 0.1f}}));
    EXPECT_NE(state_->assist_log.back().text.find("; VERSE keeps"), std::string::npos);
    frames(6);
    EXPECT_FLOAT_EQ(stored(scenes()[1], "dbl"), normalized("dbl"));
}

TEST_F(QuickActions, UndoRestoresTheScenesAndStopsThePendingStore) {
    set_plain("scene", 0.0f);
    set_plain("dbl", 10.0f);
    // Two slots, so the undo also has to take back the padding to four.
    const SceneSet before{ParamSnapshot{{"dbl", 0.3f}}, ParamSnapshot{{"dbl", 0.9f}}};
    *state_->params->fields.scenes.write() = before;
    ++state_->frame_count;
    build_hook(*setter_, *state_);
    frames(2);
    ASSERT_FALSE(state_->history.steps.empty());
    undo_redo(*state_, *setter_, state_->history.steps.size() - 1);

    EXPECT_EQ(scenes(), before);
    EXPECT_EQ(state_->hook_countdown, 0);
    EXPECT_EQ(plain("dbl"), 10.0f);
    EXPECT_EQ(plain("scene"), 0.0f);
    // Four of the six frames were left at the undo; six more would have reached the store.
    frames(6);
    EXPECT_EQ(scenes(), before);
}

}  // namespace
}  // namespace keld
