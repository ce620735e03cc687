#include <gtest/gtest.h>

#include <array>
#include <string>

#include "editor_fixture.h"
#include "keld/editor/core/section_panel_frame_versions.h"
#include "keld/editor/frame/copy_view_swap.h"

namespace keld::test_editor {
namespace {

class SectionVersionsTest : public EditorFixture, public ::testing::Test {
  protected:
    float value(std::string_view id) const { return param(id).param->unmodulated_normalized(); }
    std::size_t steps() const { return state_->history.steps.size(); }
    std::string last_line() const { return state_->assist_log.back().text; }
};

TEST_F(SectionVersionsTest, FilterTakesOneSectionOfOneInstance) {
    struct Case {
        std::string_view prefix, section, id;
        bool passes;
    };
    constexpr std::array cases{
        Case{"", "EQ", "g_3", true},       Case{"", "EQ", "x2_g_3", false},
        Case{"x2_", "EQ", "x2_g_3", true}, Case{"x2_", "EQ", "x3_g_3", false},
        Case{"x2_", "EQ", "g_3", false},   Case{"", "TUNE", "g_3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + std::string(c.id));
        EXPECT_EQ(section_param_filter(c.prefix, c.section, c.id), c.passes);
    }
}

TEST_F(SectionVersionsTest, BStartsAsACopyOfAAndEachVersionKeepsItsChanges) {
    set("g_1", 0.2f);
    const std::size_t before = steps();
    switch_section_version(*state_, *setter_, "EQ", 1);
    EXPECT_FLOAT_EQ(value("g_1"), 0.2f);  // the sound is unchanged
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(last_line(), "EQ B: B starts as a copy of A; change it, then flip between A and B");

    set("g_1", 0.9f);    // B is changed
    set("speed", 0.7f);  // another section: never part of either version
    switch_section_version(*state_, *setter_, "EQ", 0);
    EXPECT_FLOAT_EQ(value("g_1"), 0.2f);
    EXPECT_EQ(last_line(), "EQ A: switched");
    set("speed", 0.1f);
    switch_section_version(*state_, *setter_, "EQ", 1);
    EXPECT_FLOAT_EQ(value("g_1"), 0.9f);
    EXPECT_FLOAT_EQ(value("speed"), 0.1f);
    EXPECT_EQ(last_line(), "EQ B: switched");

    const std::size_t lines = state_->assist_log.size();
    switch_section_version(*state_, *setter_, "EQ", 1);  // the current version: nothing
    EXPECT_EQ(state_->assist_log.size(), lines);
}

TEST_F(SectionVersionsTest, ACopysVersionsLiveApartFromTheMainSection) {
    {
        const CopyViewSwap swap(*state_, CopyView{0, 0});
        switch_section_version(*state_, *setter_, "EQ", 1);
        set("x2_g_1", 0.8f);
    }
    ASSERT_TRUE(state_->section_versions.contains("x2_EQ"));
    EXPECT_FALSE(state_->section_versions.contains("EQ"));
    EXPECT_EQ(state_->section_versions.at("x2_EQ").slots[0].front().first.rfind("x2_", 0), 0u);
    const float main_gain = value("g_1");
    {
        const CopyViewSwap swap(*state_, CopyView{0, 0});
        switch_section_version(*state_, *setter_, "EQ", 0);
    }
    EXPECT_NE(value("x2_g_1"), 0.8f);
    EXPECT_EQ(value("g_1"), main_gain);
}

TEST_F(SectionVersionsTest, LevelMatchHoldsTheLoudnessFromBeforeTheSwitch) {
    set("lmatch", 1.0f);
    state_->shared->level_match.loudness_now.store(0.25f);
    switch_section_version(*state_, *setter_, "TONE", 1);
    EXPECT_EQ(state_->shared->level_match.reference.load(), 0.25f);
    EXPECT_TRUE(state_->level_match_time.has_value());
    state_->shared->level_match.loudness_now.store(0.5f);
    switch_section_version(*state_, *setter_, "TONE", 0);
    EXPECT_EQ(state_->shared->level_match.reference.load(), 0.25f);  // a held reference stays
}

}  // namespace
}  // namespace keld::test_editor
