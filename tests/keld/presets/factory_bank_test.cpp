// The shipped bank against its fixed counts and against the parameter table: every id a
// parameter (or an old factory id), every value in its range, the style chains where the
// membership puts them, and what the names promise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "keld/params/keld_params.h"
#include "keld/presets/factory_bank_data.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/params_init.h"
#include "keld/presets/preset_value.h"
#include "keld/state/preset_rename.h"
#include "platform/text.h"

namespace keld {
namespace {

using factory::ParamValue;

// Ids that factory data may still use although the parameter table need not have them. Their
// values are checked for being finite but not against a range.
const std::set<std::string_view> OLD_IDS{"mid", "midhz", "width"};

// The plain values at normalized 0 and 1. A parameter may run downwards, so min is not sure to be
// the smaller one.
struct Range {
    float min, max;
};

// Plain ranges of every parameter of one instance, by id.
const std::map<std::string, Range>& param_ranges() {
    // Built on the first call and shared afterwards. Ids and numbers are copied out, so the
    // parameter object can go when the lambda returns.
    static const auto ranges = [] {
        const auto params = keld_params_default(true);
        std::map<std::string, Range> out;
        for (const auto& e : param_map(*params))
            out[e.id] = {e.param->normalized_to_plain(0.0f), e.param->normalized_to_plain(1.0f)};
        return out;
    }();
    return ranges;
}

// Must return void, because the ASSERT macros leave the function with a plain return. A failed one
// ends the check of this list only, and the caller goes on with the next.
void expect_values_valid(std::span<const ParamValue> values, const std::string& where) {
    const auto& ranges = param_ranges();
    for (const ParamValue& v : values) {
        SCOPED_TRACE(where + ": " + std::string(v.id));
        ASSERT_TRUE(std::isfinite(v.value));
        if (OLD_IDS.contains(v.id)) continue;
        const auto it = ranges.find(std::string(v.id));
        // An ASSERT and not an EXPECT, since the range is read through the iterator right after
        // it.
        ASSERT_NE(it, ranges.end()) << "not a parameter";
        // Factory data keeps the old delay-division index, 0..16.
        const Range r = v.id == "dlydiv" ? Range{0, 16} : it->second;
        // Sorting the two ends lets a downward range work: with ends 10 and 2, a value of 5 passes
        // as 2 to 10.
        EXPECT_GE(v.value, std::min(r.min, r.max));
        EXPECT_LE(v.value, std::max(r.min, r.max));
    }
}

TEST(FactoryBank, EveryValueIsAParameterInItsRange) {
    for (const FactoryPreset& p : FACTORY_PRESETS) expect_values_valid(p.values, std::string(p.name));
    expect_values_valid(SHARED_BASE_CHAIN, "shared chain");
    for (std::size_t g = 0; g < STYLE_CHAINS.size(); ++g)
        expect_values_valid(STYLE_CHAINS[g], "style chain " + std::to_string(g + 1));
}

TEST(FactoryBank, FixedCountsAndRecordRules) {
    struct Category {
        std::size_t presets, fewest, most;
    };
    // The preset count, then the fewest and most values that one preset of the category holds. The
    // counts add up to the 690 checked below. Utility goes down to 0 because Init has no values.
    const std::map<std::string_view, Category> categories{
        {"HQ", {99, 32, 134}},        {"Signature Styles", {191, 36, 66}},
        {"Moods", {109, 3, 84}},      {"Hooks & Ad-libs", {162, 4, 155}},
        {"Creative", {73, 18, 89}},   {"Synth & Vintage", {20, 15, 35}},
        {"Modulation", {12, 14, 28}}, {"Movie FX", {15, 22, 54}},
        {"Utility", {9, 0, 20}}};
    std::map<std::string_view, std::vector<std::size_t>> sizes;
    std::set<std::string> folded_names, ids;
    std::size_t total = 0, repeating = 0;
    for (const FactoryPreset& p : FACTORY_PRESETS) {
        SCOPED_TRACE(std::string(p.name));
        // Stops the test at an unknown category, which the loop over categories at the end would
        // not look at.
        ASSERT_TRUE(categories.contains(p.category));
        sizes[p.category].push_back(p.values.size());
        total += p.values.size();
        // Plain ASCII only. A byte above 127 fails whether char is signed, and so negative, or
        // unsigned.
        EXPECT_TRUE(std::ranges::all_of(p.name, [](char c) { return c > 0 && c < 127; }));
        EXPECT_LE(p.name.size(), 31u);
        // The lookup ignores case, so two names differing only in case would leave one preset out
        // of reach. insert() reports false in second when the folded name is already there.
        EXPECT_TRUE(folded_names.insert(platform::ascii_lower(p.name)).second)
            << "name repeats ignoring case";
        EXPECT_GE(p.description.size(), 18u);
        EXPECT_LE(p.description.size(), 191u);
        // A full stop followed by a space would begin a second sentence; one at the very end
        // passes.
        EXPECT_EQ(p.description.find(". "), std::string_view::npos) << "one sentence";
        // Compares two booleans, so it works both ways: Modulation presets need the prefix and
        // other presets must not have it.
        EXPECT_EQ(p.category == "Modulation", p.description.starts_with("MOD: "));

        // Groups the values by id, so that an id listed more than once in a preset shows up as a
        // longer vector.
        std::map<std::string_view, std::vector<float>> seen;
        for (const ParamValue& v : p.values) {
            ids.emplace(v.id);
            seen[v.id].push_back(v.value);
        }
        for (const auto& [id, values] : seen) {
            if (values.size() == 1) continue;
            EXPECT_EQ(id, "rk_on") << "only the rack switch repeats";
            EXPECT_LE(values.size(), 3u);
            // Since the repeated values are equal, it makes no difference which of them is applied
            // last.
            EXPECT_TRUE(std::ranges::all_of(values, [&](float x) { return x == values[0]; }));
        }
        if (seen.contains("rk_on") && seen["rk_on"].size() > 1) {
            EXPECT_EQ(p.category, "Synth & Vintage");
            ++repeating;
        }
        // Old ids never stand beside the id they translate to.
        const auto beside = [&](std::string_view old, std::initializer_list<std::string_view> current) {
            // True when the preset has the old id together with any id from the list. Setting both
            // would make the result depend on which is applied last.
            return seen.contains(old) &&
                   std::ranges::any_of(current, [&](auto c) { return seen.contains(c); });
        };
        EXPECT_FALSE(beside("mid", {"g_4"}));
        EXPECT_FALSE(beside("midhz", {"f_4"}));
        EXPECT_FALSE(beside("width", {"wmid", "whigh", "wlow"}));
        EXPECT_FALSE(beside("s_on", {"dbl_on", "dly_on", "rev_on"}));
    }
    EXPECT_EQ(FACTORY_PRESETS.size(), 690u);
    // Changing the bank on purpose means changing these totals as well. Dropping a single value
    // from one preset already breaks this one.
    EXPECT_EQ(total, 42971u);
    EXPECT_EQ(ids.size(), 371u);
    EXPECT_EQ(repeating, 9u);
    for (const auto& [name, c] : categories) {
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(sizes[name].size(), c.presets);
        EXPECT_EQ(std::ranges::min(sizes[name]), c.fewest);
        EXPECT_EQ(std::ranges::max(sizes[name]), c.most);
    }

    const FactoryPreset* init = find_factory_preset("Init");
    ASSERT_NE(init, nullptr);
    EXPECT_TRUE(init->values.empty());
    EXPECT_EQ(init->description, "Clean starting point");
    EXPECT_EQ(find_factory_preset("Tune Only")->description, "Pitch correction with everything else off");
    EXPECT_EQ(find_factory_preset("Live Performance")->description,
              "Fast, stable tune and safe dynamics for tracking");
}

TEST(FactoryBank, SignatureStylesFollowTheLegacyTableAndGetTheirGroupsChain) {
    // Stored order starts with the Signature Styles in the legacy table's order.
    for (std::size_t i = 0; i < PRESET_RENAMES.size(); ++i) {
        EXPECT_EQ(FACTORY_PRESETS[i].name, PRESET_RENAMES[i].current_name);
        EXPECT_EQ(FACTORY_PRESETS[i].category, "Signature Styles");
        // Compares pointers, so the old name must lead to the stored record itself and not to an
        // equal copy.
        EXPECT_EQ(find_factory_preset(PRESET_RENAMES[i].legacy_name), &FACTORY_PRESETS[i]);
    }
    // Ignores case as the lookup does. If an old name were also a current one, a single name would
    // stand for two presets.
    for (const PresetRename& row : PRESET_RENAMES)
        for (const FactoryPreset& p : FACTORY_PRESETS)
            EXPECT_FALSE(platform::ascii_iequals(row.legacy_name, p.name))
                << "a legacy name is also a record name";

    struct Case {
        std::string_view name;
        std::size_t chain_size;
        std::string_view own_id;  // an id only this group's chain sets
    };
    constexpr std::array cases{
        Case{"Aussie Hard Rock Scream", 54, "levt"},
        Case{"Iowa Masked Chaos", 61, "mbt2"},
        Case{"Clean Pop-Punk", 54, "f_7"},
        Case{"Italian Glam Revival", 57, "f_11"},
        Case{"Smooth K-R&B", 66, "rbs"},
        Case{"K-Hip-Hop Hooks", 65, "f_6"},
        Case{"Atlanta Trap Auto-Tune", 64, "satk"},
        Case{"Dark Alt-Pop", 69, "sm_xhi"},
        Case{"Puerto Rico Reggaeton Trap", 62, "dbl"},
        Case{"Country Golden Glow", 64, "sm_xlo"},
        Case{"Cinematic Vintage Pop", 59, "tilt"},
        Case{"Diva Ballad", 73, "mbr2"},
        Case{"Lagos Afro-Soul", 71, "mbr3"},
        Case{"Intimate Dark R&B", 69, "rbl"},
        Case{"Virginia Producer Ad-Libs", 71, "revk"},
        Case{"Bronx Soft-Spoken Drill", 71, "dlyfb"},
        Case{"Atlanta Dark Haze", 61, "dmix"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const FactoryPreset* p = find_factory_preset(c.name);
        ASSERT_NE(p, nullptr);
        const auto chain = genre_base_chain(*p);
        // Not every preset need have a chain, so the result is tested before it is dereferenced
        // below.
        ASSERT_TRUE(chain);
        EXPECT_EQ(chain->size(), c.chain_size);
        EXPECT_TRUE(std::ranges::any_of(*chain, [&](const ParamValue& v) { return v.id == c.own_id; }));
    }
    // How many presets each group serves, group 1 first.
    constexpr std::array<std::size_t, 17> GROUP_SIZES{22, 30, 20, 19, 13, 7,  17, 11, 1,
                                                      1,  2,  3,  7,  9,  18, 7,  4};
    // Identifies a group by the address of its first value. This works only while genre_base_chain
    // returns a view into STYLE_CHAINS; a copy would have another address and be counted under no
    // group.
    std::map<const ParamValue*, std::size_t> served;
    for (const FactoryPreset& p : FACTORY_PRESETS)
        if (p.category == "Signature Styles") ++served[genre_base_chain(p)->data()];
    for (std::size_t g = 0; g < STYLE_CHAINS.size(); ++g) {
        SCOPED_TRACE(g + 1);
        // The expected sizes add up to 191, the number of Signature Styles, so a preset moved
        // between groups shows up in two places. A chain that serves no preset reads as 0 here.
        EXPECT_EQ(served[STYLE_CHAINS[g].data()], GROUP_SIZES[g]);
    }
    // Group 17 alone leaves the level target out.
    const auto rage = genre_base_chain(*find_factory_preset("Atlanta Rage Clip"));
    EXPECT_TRUE(std::ranges::none_of(*rage, [](const ParamValue& v) { return v.id == "levt"; }));
}

bool switched_on(const FactoryPreset& p, std::string_view id) {
    // A missing switch counts as on, so a preset turns a section off only by storing a value of
    // 0.5 or less.
    return preset_value(p, id).value_or(1.0f) > 0.5f;  // section switches default to on
}

TEST(FactoryBank, NamesKeepTheirPromises) {
    for (const FactoryPreset& p : FACTORY_PRESETS) {
        SCOPED_TRACE(std::string(p.name));
        // A choir needs its section on and at least two of the seven voices. A voice switch that
        // is missing counts as off, unlike a section switch.
        if (p.name.ends_with("Choir")) {
            EXPECT_TRUE(switched_on(p, "h_on"));
            int voices = 0;
            for (int n = 1; n <= 7; ++n)
                voices += preset_value(p, "hon_" + std::to_string(n)).value_or(0) > 0.5f;
            EXPECT_GE(voices, 2);
        }
        if (p.name.ends_with("Doubles")) {
            EXPECT_TRUE(switched_on(p, "dbl_on"));
            // Switching the section on is not enough: a missing amount counts as 0 here, so the
            // preset has to set one.
            EXPECT_GT(preset_value(p, "dbl").value_or(0), 0.0f);
        }
        if (p.name.ends_with("(No Tune)")) {
            // Compares an optional with a number, and an empty optional is not equal to 0. The
            // preset must therefore store the switch as off; leaving it out would mean on.
            EXPECT_EQ(preset_value(p, "t_on"), 0.0f);
        }
    }
    const FactoryPreset& tune_only = *find_factory_preset("Tune Only");
    EXPECT_EQ(preset_value(tune_only, "t_on"), 1.0f);
    // For the same reason each of these must be stored as 0. A new section with a switch that
    // defaults to on needs an entry here and in the preset.
    for (const char* id : {"c_on", "eq_on", "d_on", "e_on", "f_on", "rk_on", "dbl_on", "dly_on", "rev_on",
                           "i_on", "h_on", "arp_on"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(preset_value(tune_only, id), 0.0f);
    }
}

}  // namespace
}  // namespace keld
