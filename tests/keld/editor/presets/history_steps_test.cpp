/*
 * Checks the texts and jump targets of the undo history list. history_row_list puts the live sound
 * or newest step first, and each caption comes from comparing two neighbouring value lists. The
 * label stored with a step describes the change that follows it, so a caption takes its name from
 * the step before.
 */
#include "keld/editor/presets/history_steps.h"

#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"

namespace keld::test_editor {
namespace {

class HistoryTexts : public EditorFixture, public ::testing::Test {
  protected:
    [[nodiscard]] std::string name_of(std::size_t i) const {
        return state_->param_list.entries[i].ref.param->name();
    }
    [[nodiscard]] std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const HistoryRow& row : history_row_list(*state_)) out.push_back(row.text);
        return out;
    }
};

TEST_F(HistoryTexts, EmptyHistoryShowsTheLiveRowAlone) {
    const auto rows = history_row_list(*state_);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "NOW (current sound)");
    EXPECT_TRUE(rows[0].selected);
    EXPECT_FALSE(history_row_target(rows[0]));
}

TEST_F(HistoryTexts, NamedStepCountsChangesAndBrowsingMarksThePosition) {
    push_undo_step(*state_);
    set_undo_label(*state_, "Gain");
    set("dlyfb", 0.9f);
    EXPECT_EQ(texts(), (std::vector<std::string>{"NOW \u00B7 Gain \u00B7 1 change   \u25C0 you are here",
                                                 " 1.  the first step kept"}));

    // Undo keeps the live sound as a second step, so the list still has two rows. Texts count from
    // 1 but targets from 0, hence " 2." with target 1.
    undo_redo(*state_, *setter_, 0);
    const auto rows = history_row_list(*state_);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, " 2.  latest sound \u00B7 Gain \u00B7 1 change");
    EXPECT_EQ(rows[1].text, " 1.  the first step kept   \u25C0 you are here");
    EXPECT_TRUE(rows[1].selected);
    EXPECT_FALSE(history_row_target(rows[1]));
    EXPECT_EQ(history_row_target(rows[0]), 1u);
}

TEST_F(HistoryTexts, UnnamedStepsNameWhatChanged) {
    const std::vector<float> base = current_param_values(*state_);
    const std::size_t n = state_->param_list.size();
    std::vector<float> order_only = base;
    // Parameter values fill places 0 to n - 1 and the chain order starts at n, so this swap
    // touches only the order.
    std::swap(order_only[n], order_only[n + 1]);
    std::vector<float> five = base;
    // Each value goes to the far end of its range, a move of at least 0.5, so all five surely
    // count as changed.
    for (std::size_t i = 0; i < 5; ++i) five[i] = base[i] > 0.5f ? 0.0f : 1.0f;
    std::vector<float> tiny = base;
    tiny[0] += 0.000005f;

    EXPECT_EQ(changed_param_ids(*state_, base, order_only), "section order");
    EXPECT_EQ(changed_param_ids(*state_, base, tiny), "no change");
    // Two names are spelled out and the rest counted: 5 - 2 gives "+3 more".
    EXPECT_EQ(changed_param_ids(*state_, base, five), name_of(0) + ", " + name_of(1) + " +3 more");
    std::vector<float> three = base;
    for (std::size_t i = 0; i < 2; ++i) three[i] = five[i];
    std::swap(three[n], three[n + 1]);
    // The order does not use up one of the two names, so nothing is left over for a "+ more"
    // ending.
    EXPECT_EQ(changed_param_ids(*state_, base, three), "section order, " + name_of(0) + ", " + name_of(1));
    EXPECT_EQ(change_count_text(*state_, base, three, "Edit"), "Edit \u00B7 3 changes");

    state_->history.steps = {base, order_only};
    state_->history.names = {"", ""};
    EXPECT_EQ(history_step_caption(*state_, 1), "section order");
    // A named step counts the order as one change, however many sections moved.
    state_->history.names = {"Chain: Tune First", ""};
    // Step 1 shows the label held at index 0, with the differences between steps 0 and 1 counted.
    EXPECT_EQ(history_step_caption(*state_, 1), "Chain: Tune First \u00B7 1 change");
    state_->history.steps = {base, three};
    EXPECT_EQ(history_step_caption(*state_, 1), "Chain: Tune First \u00B7 3 changes");
    EXPECT_EQ(history_step_caption(*state_, 0), "the first step kept");
}

}  // namespace
}  // namespace keld::test_editor
