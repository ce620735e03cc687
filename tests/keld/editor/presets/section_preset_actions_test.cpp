#include "keld/editor/presets/section_preset_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "keld/editor/perform/arp_grid_field.h"
#include "keld/editor/perform/arp_presets.h"
#include "keld/editor/presets/preset_base.h"
#include "keld/params/param_classifiers.h"
#include "keld/presets/user_files.h"

namespace keld::test_editor {
namespace {

class SectionPresetApply : public EditorFixture, public ::testing::Test {
  protected:
    float plain(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    float value(std::string_view id) const { return param(id).param->unmodulated_normalized(); }
    // Moves the parameter away from its default.
    void nudge(std::string_view id) {
        const float d = param(id).param->default_normalized();
        set(id, d > 0.5f ? d - 0.3f : d + 0.3f);
    }
    std::vector<SectionName> section_names() const { return *state_->params->fields.section_names.read(); }
};

TEST_F(SectionPresetApply, InitSetsTheSectionsTakingPartParametersToTheirDefaults) {
    const std::vector<std::string_view> kept{"eq_on", "eqmix", "pneq", "wdeq", "in", "dlyfb", "x2_g_4"};
    for (const std::string_view id :
         {"g_4", "f_7", "t_2", "eq_on", "eqmix", "pneq", "wdeq", "in", "dlyfb", "x2_g_4"})
        nudge(id);
    std::vector<std::pair<std::string_view, float>> before;
    for (const std::string_view id : kept) before.emplace_back(id, value(id));
    *state_->params->fields.locks.write() = {"EQ"};  // a section preset ignores the section's lock

    apply_factory_section_preset(*setter_, *state_, "EQ", "INIT", {}, 0);

    for (const EditorParam& e : state_->param_list.entries) {
        if (param_section(e.id) != "EQ" || is_global_param(e.id) || e.id == "eq_on" || e.id == "eqmix" ||
            is_pan_width_param(e.id))
            continue;
        EXPECT_EQ(e.ref.param->unmodulated_normalized(), e.ref.param->default_normalized()) << e.id;
    }
    for (const auto& [id, v] : before) EXPECT_EQ(value(id), v) << id;
    EXPECT_EQ(section_names(), (std::vector<SectionName>{{"EQ", "INIT"}}));
    EXPECT_EQ(state_->section_preset_positions.at("EQ"), 0u);
    EXPECT_EQ(state_->history.steps.size(), 1u);
    EXPECT_EQ(state_->assist_log.back().text, "EQ: \"INIT\".");
    EXPECT_TRUE(state_->preset_base_request);
}

TEST_F(SectionPresetApply, AFactoryEntrySetsItsValuesWholeNumbersCutAndSwitchesTheSectionOn) {
    set("eq_on", 0.0f);
    *state_->params->fields.section_names.write() = {{"DELAY", "Slap"}, {"EQ", "Old"}};
    constexpr std::array<SectionPresetPair, 3> pairs{{{"g_4", -3.5}, {"f_4", 300}, {"t_4", 2.9}}};
    apply_factory_section_preset(*setter_, *state_, "EQ", "Remove Mud", pairs, 7);
    EXPECT_NEAR(plain("g_4"), -3.5f, 0.01f);
    EXPECT_NEAR(plain("f_4"), 300.0f, 0.5f);
    EXPECT_EQ(plain("t_4"), 2.0f);
    EXPECT_EQ(plain("eq_on"), 1.0f);
    EXPECT_EQ(section_names(), (std::vector<SectionName>{{"DELAY", "Slap"}, {"EQ", "Remove Mud"}}));
    EXPECT_EQ(state_->section_preset_positions.at("EQ"), 7u);
}

// A double the entry does not place stands in front by its pan and delay: voice 1 at pan 0 and
// its default 12 ms gives round(cos(0) x (12 x 0.343 + 1.5) / 10 x 100) = 56.
TEST_F(SectionPresetApply, DoublesTheEntryLeavesOpenGetFrontBackFromPanAndDelay) {
    set("vback_1", 1.0f);
    constexpr std::array<SectionPresetPair, 3> pairs{{{"vpan_1", 0}, {"vfb_2", -30}, {"vdel_3", 100}}};
    apply_factory_section_preset(*setter_, *state_, "DOUBLER", "Pair", pairs, 1);
    EXPECT_EQ(plain("vfb_1"), 56.0f);
    EXPECT_EQ(value("vback_1"), 0.0f);
    EXPECT_EQ(plain("vfb_2"), -30.0f);  // listed: kept as listed
    // Voice 3: pan -40, 100 ms is past 10 m: g = 1, cos(0.2 pi) = 0.809.
    EXPECT_EQ(plain("vfb_3"), 81.0f);
}

TEST_F(SectionPresetApply, LockedHarmonyVoicesAreSparedOnlyByFactoryEntries) {
    set("hlock_2", 1.0f);
    set_param_plain(*setter_, *state_, "hpan_2", 20);
    set_param_plain(*setter_, *state_, "hpan_3", 20);
    host_->gestures.clear();
    constexpr std::array<SectionPresetPair, 2> pairs{{{"hpan_2", -50}, {"hpan_3", -50}}};
    apply_factory_section_preset(*setter_, *state_, "HARMONY", "Wide", pairs, 1);
    EXPECT_EQ(plain("hpan_2"), 20.0f);
    EXPECT_EQ(plain("hpan_3"), -50.0f);

    state_->section_presets.push_back(
        {"HARMONY",
         "Mine",
         {{"hpan_2", static_cast<float>(param("hpan_2").param->plain_to_normalized(-70))},
          {"dlyfb", 1.0f},
          {"in", 1.0f}}});
    const float dlyfb = value("dlyfb"), in = value("in");
    apply_user_section_preset(*setter_, *state_, "HARMONY", 0, 12);
    EXPECT_NEAR(plain("hpan_2"), -70.0f, 0.01f);
    // Pairs of other sections and plug-in-wide pairs are never applied from the file.
    EXPECT_EQ(value("dlyfb"), dlyfb);
    EXPECT_EQ(value("in"), in);
    EXPECT_EQ(plain("h_on"), 1.0f);
    EXPECT_EQ(state_->section_preset_positions.at("HARMONY"), 12u);
    EXPECT_EQ(state_->assist_log.back().text, "HARMONY: \"Mine\".");
}

TEST_F(SectionPresetApply, AnArpEntryNamedLikeAnArpPresetBringsItsGrid) {
    const ArpPreset* arp = nullptr;
    for (const ArpPreset& p : arp_presets())
        if (!p.pattern.empty()) arp = &p;
    ASSERT_NE(arp, nullptr);
    replace_arp_grid(*state_, std::vector<ArpStep>(ARP_GRID_STEPS));
    apply_factory_section_preset(*setter_, *state_, "KELD ARP", arp->name, {}, 3);
    EXPECT_FALSE(arp_grid_changed(read_arp_grid(*state_), arp_grid_32(arp_grid_from_pattern(arp->pattern))));
}

TEST_F(SectionPresetApply, SaveReplacesSameNamedEntriesAndDeleteWritesTheFile) {
    set_param_plain(*setter_, *state_, "g_4", 5);
    // Another editor's saves reach the file after this editor read it: they are kept.
    ASSERT_TRUE(update_section_presets([](std::vector<SectionPreset>& list) {
        list = {{"EQ", "Mine", {}}, {"DELAY", "Mine", {}}, {"EQ", "My eq 3", {}}};
    }));
    state_->section_presets.clear();
    state_->section_preset_name_text = "  Mine ";
    save_section_preset(*state_, "EQ");
    ASSERT_EQ(state_->section_presets.size(), 3u);
    const SectionPreset& saved = state_->section_presets.back();
    EXPECT_EQ(saved.name, "Mine");
    EXPECT_EQ(saved.section, "EQ");
    EXPECT_EQ(saved.ver, 49u);
    EXPECT_TRUE(state_->section_preset_name_text.empty());
    EXPECT_EQ(state_->assist_log.back().text, "Saved eq preset \"Mine\".");
    for (const ParamValue& v : saved.values) {
        EXPECT_EQ(param_section(v.id), "EQ") << v.id;
        EXPECT_FALSE(is_global_param(v.id)) << v.id;
    }
    EXPECT_TRUE(std::ranges::any_of(saved.values, [](const ParamValue& v) { return v.id == "g_4"; }));
    EXPECT_EQ(load_section_presets().list, state_->section_presets);

    save_section_preset(*state_, "EQ");  // no name: the first free default after the count
    EXPECT_EQ(state_->section_presets.back().name, "My eq 4");

    delete_user_section_preset(*state_, 0);
    EXPECT_EQ(state_->section_presets.front().section, "EQ");
    EXPECT_EQ(load_section_presets().list, state_->section_presets);
}

}  // namespace
}  // namespace keld::test_editor
