/*
 * Checks what happens to a user's own section chain when a preset is loaded: ask_keep_chain opens
 * a question, or acts at once on the stored setting, and answer_chain_question then closes it and
 * applies the choice. An answer is stored only if chain_question_never was set between those two
 * calls. Results are read back from the persisted fields, the undo history and the assist log,
 * where both the wording and the number of lines matter.
 */
#include "keld/editor/presets/chain_question.h"

#include <gtest/gtest.h>

#include <fstream>

#include "editor_fixture.h"
#include "keld/editor/core/param_change.h"

namespace keld::test_editor {
namespace {

class ChainQuestionFlow : public EditorFixture, public ::testing::Test {
  protected:
    PersistedFields& fields() { return state_->params->fields; }
    // Two copies and one option set give the counts that the reasons text must report: "2 section
    // copies, options on 1 section". The section order stays standard, so it adds no reason.
    void make_own_chain() {
        *fields().section_copies.write() = {{1, 0}, {2, 0}};
        CopyOpt parallel;
        parallel.parallel = true;
        *fields().section_opts.write() = {{1, parallel}};
    }
    [[nodiscard]] std::string last_line() const { return state_->assist_log.back().text; }
};

TEST_F(ChainQuestionFlow, StandardChainNeverAsksWhateverTheAnswer) {
    for (const ChainOnPreset answer : {ChainOnPreset::ask, ChainOnPreset::standard}) {
        ASSERT_TRUE(write_chain_on_preset(answer));
        ask_keep_chain(*state_, "Airy");
        EXPECT_FALSE(state_->chain_question);
        EXPECT_EQ(state_->assist_log.size(), 1u);
        EXPECT_TRUE(state_->history.steps.empty());
    }
}

TEST_F(ChainQuestionFlow, AskThenStandardResetsTheChainInOneNamedStep) {
    make_own_chain();
    // A leftover tick is planted first because opening a question must clear it; otherwise this
    // answer would be stored although the user never ticked it.
    state_->chain_question_never = true;
    ask_keep_chain(*state_, "Airy");
    ASSERT_TRUE(state_->chain_question);
    EXPECT_EQ(state_->chain_question->reasons, "2 section copies, options on 1 section");
    EXPECT_FALSE(state_->chain_question_never);

    answer_chain_question(*state_, ChainChoice::standard);
    EXPECT_FALSE(state_->chain_question);
    EXPECT_TRUE(fields().section_copies.read()->empty());
    EXPECT_TRUE(fields().section_opts.read()->empty());
    EXPECT_EQ(current_chain_order(*state_), DEFAULT_ORDER);
    // Copies, options and order are reset together, so a single undo has to bring them all back.
    ASSERT_EQ(state_->history.names.size(), 1u);
    EXPECT_EQ(state_->history.names.back(), "Standard chain");
    EXPECT_EQ(last_line(), "\"Airy\" on the standard chain: standard order, no copies.");
    EXPECT_EQ(read_chain_on_preset(), ChainOnPreset::ask);  // not ticked: nothing stored
}

TEST_F(ChainQuestionFlow, EscapeKeepsAndStoresKeepWhenTicked) {
    make_own_chain();
    ask_keep_chain(*state_, "Airy");
    answer_chain_question(*state_, ChainChoice::keep);
    EXPECT_EQ(state_->assist_log.size(), 1u);  // no tick: no message
    EXPECT_EQ(fields().section_copies.read()->size(), 2u);

    // The first answer stored nothing, so the question opens again. The tick has to come after
    // this call, since asking clears it.
    ask_keep_chain(*state_, "Airy");
    state_->chain_question_never = true;
    answer_chain_question(*state_, ChainChoice::keep);
    EXPECT_EQ(read_chain_on_preset(), ChainOnPreset::keep);
    EXPECT_EQ(last_line(), "I'll keep your chain when you load presets (change it in CHAIN PRESETS).");

    ask_keep_chain(*state_, "Next");  // kept without asking
    EXPECT_FALSE(state_->chain_question);
    EXPECT_EQ(fields().section_copies.read()->size(), 2u);
}

TEST_F(ChainQuestionFlow, StoredStandardResetsWithoutAsking) {
    // An own chain is needed here: on the standard chain there would be nothing to reset.
    make_own_chain();
    ASSERT_TRUE(write_chain_on_preset(ChainOnPreset::standard));
    ask_keep_chain(*state_, "Airy");
    EXPECT_FALSE(state_->chain_question);
    EXPECT_TRUE(fields().section_copies.read()->empty());
    EXPECT_EQ(last_line(),
              "\"Airy\" loaded on the standard chain (your setting: STANDARD; change it in CHAIN PRESETS).");
}

TEST_F(ChainQuestionFlow, ButtonsConfirmOnlyAStoredAnswer) {
    chain_question_click(*state_);
    EXPECT_EQ(read_chain_on_preset(), ChainOnPreset::keep);
    EXPECT_EQ(last_line(), "OK, I'll keep your chain when you load presets (no question).");
    EXPECT_EQ(chain_question_caption(ChainOnPreset::keep), "ASK ME AGAIN: CHAIN");
    EXPECT_EQ(chain_question_hint(ChainOnPreset::keep).substr(0, 23), "You chose \"KEEP MINE\" f");
    chain_question_click(*state_);
    EXPECT_EQ(read_chain_on_preset(), ChainOnPreset::ask);
    EXPECT_EQ(last_line(), "OK: KEEP YOUR CHAIN? will pop up again each time you load a preset.");

    const std::size_t lines = state_->assist_log.size();
    // Three clicks bring the setting round to ask again, and none of them may add a log line.
    for (int i = 0; i < 3; ++i) chain_on_preset_click(*state_);
    EXPECT_EQ(read_chain_on_preset(), ChainOnPreset::ask);
    EXPECT_EQ(state_->assist_log.size(), lines);
    EXPECT_EQ(chain_on_preset_button_caption(ChainOnPreset::standard), "PRESETS: STANDARD");

    // An answer that cannot be stored is told, and no "OK" line follows.
    std::filesystem::remove_all(folders_.home() / ".config");
    // A plain file now stands where the directory was, so no path below it can be created and the
    // store must fail.
    std::ofstream(folders_.home() / ".config") << "x";
    chain_question_click(*state_);
    EXPECT_EQ(state_->assist_log.size(), lines + 1);
    EXPECT_NE(last_line().find("chain_on_preset.txt"), std::string::npos) << last_line();
}

}  // namespace
}  // namespace keld::test_editor
