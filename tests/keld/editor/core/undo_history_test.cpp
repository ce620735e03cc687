#include "keld/editor/core/undo_history.h"

#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "keld/plugin/shared_state.h"

#include <fmt/format.h>

namespace keld {
namespace {

class Undo : public test_editor::EditorFixture, public ::testing::Test {
  protected:
    // The editor's UNDO and REDO buttons.
    void undo() {
        const UndoHistory& h = state_->history;
        if (h.browsing) {
            if (h.position > 0) undo_redo(*state_, *setter_, h.position - 1);
        } else if (!h.steps.empty()) {
            undo_redo(*state_, *setter_, h.steps.size() - 1);
        }
    }
    void redo() {
        if (state_->history.browsing) undo_redo(*state_, *setter_, state_->history.position + 1);
    }
    // One user edit in a frame of its own: the control pushes a step, then changes the value.
    void edit(std::string_view id, float value) {
        ++state_->frame_count;
        push_undo_step(*state_);
        set(id, value);
    }
    float value(std::string_view id) const { return param(id).param->unmodulated_normalized(); }
};

TEST_F(Undo, OneStepPerFrameAndNoneForAnUnchangedState) {
    push_undo_step(*state_);
    set("dlyfb", 0.2f);
    push_undo_step(*state_);  // same frame: the first push wins
    EXPECT_EQ(state_->history.steps.size(), 1u);
    ++state_->frame_count;
    push_undo_step(*state_);
    EXPECT_EQ(state_->history.steps.size(), 2u);
    ++state_->frame_count;
    push_undo_step(*state_);  // equal to the newest step
    EXPECT_EQ(state_->history.steps.size(), 2u);
    // A change of a non-parameter field is a change too.
    ++state_->frame_count;
    state_->params->fields.section_opts.write()->push_back({1, CopyOpt{}});
    push_undo_step(*state_);
    EXPECT_EQ(state_->history.steps.size(), 3u);
    EXPECT_EQ(state_->history.names, (std::vector<std::string>{"", "", ""}));
    set_undo_label(*state_, "Preset: Airy");
    EXPECT_EQ(state_->history.names.back(), "Preset: Airy");
}

TEST_F(Undo, FiftyStepsAreKeptAndThePositionFollowsTheDrop) {
    for (int i = 0; i < 50; ++i) edit("dlyfb", static_cast<float>(i + 1) / 100.0f);
    ASSERT_EQ(state_->history.steps.size(), 50u);
    state_->history.position = 10;
    const auto second = state_->history.steps[1];
    edit("dlyfb", 0.9f);  // the 51st
    EXPECT_EQ(state_->history.steps.size(), 50u);
    EXPECT_EQ(state_->history.steps.front(), second);
    EXPECT_EQ(state_->history.position, 9u);
    EXPECT_EQ(state_->history.extras.size(), 50u);
    EXPECT_EQ(state_->history.names.size(), 50u);
}

TEST_F(Undo, UndoAtTheLimitStoresTheLiveStateAndRestoresTheOneBeforeTheLastEdit) {
    for (int i = 0; i < 50; ++i) edit("dlyfb", static_cast<float>(i + 1) / 100.0f);
    ASSERT_EQ(state_->history.steps.size(), 50u);
    undo();
    EXPECT_EQ(value("dlyfb"), 0.49f);  // the state before the last edit (0.5)
    EXPECT_EQ(state_->history.steps.size(), 50u);
    EXPECT_TRUE(state_->history.browsing);
    redo();
    EXPECT_EQ(value("dlyfb"), 0.5f);
    EXPECT_FALSE(state_->history.browsing);
}

TEST_F(Undo, UndoThenRedoReturnsExactlyToTheLiveState) {
    edit("dlyfb", 0.3f);
    edit("hpf", 0.6f);
    constexpr ChainOrder moved{1, 0, 2, 3, 12, 4, 13, 5, 6, 7, 8, 9, 10};
    ++state_->frame_count;
    push_undo_step(*state_);
    set_chain_order(*state_, moved);
    state_->params->fields.mod_cfg.write()->env_attack = 42.0f;
    const auto live = current_param_values(*state_);
    const auto live_extra = capture_extra_state(*state_);
    const auto steps_before = state_->history.steps;
    const auto generation = state_->shared->mod_generation.load();

    undo();
    EXPECT_EQ(current_chain_order(*state_), DEFAULT_ORDER);  // order and modulation come back too
    EXPECT_EQ(state_->params->fields.mod_cfg.read()->env_attack, mod_config_default().env_attack);
    EXPECT_GT(state_->shared->mod_generation.load(), generation);
    EXPECT_EQ(value("hpf"), 0.6f);
    undo();
    EXPECT_EQ(value("hpf"), param("hpf").param->default_normalized());
    EXPECT_EQ(value("dlyfb"), 0.3f);
    redo();
    redo();
    EXPECT_EQ(current_param_values(*state_), live);
    EXPECT_EQ(capture_extra_state(*state_), live_extra);
    EXPECT_EQ(state_->history.steps, steps_before);
    EXPECT_FALSE(state_->history.browsing);
    redo();  // not browsing: nothing
    EXPECT_EQ(current_param_values(*state_), live);
}

TEST_F(Undo, EditingAfterTwoUndosKeepsTheLaterSteps) {
    edit("dlyfb", 0.1f);
    edit("dlyfb", 0.2f);
    edit("dlyfb", 0.3f);
    undo();
    undo();
    EXPECT_EQ(value("dlyfb"), 0.1f);
    const auto kept = state_->history.steps;  // s0..s2 and the live state of the first UNDO
    ASSERT_EQ(kept.size(), 4u);
    edit("dlyfb", 0.7f);  // records the browsed state after the kept steps
    ASSERT_EQ(state_->history.steps.size(), 5u);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), state_->history.steps.begin()));
    EXPECT_FALSE(state_->history.browsing);
    undo();
    EXPECT_EQ(value("dlyfb"), 0.1f);
}

TEST_F(Undo, RestoringAStepWithoutTheShownCopyReturnsToTheMainSection) {
    edit("dlyfb", 0.1f);  // step without copies
    ++state_->frame_count;
    push_undo_step(*state_);
    *state_->params->fields.section_copies.write() = {{5, 0}};
    *state_->params->fields.section_copies_at.write() = {{5, 0, 3}};
    state_->copy_view = CopyView{.section = 5, .slot = 0};
    set("x2_dlyfb", 0.8f);
    undo();  // back to the step before the copy existed
    EXPECT_TRUE(state_->params->fields.section_copies.read()->empty());
    EXPECT_TRUE(state_->params->fields.section_copies_at.read()->empty());
    EXPECT_FALSE(state_->copy_view.has_value());
    redo();
    EXPECT_EQ(*state_->params->fields.section_copies.read(), (std::vector<SectionCopy>{{5, 0}}));
}

TEST_F(Undo, BrokenFieldIsCapturedAsItsDefaultAndNotWritten) {
    state_->params->fields.section_opts.lock().mark_broken();
    state_->params->fields.mod_cfg.lock().mark_broken();
    const UndoExtra x = capture_extra_state(*state_);
    EXPECT_TRUE(x.section_opts.empty());
    EXPECT_EQ(x.mod_cfg, mod_config_default());
    edit("dlyfb", 0.4f);
    undo();  // restores without touching the broken fields
    EXPECT_EQ(value("dlyfb"), param("dlyfb").param->default_normalized());
}

}  // namespace
}  // namespace keld
