#include <gtest/gtest.h>

#include "keld/editor/panels/duck_sources.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

class DuckSourcesTest : public UiFixture, public ::testing::Test {
  protected:
    bool on(std::string_view id) const { return param(id).param->unmodulated_plain() > 0.5f; }
    void switches(bool off, bool sc, bool both) {
        set("duckoff", off ? 1.0f : 0.0f);
        set("ducksc", sc ? 1.0f : 0.0f);
        set("duckboth", both ? 1.0f : 0.0f);
    }
    void choose(bool vocal, bool beat) { set_duck_sources(*state_, *setter_, param("dlyduck"), vocal, beat); }
    float percent(std::string_view id) const { return param(id).param->unmodulated_plain(); }
};

TEST_F(DuckSourcesTest, SwitchesStandForTheSources) {
    struct Case {
        bool off, sc, both;
        DuckSources want;
    };
    const std::array cases{Case{true, true, true, {false, false}}, Case{false, false, false, {true, false}},
                           Case{false, true, false, {false, true}}, Case{false, true, true, {true, true}},
                           Case{false, false, true, {true, false}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.off << c.sc << c.both);
        switches(c.off, c.sc, c.both);
        EXPECT_EQ(duck_sources(*state_), c.want);
    }
}

TEST_F(DuckSourcesTest, ClicksFromVocalThroughBeatAndBack) {
    switches(false, false, false);  // VOCAL
    set("dlyduck", 0.3f);
    choose(true, true);  // BEAT clicked
    EXPECT_EQ(duck_sources(*state_), (DuckSources{true, true}));
    EXPECT_TRUE(on("ducksc") && on("duckboth") && !on("duckoff"));
    choose(false, true);  // VOCAL clicked: only "duckboth" clears
    EXPECT_TRUE(on("ducksc") && !on("duckboth") && !on("duckoff"));
    choose(false, false);  // BEAT clicked: "duckoff" alone
    EXPECT_TRUE(on("duckoff") && on("ducksc") && !on("duckboth"));
    EXPECT_TRUE(state_->history.steps.empty()) << "no undo step";
}

TEST_F(DuckSourcesTest, ZeroAmountRisesToFiftyWithItsLineOnlyForTheShownEffect) {
    switches(true, false, false);
    const std::size_t lines = state_->assist_log.size();
    choose(true, false);
    EXPECT_NEAR(percent("dlyduck"), 50.0f, 0.01f);
    EXPECT_EQ(percent("revduck"), 0.0f);
    ASSERT_EQ(state_->assist_log.size(), lines + 1);
    EXPECT_EQ(state_->assist_log.back().text,
              "Ducking set to 50% so you can hear it (turn the DUCKING knob to taste).");
    choose(true, true);
    EXPECT_EQ(state_->assist_log.size(), lines + 1) << "an audible amount is left alone";
}

TEST_F(DuckSourcesTest, BeatCountsForTwoSecondsAfterTheLastLoudSidechainValue) {
    TakeRecorder& take = *state_->shared->take;
    EXPECT_FALSE(beat_present(*state_, 10.0)) << "no sidechain input";
    take.sidechain_connected.store(1);
    take.sidechain_ring[17].store(-0.5f);
    EXPECT_TRUE(beat_present(*state_, 10.0));
    take.sidechain_ring[17].store(0.00005f);
    EXPECT_TRUE(beat_present(*state_, 11.5));
    EXPECT_FALSE(beat_present(*state_, 12.5));
    EXPECT_EQ(state_->last_beat_seen, 10.0);
}

TEST_F(DuckSourcesTest, RowHintsAndClicksOnTheDelayAndReverbTabs) {
    switches(false, false, false);
    set("dlyduck", param("dlyduck").param->plain_to_normalized(30.0f));
    const auto row = [&] { sidechain_hint(ui_, *setter_, *state_, 0.0f, 1.0); };
    // VOCAL sits after the "DUCK" label; find it by its hover text.
    float vocal_x = -1;
    for (float x = 0; x < 120 && vocal_x < 0; x += 2) {
        state_->hint.clear();
        frame(x, 20, false, row);
        if (state_->hint.starts_with("VOCAL")) vocal_x = x;
    }
    ASSERT_GE(vocal_x, 0.0f);
    EXPECT_EQ(state_->hint,
              "VOCAL ducking ON: click to switch it off. When on, the effect dips while you sing and comes "
              "back in the "
              "gaps. VOCAL and BEAT can both be on. Delay and Reverb share these switches. Amount: DUCKING "
              "knob (30%).");
    state_->hint.clear();
    frame(vocal_x + 60, 20, false, row);
    EXPECT_NE(state_->hint.find("BEAT ducking OFF"), std::string::npos);
    EXPECT_NE(state_->hint.find("No beat is reaching ZT KELD's sidechain right now"), std::string::npos);
    click(vocal_x + 60, 20, row);
    EXPECT_EQ(duck_sources(*state_), (DuckSources{true, true}));
    state_->selected_tab = 10;
    state_->hint.clear();
    frame(vocal_x, 20, false, row);
    EXPECT_NE(state_->hint.find("DUCKING knob (0%)"), std::string::npos) << "the reverb's amount";
}

}  // namespace
}  // namespace keld::test_editor
