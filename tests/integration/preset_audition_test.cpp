// Factory presets heard through zt_keld.clap: the state that carries a preset sets the sound as
// the loader does and leaves the instance's own controls alone; a preset made hot is flagged;
// the light set (Init, one per category, one per Signature Styles group) sounds clean and at
// comparable loudness.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audition_cases.h"
#include "audition_sample.h"
#include "host/plugin_host.h"
#include "host/preset_audition.h"
#include "host/signal.h"
#include "keld/presets/preset_value.h"
#include "keld/state/plugin_state.h"

namespace {

using namespace testhost;
using keld::factory::ParamValue;

keld::PluginState state_of(PluginHost& host) {
    const auto bytes = host.save_state();
    EXPECT_TRUE(bytes) << bytes.error();
    const auto text = keld::state_stream_text(*bytes);
    EXPECT_TRUE(text) << text.error();
    auto record = keld::plugin_state_parse(*text);
    EXPECT_TRUE(record) << record.error();
    return *record;
}

double number(const keld::PluginState& s, const std::string& id) {
    const auto& v = s.params.at(id);
    using Kind = keld::StoredParamValue::Kind;
    return v.kind == Kind::f32 ? v.f32 : v.kind == Kind::i32 ? v.i32 : v.boolean ? 1.0 : 0.0;
}

TEST(PresetAudition, StateSetsTheSoundAndLeavesTheInstanceAlone) {
    auto loaded = PluginHost::load(KELD);
    ASSERT_TRUE(loaded) << loaded.error();
    PluginHost& host = **loaded;
    const keld::PluginState defaults = state_of(host);
    // The instance's own input gain, set by the user before the preset comes.
    const auto input = host.find_param("in");
    ASSERT_TRUE(input);
    const auto six = host.text_to_value(input->id, "6");
    ASSERT_TRUE(six);
    const std::array changes{ParamChange{input->id, *six, 0}};
    ASSERT_TRUE(host.flush(changes));
    const keld::PluginState before = state_of(host);

    const std::array values{ParamValue{"in", -12},   ParamValue{"out", 3},    ParamValue{"hpf", 200},
                            ParamValue{"t_on", 0},   ParamValue{"x2_air", 5}, ParamValue{"dlydiv", 3},
                            ParamValue{"vpan_1", 0}, ParamValue{"vdel_1", 30}};
    const keld::FactoryPreset fixture{"Fixture", "Utility", "A preset made for one test", values};
    const auto bytes = host.save_state();
    ASSERT_TRUE(bytes);
    const auto preset = preset_state(*bytes, fixture);
    ASSERT_TRUE(preset) << preset.error();
    ASSERT_TRUE(host.load_state(preset->bytes));
    const keld::PluginState after = state_of(host);

    struct Case {
        std::string id;
        double want;
    };
    const std::array cases{
        Case{"in", number(before, "in")},          // global: kept
        Case{"x2_air", number(before, "x2_air")},  // section copy: kept
        Case{"out", 3},
        Case{"hpf", 200},
        Case{"t_on", 0},
        Case{"dlydiv", 11},  // the factory division, remapped
        Case{"vpan_1", 0},
        Case{"vdel_1", 30},
        Case{"vfb_1", 100},  // derived: centred and late
        Case{"rev", number(defaults, "rev")},
        Case{"pnrv", number(defaults, "pnrv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_NEAR(number(after, c.id), c.want, 1e-4);
    }
    EXPECT_NE(number(before, "in"), number(defaults, "in"));
    EXPECT_EQ(preset->ceiling_dbfs, number(after, "ceil"));  // limiter on by default
    for (const auto& m : host.misbehaviour()) ADD_FAILURE() << m;
}

TEST(PresetAudition, HotPresetIsFlaggedInitIsNot) {
    const std::array hot_values{ParamValue{"out", 12}, ParamValue{"lon", 0}};
    const keld::FactoryPreset hot{"Hot Fixture", "Utility", "A preset made hot for one test", hot_values};
    const auto v = audition_preset(KELD, hot);
    ASSERT_TRUE(v) << v.error();
    EXPECT_TRUE(v->clips);
    EXPECT_TRUE(v->flagged());
    EXPECT_GT(v->peak_dbfs, 0.0);
    EXPECT_EQ(v->ceiling_dbfs, 0.0);

    const auto init = audition_preset(KELD, *keld::find_factory_preset("Init"));
    ASSERT_TRUE(init) << init.error();
    EXPECT_FALSE(init->flagged()) << init->failure;
    EXPECT_LT(init->peak_dbfs, init->ceiling_dbfs + OVER_CEILING_DB);
    // Init leaves the level where it was.
    EXPECT_NEAR(init->voiced_rms_dbfs, VOCAL_TAKE_RMS_DBFS, 3.0);
}

TEST(PresetAudition, LightSetHasEveryCategoryAndStyleGroup) {
    const auto light = audition_light_set();
    std::set<std::string_view> categories;
    std::set<const ParamValue*> chains;
    for (const keld::FactoryPreset* p : light) {
        categories.insert(p->category);
        if (p->category == "Signature Styles") chains.insert(keld::genre_base_chain(*p)->data());
    }
    EXPECT_EQ(light.front()->name, "Init");
    EXPECT_EQ(categories.size(), 9u);
    EXPECT_EQ(chains.size(), 17u);
}

// A user stepping through the presets hears no jumps in level: each of the light set lies within
// the bank report's window (scripts/presets/loudness_column.py) of the set's median. The levels
// come from scripts/presets/level_bank.py. (Under the sanitizers, of the sample audition_sample.h
// hears.)
TEST(PresetAudition, LightSetSitsAtComparableLoudness) {
    constexpr double WINDOW_DB = 3.0;
    std::vector<std::pair<std::string_view, double>> heard;
    for (const keld::FactoryPreset* p : audition_sample(audition_light_set())) {
        const auto v = audition_preset(KELD, *p);
        ASSERT_TRUE(v) << p->name << ": " << v.error();
        heard.emplace_back(p->name, v->voiced_rms_dbfs);
    }
    std::vector<double> levels;
    for (const auto& [name, rms] : heard) levels.push_back(rms);
    std::ranges::sort(levels);
    const std::size_t n = levels.size();
    ASSERT_GT(n, 0u);
    const double median = n % 2 == 1 ? levels[n / 2] : (levels[n / 2 - 1] + levels[n / 2]) / 2.0;
    for (const auto& [name, rms] : heard)
        EXPECT_NEAR(rms, median, WINDOW_DB) << name << " against the median " << median << " dBFS";
}

// One test per preset of the light set, by name, so that CTest hears them side by side.
class LightSet : public ::testing::TestWithParam<std::string_view> {};

TEST_P(LightSet, SoundsClean) {
    const keld::FactoryPreset* preset = keld::find_factory_preset(GetParam());
    ASSERT_NE(preset, nullptr);
    const auto v = audition_preset(KELD, *preset);
    ASSERT_TRUE(v) << v.error();
    EXPECT_FALSE(v->flagged()) << "voiced " << v->voiced_rms_dbfs << " dBFS RMS, peak " << v->peak_dbfs
                               << " dBFS, ceiling " << v->ceiling_dbfs << " dBFS, "
                               << 100.0 * v->at_ceiling_share << " % at it " << v->failure;
}

std::vector<std::string_view> light_set_names() {
    std::vector<std::string_view> names;
    for (const keld::FactoryPreset* p : audition_light_set()) names.push_back(p->name);
    return audition_sample(names);
}

// gtest asks for the list when the tests are registered, after static initialisation.
INSTANTIATE_TEST_SUITE_P(FactoryPresets, LightSet, ::testing::ValuesIn(light_set_names()),
                         audition_case_name);

// The section presets CI hears: the first item of every group, each through its own test.
TEST(SectionPresetAudition, StateAppliesTheItemToItsSectionOnly) {
    auto loaded = PluginHost::load(KELD);
    ASSERT_TRUE(loaded) << loaded.error();
    PluginHost& host = **loaded;
    // The EQ switched off beforehand: the item switches it on.
    const auto eq_on = host.find_param("eq_on");
    ASSERT_TRUE(eq_on);
    const std::array off{ParamChange{eq_on->id, 0.0, 0}};
    ASSERT_TRUE(host.flush(off));
    const keld::PluginState defaults = state_of(host);
    const std::array pairs{keld::SectionPresetPair{"g_4", -3.5}, keld::SectionPresetPair{"f_4", 300},
                           keld::SectionPresetPair{"t_5", 2.9}, keld::SectionPresetPair{"pneq", 20}};
    const keld::SectionPresetItem item{"Fixture", pairs};
    const auto bytes = host.save_state();
    ASSERT_TRUE(bytes);
    const auto state = section_preset_state(*bytes, "EQ", item);
    ASSERT_TRUE(state) << state.error();
    ASSERT_TRUE(host.load_state(state->bytes));
    const keld::PluginState after = state_of(host);
    EXPECT_EQ(number(after, "eq_on"), 1.0);
    EXPECT_NEAR(number(after, "g_4"), -3.5, 1e-4);
    EXPECT_NEAR(number(after, "f_4"), 300, 1e-2);
    EXPECT_EQ(number(after, "t_5"), 2.0);  // a choice is cut toward zero
    EXPECT_NEAR(number(after, "pneq"), 20, 1e-4);
    for (const char* kept : {"g_5", "wdeq", "rev", "hpf", "in"})
        EXPECT_EQ(number(after, kept), number(defaults, kept)) << kept;
    EXPECT_FALSE(section_preset_state(*bytes, "NO SUCH SECTION", item));
}

TEST(SectionPresetAudition, LightSetHasEveryGroupOnce) {
    const auto light = section_audition_set(false);
    EXPECT_EQ(light.size(), 316u);
    EXPECT_EQ(section_audition_set(true).size(), 4574u);
    for (const SectionPresetEntry& e : light)
        EXPECT_EQ(keld::factory_section_presets(e.title).empty(), false);
}

class SectionLightSet : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SectionLightSet, SoundsClean) {
    const SectionPresetEntry e = section_audition_set(false).at(GetParam());
    const auto v = audition_section_preset(KELD, e.title, *e.item);
    ASSERT_TRUE(v) << v.error();
    EXPECT_FALSE(v->flagged()) << e.title << " / " << e.group << " / " << e.item->name << ": voiced "
                               << v->voiced_rms_dbfs << " dBFS RMS, peak " << v->peak_dbfs
                               << " dBFS, ceiling " << v->ceiling_dbfs << " dBFS, "
                               << 100.0 * v->at_ceiling_share << " % at it " << v->failure;
}

std::string section_test_name(const ::testing::TestParamInfo<std::size_t>& info) {
    const SectionPresetEntry e = section_audition_set(false).at(info.param);
    std::string name = std::to_string(info.index) + "_";
    for (const char c : std::string(e.title) + " " + std::string(e.item->name))
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    return name;
}

std::vector<std::size_t> section_indices() {
    std::vector<std::size_t> all(section_audition_set(false).size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    return audition_sample(all);
}

INSTANTIATE_TEST_SUITE_P(FactorySectionPresets, SectionLightSet, ::testing::ValuesIn(section_indices()),
                         section_test_name);

}  // namespace
