#include "keld/editor/perform/arp_presets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "keld/editor/perform/arp_pattern.h"
#include "keld/presets/section_preset_table.h"

namespace keld {
namespace {

using test_editor::Gesture;

class ArpPresets : public test_editor::EditorFixture, public ::testing::Test {
  protected:
    float plain(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    std::vector<ArpStep> grid() const { return *state_->params->fields.arp_grid.read(); }
    // The ids set, one entry per complete gesture, in order.
    std::vector<std::string> gesture_ids() const {
        std::vector<std::string> ids;
        for (const Gesture& g : host_->gestures)
            if (g.kind == Gesture::Set) ids.push_back(state_->param_list.entries[g.index].id);
        return ids;
    }
};

TEST(ArpPresetTable, NamesAreUniqueAndEveryIdIsAParameter) {
    const auto presets = arp_presets();
    ASSERT_EQ(presets.size(), 30u);
    EXPECT_EQ(presets.front().name, "Pop Sparkle");
    EXPECT_EQ(presets.back().name, "Clear Words Arp");
    std::set<std::string_view> names;
    for (const ArpPreset& p : presets) {
        SCOPED_TRACE(std::string(p.name));
        EXPECT_TRUE(names.insert(p.name).second);
        EXPECT_GE(arp_pattern_length(p.pattern), 2u);
        EXPECT_EQ(find_arp_preset(p.name), &p);
    }
    EXPECT_EQ(find_arp_preset("voice chords pop"), nullptr);
    EXPECT_EQ(find_arp_preset(""), nullptr);
}

TEST_F(ArpPresets, TableIdsNameParameters) {
    for (const ArpPreset& p : arp_presets())
        for (const ArpValue& v : p.params)
            EXPECT_TRUE(state_->param_list.find(v.id)) << p.name << " " << v.id;
    for (const ArpValue& v : ARP_PRESET_RESETS) EXPECT_TRUE(state_->param_list.find(v.id)) << v.id;
}

TEST_F(ArpPresets, VoiceChordsPopGesturesInOrderAsOneUndoStep) {
    set("arpch", param("arpch").param->plain_to_normalized(5.0f));
    set("arpsn", param("arpsn").param->plain_to_normalized(3.0f));
    const std::size_t steps_before = state_->history.steps.size();
    const ArpPreset* preset = find_arp_preset("Voice Chords Pop");
    ASSERT_NE(preset, nullptr);
    apply_arp_preset(*setter_, *state_, *preset);

    const std::vector<std::string> want{"arpsib", "arpmap",  "arpgrd", "arpatk",  "arpdec", "arpsus",
                                        "arprel", "arptone", "arpeng", "arphold", "arpsrc", "arpmap",
                                        "arpdir", "arprat",  "arpgat", "arpsw",   "arprng", "arpvc",
                                        "arpmix", "arpsn",   "arp_on"};
    EXPECT_EQ(gesture_ids(), want);
    for (std::size_t i = 0; i < host_->gestures.size(); i += 3) {
        EXPECT_EQ(host_->gestures[i].kind, Gesture::Begin);
        EXPECT_EQ(host_->gestures[i + 2].kind, Gesture::End);
    }
    EXPECT_EQ(plain("arpch"), 5.0f);
    EXPECT_EQ(plain("arpsn"), 16.0f);
    EXPECT_EQ(plain("arp_on"), 1.0f);
    EXPECT_EQ(plain("arpmap"), 1.0f);
    EXPECT_EQ(state_->history.steps.size(), steps_before + 1);
    EXPECT_EQ(grid(), arp_grid_from_pattern(preset->pattern));
    EXPECT_EQ(state_->assist_log.back().text,
              "KELD ARP: Voice Chords Pop \u2014 Sing any note: it picks the pop chord (I-V-vi-IV) your note "
              "belongs to and runs up it under you.");
}

TEST_F(ArpPresets, EmptyPatternKeepsStepCountAndGrid) {
    set("arpsn", param("arpsn").param->plain_to_normalized(7.0f));
    const auto before = grid();
    apply_arp_preset(*setter_, *state_,
                     ArpPreset{.name = "n", .description = "d", .params = {}, .pattern = ""});
    EXPECT_EQ(plain("arpsn"), 7.0f);
    EXPECT_EQ(plain("arp_on"), 1.0f);
    EXPECT_EQ(grid(), before);
}

TEST_F(ArpPresets, BrokenGridLockWritesNoGrid) {
    state_->params->fields.arp_grid.lock().mark_broken();
    apply_arp_preset(*setter_, *state_, *find_arp_preset("Choir Stack"));
    EXPECT_EQ(plain("arpsn"), 2.0f);
    EXPECT_FALSE(state_->params->fields.arp_grid.read());
}

// The KELD ARP section presets named after a pattern preset carry its controls and step count,
// so the sound matches the grid the section preset picker installs for that name.
TEST(ArpPresetTable, EachPatternIsOneSectionPresetWithItsControls) {
    std::size_t patterns_in_group[2] = {0, 0}, sizes[2] = {0, 0};
    constexpr std::string_view GROUPS[2] = {"VOICE CHORDS, WALKS, SHAPES & CHOP (v0.40)", "STYLES"};
    for (const ArpPreset& preset : arp_presets()) {
        SCOPED_TRACE(std::string(preset.name));
        std::size_t found = 0;
        for (const SectionPresetGroup& g : factory_section_presets("KELD ARP"))
            for (const SectionPresetItem& item : g.items) {
                if (item.name != preset.name) continue;
                ++found;
                EXPECT_TRUE(g.name == GROUPS[0] || g.name == GROUPS[1]) << g.name;
                std::vector<std::pair<std::string_view, double>> have, want;
                for (const SectionPresetPair& p : item.pairs) have.emplace_back(p.id, p.value);
                for (const ArpValue& v : preset.params) want.emplace_back(v.id, v.value);
                want.emplace_back("arpsn", static_cast<double>(arp_pattern_length(preset.pattern)));
                EXPECT_EQ(have, want);
            }
        EXPECT_EQ(found, 1u);
    }
    for (const SectionPresetGroup& g : factory_section_presets("KELD ARP"))
        for (std::size_t k = 0; k < 2; ++k) {
            if (g.name != GROUPS[k]) continue;
            sizes[k] = g.items.size();
            for (const SectionPresetItem& item : g.items)
                patterns_in_group[k] += find_arp_preset(item.name) ? 1 : 0;
        }
    // Most of each of the two groups are pattern presets.
    for (std::size_t k = 0; k < 2; ++k) EXPECT_GT(2 * patterns_in_group[k], sizes[k]) << GROUPS[k];
}

}  // namespace
}  // namespace keld
