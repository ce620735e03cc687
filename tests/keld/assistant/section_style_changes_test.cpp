/*
 * Checks how a section's type changes the loaded sound. A map of parameter values stands in for
 * the sound and is handed over as a lookup function; what comes back is an ordered list of
 * parameter ids with their new absolute values. Names found in the recipe table follow their own
 * row, other names fall back to generic rules, and types outside 1 to 3 give an empty list. The
 * order of the list counts as much as its values, so most cases are compared entry by entry. The
 * table itself is checked first, against the factory presets and the real parameters.
 */
#include "keld/assistant/section_style_changes.h"

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keld/assistant/scene_recipes_table.h"
#include "keld/params/keld_params.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/params_init.h"

namespace keld {
namespace {

using Values = std::map<std::string, float, std::less<>>;

// The returned function keeps a reference to the map, so the map has to outlive it. An id the map
// lacks reads as 0, which lets a case leave out parameters: a hook on a sound without "dbl" starts
// from 0.
SceneValueLookup lookup_of(const Values& values) {
    return [&values](std::string_view id) {
        // The map's std::less<> lets find take the string_view directly, without building a
        // string.
        const auto it = values.find(id);
        return it != values.end() ? it->second : 0.0f;
    };
}

// Order is part of the expectation: the same ids in another order fail. The size check comes first
// so that got[i] stays in bounds; when it fails it leaves this helper only, and the calling test
// goes on.
void expect_changes(const SceneChanges& got, const SceneChanges& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(std::string(want[i].first));
        EXPECT_EQ(got[i].first, want[i].first);
        EXPECT_NEAR(got[i].second, want[i].second, 1e-4f);
    }
}

// The rows name Signature Styles presets of the bank, once each, and only real parameters;
// a set value lies in its parameter's range.
TEST(SceneRecipesTable, RowsNameStylePresetsAndRealParameters) {
    const auto rows = signature_scene_recipes();
    ASSERT_EQ(rows.size(), SCENE_RECIPE_COUNT);
    // The literal pins the table's length apart from the constant, so adding or dropping a row
    // means changing this number too.
    ASSERT_EQ(rows.size(), 191u);

    const auto params = keld_params_default(true);
    // The map holds plain pointers to the parameters reached through params, which therefore has
    // to stay alive until the last row is checked.
    std::map<std::string, const fw::Param*, std::less<>> by_id;
    for (const fw::ParamEntry& e : param_map(*params)) by_id.emplace(e.id, e.param);

    std::map<std::string_view, int> seen;
    for (const SceneRecipe& row : rows) {
        SCOPED_TRACE(std::string(row.name));
        // A name not yet seen starts at 0 and counts to 1; a second row with the same name would
        // reach 2 and fail.
        EXPECT_EQ(++seen[row.name], 1);
        const FactoryPreset* preset = find_factory_preset(row.name);
        ASSERT_NE(preset, nullptr);
        // Comparing the found name again demands the exact spelling, whatever the search itself
        // accepts.
        EXPECT_EQ(preset->name, row.name);
        EXPECT_EQ(preset->category, "Signature Styles");
        for (const auto& groups : row.types) {
            // Each section type needs at least its first group; later groups may be empty.
            EXPECT_FALSE(groups[0].empty());
            for (const ChangeGroup group : groups)
                for (const RecipeChange& c : group) {
                    SCOPED_TRACE(std::string(c.id));
                    const auto it = by_id.find(c.id);
                    ASSERT_NE(it, by_id.end());
                    // Only a set carries a final value. The other operations hold an amount
                    // applied to the current sound, such as "dbl + 3" or "dist x 0.5", so the
                    // parameter's range says nothing about them.
                    if (c.op != RecipeOp::set) continue;
                    // The range ends are the plain values at normalized 0 and 1. Taking min and
                    // max below keeps the check right for a parameter whose plain value falls as
                    // the normalized one rises.
                    const double lo = it->second->normalized_to_plain(0.0),
                                 hi = it->second->normalized_to_plain(1.0);
                    EXPECT_GE(c.value, std::min(lo, hi));
                    EXPECT_LE(c.value, std::max(lo, hi));
                }
        }
    }
}

// Hook, Bridge and Ad-Lib of three rows worked out by hand: shared groups only, a row with
// groups of its own, and a row whose Bridge multiplies.
TEST(SectionStyleChanges, RecipeRowsWorkOnTheLoadedSound) {
    const Values sound{{"dbl", 20},   {"wmid", 100}, {"whigh", 100}, {"rev", 12},  {"dly", 5},  {"rsize", 50},
                       {"dlyfb", 30}, {"air", 2},    {"drive", 10},  {"dist", 30}, {"pres", 1}, {"hpf", 90}};
    const auto look = lookup_of(sound);
    struct Case {
        std::string_view name;
        int type;
        SceneChanges want;
    };
    // The wanted values are final ones, not amounts. With "dbl" at 20 the Aussie hook ends at 32,
    // and the Atlanta Trap hook goes from 20 to 32 by A and then to 35 by its own + 3.
    const std::array cases{
        // M / N / O
        Case{"Aussie Hard Rock Scream", 1, {{"dbl", 32}, {"wmid", 112}, {"whigh", 112}, {"rev", 16}}},
        Case{"Aussie Hard Rock Scream", 2, {{"rev", 20}, {"rsize", 60}, {"dly", 10}, {"dlyfb", 38}}},
        // O: "dly" then "rev" then "wmid" in their order of change
        Case{"Aussie Hard Rock Scream",
             3,
             {{"hpf", 180}, {"drive", 18}, {"dly", 15}, {"rev", 16}, {"wmid", 130}}},
        // A then "dbl + 3": the later add starts from A's result and "dbl" moves to the end
        Case{"Atlanta Trap Auto-Tune",
             1,
             {{"wmid", 115}, {"whigh", 115}, {"rev", 16}, {"dly", 8}, {"dbl", 35}}},
        Case{"Atlanta Trap Auto-Tune",
             2,
             {{"dbl", 10}, {"rev", 22}, {"rsize", 62}, {"dly", 11}, {"dlyfb", 40}, {"air", 1}}},
        Case{"Atlanta Trap Auto-Tune",
             3,
             {{"hpf", 220},
              {"dbl", 0},
              {"wmid", 150},
              {"whigh", 155},
              {"pres", 2},
              {"rev", 22},
              {"dly", 17},
              {"dlydiv", 14},
              {"dlyfb", 40},
              {"cho", 6}}},
        // "dist x 0.5" after the row's first Bridge group
        Case{"Atlanta Rage Distortion",
             2,
             {{"rev", 24}, {"rsize", 68}, {"dly", 13}, {"lofi", 4}, {"dist", 15}}},
        Case{"Atlanta Rage Distortion",
             3,
             {{"hpf", 260},
              {"dbl", 0},
              {"wmid", 160},
              {"whigh", 165},
              {"dist", 45},
              {"dly", 20},
              {"dlydiv", 11},
              {"dlyfb", 40},
              {"rev", 22}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(c.type));
        const auto recipe = preset_scene_recipe(c.name, c.type, look);
        ASSERT_TRUE(recipe.has_value());
        expect_changes(*recipe, c.want);
        // For a name with a row, the general entry point must hand back the row's result
        // unchanged, with no generic rule mixed in.
        expect_changes(section_style_changes(c.name, c.type, look), c.want);
    }
}

// A harmony group (D) after H, then the row's own "dbl - 3" on top of H's "dbl + 15".
TEST(SectionStyleChanges, OwnGroupAfterSharedGroupsKeepsEachIdOnce) {
    const Values sound{{"dbl", 10}, {"speed", 50}, {"amt", 80}, {"rev", 12}};
    const SceneChanges hook = section_style_changes("Queens Sharp Rap Lead", 1, lookup_of(sound));
    std::map<std::string_view, float> by_id;
    // emplace refuses an id it already holds, so a repeated id fails here. An id missing from the
    // hook would be created as 0 by the [] reads below and fail against their non-zero values.
    for (const auto& [id, v] : hook) EXPECT_TRUE(by_id.emplace(id, v).second) << id;
    // 10 + 15 - 3 = 22: the row's own step works on the shared group's result, not on the loaded
    // 10.
    EXPECT_FLOAT_EQ(by_id["dbl"], 22.0f);
    EXPECT_FLOAT_EQ(by_id["speed"], 65.0f);
    EXPECT_FLOAT_EQ(by_id["amt"], 95.0f);
    EXPECT_FLOAT_EQ(by_id["rev"], 17.0f);
    EXPECT_FLOAT_EQ(by_id["hpan_2"], 55.0f);
    EXPECT_EQ(hook.back().first, "rev");
}

// Other sounds, and a Signature Styles name in another case, follow the generic rules.
TEST(SectionStyleChanges, GenericRulesForOtherSounds) {
    struct Case {
        std::string_view label;
        Values sound;
        int type;
        SceneChanges want;
    };
    // Paired cases show a step and its limit. The hook takes "rev" from 12 to 19, but from 40 only
    // to 45, where + 7 would give 47. The ad-lib takes "dly" from 0 to 14, but from 30 only to 40.
    const std::array cases{
        Case{"hook, dbl at 40 reaches the top clamp",
             {{"dbl", 40}, {"wmid", 160}, {"whigh", 100}, {"rev", 40}, {"dly", 10}, {"air", 7.5f}},
             1,
             {{"dbl", 45}, {"wmid", 170}, {"whigh", 125}, {"rev", 45}, {"dly", 13}, {"air", 8}}},
        Case{"hook, dbl at 0 lifted to the lower clamp",
             {{"wmid", 100}, {"whigh", 100}, {"rev", 12}, {"dly", 0}, {"air", 0}},
             1,
             {{"dbl", 15}, {"wmid", 120}, {"whigh", 125}, {"rev", 19}, {"dly", 3}, {"air", 1}}},
        Case{"bridge, air lowered without a floor",
             {{"rev", 45}, {"rsize", 90}, {"dly", 10}, {"dlyfb", 30}, {"air", -12}, {"dbl", 20}},
             2,
             {{"rev", 50}, {"rsize", 95}, {"dly", 16}, {"dlyfb", 40}, {"air", -13}, {"dbl", 12}}},
        Case{"ad-lib keeps a 250 Hz low cut",
             {{"hpf", 250}, {"pres", 7}, {"dly", 30}, {"dlyfb", 30}, {"rev", 10}, {"drive", 40}},
             3,
             {{"hpf", 250},
              {"pres", 8},
              {"dly", 40},
              {"dlydiv", 11},
              {"dlyfb", 40},
              {"rev", 7},
              {"dbl", 0},
              {"wmid", 80},
              {"drive", 45}}},
        Case{"ad-lib raises a 120 Hz low cut to 200",
             {{"hpf", 120}, {"pres", 0}, {"dly", 0}, {"dlyfb", 50}, {"rev", 20}, {"drive", 0}},
             3,
             {{"hpf", 200},
              {"pres", 2},
              {"dly", 14},
              {"dlydiv", 11},
              {"dlyfb", 55},
              {"rev", 14},
              {"dbl", 0},
              {"wmid", 80},
              {"drive", 10}}},
    };
    // The second name differs from a table row only in case, so it must get the same generic
    // result as "Init".
    for (const std::string_view name : {"Init", "aussie hard rock scream"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + std::string(c.label));
            // An empty optional means that no row exists, which is what sends the caller to the
            // generic rules.
            EXPECT_FALSE(preset_scene_recipe(name, c.type, lookup_of(c.sound)).has_value());
            expect_changes(section_style_changes(name, c.type, lookup_of(c.sound)), c.want);
        }
}

// Verse and unknown types change nothing, for style presets as for any other sound.
TEST(SectionStyleChanges, VerseAndOtherTypesGiveNothing) {
    const Values sound{{"dbl", 20}};
    for (const std::string_view name : {"Diva Ballad", "Init"})
        for (const int type : {0, 4, 7, -1}) {
            SCOPED_TRACE(std::string(name) + " type " + std::to_string(type));
            EXPECT_TRUE(section_style_changes(name, type, lookup_of(sound)).empty());
        }
}

// A sound value that is not finite counts as 0: nothing NaN or infinite comes out.
TEST(SectionStyleChanges, NonFiniteValuesGiveFiniteChanges) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Both kinds of bad value are covered: infinity for "dbl", NaN for the rest. NaN compares
    // false with everything and so slips through an ordinary clamp; it has to be replaced before
    // the arithmetic.
    const SceneValueLookup broken = [&](std::string_view id) { return id == "dbl" ? inf : nan; };
    for (const std::string_view name : {"Init", "Atlanta Rage Distortion", "Houston Psychedelic Trap"})
        for (const int type : {1, 2, 3}) {
            SCOPED_TRACE(std::string(name) + " type " + std::to_string(type));
            const SceneChanges changes = section_style_changes(name, type, broken);
            // Without this an empty list would pass the loop below, and the [0] at the end needs
            // an entry.
            EXPECT_FALSE(changes.empty());
            for (const auto& [id, v] : changes) EXPECT_TRUE(std::isfinite(v)) << id;
        }
    // Clamping infinity would give the hook's ceiling of 45; 15, the lower clamp, shows that it
    // was read as 0.
    EXPECT_FLOAT_EQ(section_style_changes("Init", 1, broken)[0].second, 15.0f);  // dbl from 0
}

}  // namespace
}  // namespace keld
