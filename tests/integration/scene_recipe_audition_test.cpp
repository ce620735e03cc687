// The Hook, Bridge and Ad-Lib versions of every Signature Styles preset that carries its own scene
// recipe, heard through zt_keld.clap as the factory load fills those scenes: none is silent,
// clipping or not finite. One test per recipe row, so that CTest hears them side by side. The
// state heard carries the recipe's changes on top of the preset.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audition_cases.h"
#include "audition_sample.h"
#include "host/plugin_host.h"
#include "host/preset_audition.h"
#include "keld/assistant/scene_recipes_table.h"
#include "keld/assistant/section_style_changes.h"
#include "keld/presets/factory_preset.h"
#include "keld/state/plugin_state.h"

namespace {

using namespace testhost;

constexpr std::string_view TYPE_NAMES[] = {"Hook", "Bridge", "Ad-Lib"};

keld::PluginState parsed(std::span<const std::uint8_t> bytes) {
    const auto text = keld::state_stream_text(bytes);
    EXPECT_TRUE(text) << text.error();
    auto record = keld::plugin_state_parse(*text);
    EXPECT_TRUE(record) << record.error();
    return *record;
}

double number(const keld::PluginState& s, std::string_view id) {
    const auto& v = s.params.at(std::string(id));
    using Kind = keld::StoredParamValue::Kind;
    return v.kind == Kind::f32 ? v.f32 : v.kind == Kind::i32 ? v.i32 : v.boolean ? 1.0 : 0.0;
}

// What is heard is the scene version: the preset's state with the recipe's changes on top, each
// worked out from the preset's own values.
TEST(SceneRecipeState, CarriesTheRecipesChangesOnThePreset) {
    auto loaded = PluginHost::load(KELD);
    ASSERT_TRUE(loaded) << loaded.error();
    const auto fresh = (*loaded)->save_state();
    ASSERT_TRUE(fresh) << fresh.error();
    const keld::FactoryPreset* preset = keld::find_factory_preset("Diva Ballad");
    ASSERT_NE(preset, nullptr);
    const auto as_loaded = preset_state(*fresh, *preset);
    ASSERT_TRUE(as_loaded) << as_loaded.error();
    const keld::PluginState base = parsed(as_loaded->bytes);
    for (int type = 1; type <= 3; ++type) {
        SCOPED_TRACE(TYPE_NAMES[type - 1]);
        const auto version = scene_version_state(*fresh, *preset, type);
        ASSERT_TRUE(version) << version.error();
        const keld::PluginState heard = parsed(version->bytes);
        const auto changes = keld::section_style_changes(
            preset->name, type, [&](std::string_view id) { return static_cast<float>(number(base, id)); });
        ASSERT_FALSE(changes.empty());
        for (const auto& [id, value] : changes) EXPECT_NEAR(number(heard, id), value, 1e-3) << id;
    }
}

class SceneRecipe : public ::testing::TestWithParam<std::string_view> {};

TEST_P(SceneRecipe, VersionsSoundClean) {
    const keld::FactoryPreset* preset = keld::find_factory_preset(GetParam());
    ASSERT_NE(preset, nullptr);
    for (int type = 1; type <= 3; ++type) {
        SCOPED_TRACE(TYPE_NAMES[type - 1]);
        const auto v = audition_scene_version(KELD, *preset, type);
        ASSERT_TRUE(v) << v.error();
        EXPECT_FALSE(v->flagged()) << "voiced " << v->voiced_rms_dbfs << " dBFS RMS, peak " << v->peak_dbfs
                                   << " dBFS, ceiling " << v->ceiling_dbfs << " dBFS, "
                                   << 100.0 * v->at_ceiling_share << " % at it " << v->failure;
    }
}

std::vector<std::string_view> recipe_names() {
    std::vector<std::string_view> names;
    for (const keld::SceneRecipe& row : keld::signature_scene_recipes()) names.push_back(row.name);
    return audition_sample(names);
}

INSTANTIATE_TEST_SUITE_P(SignatureStyles, SceneRecipe, ::testing::ValuesIn(recipe_names()),
                         audition_case_name);

}  // namespace
