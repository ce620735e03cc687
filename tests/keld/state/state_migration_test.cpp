#include "keld/state/state_migration.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "keld/records/json_codec.h"
#include "keld/state/preset_rename.h"

namespace keld {
namespace {

TEST(StateMigration, VersionGatesCountMajorAndMinorOnly) {
    struct Case {
        std::string_view version;
        bool before_25, before_40, before_44, before_49;
    };
    constexpr std::array cases{
        Case{"", true, true, true, true},           Case{"0.24.3", true, true, true, true},
        Case{"0.39", false, true, true, true},      Case{"0.40", false, false, true, true},
        Case{"0.40.9", false, false, true, true},   Case{"0.49.0", false, false, false, false},
        Case{"0.57.0", false, false, false, false}, Case{"1.0", false, false, false, false},
        Case{"+0.+30", false, true, true, true},    Case{"0", true, true, true, true},
        Case{"abc", true, true, true, true},        Case{"0.99999999999", true, true, true, true},
        Case{"0.44x", true, true, true, true},      Case{"1", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(version_before_0_25(c.version), c.before_25);
        EXPECT_EQ(version_is_before(c.version, 0, 40), c.before_40);
        EXPECT_EQ(version_is_before(c.version, 0, 44), c.before_44);
        EXPECT_EQ(version_is_before(c.version, 0, 49), c.before_49);
    }
}

TEST(StateMigration, DelayDivisionsAndRackDivisionsMoveToTheLongerLists) {
    struct Case {
        std::int32_t old, want;
    };
    constexpr std::array delay{Case{-3, 0}, Case{0, 0},   Case{1, 5},   Case{2, 7},
                               Case{3, 8},  Case{13, 18}, Case{14, 19}, Case{2147483647, 19}};
    for (const auto& c : delay) EXPECT_EQ(delay_division_remap(c.old), c.want) << c.old;

    // 1/32 at 0/18 of the old list is 4/18 now; 1/4 at 0.7777778 is 13/18; 1/4D at 14.5/18 is
    // 14/18; 1 Bar stays last; halfway between 1/32 and 1/16T the earlier wins.
    EXPECT_FLOAT_EQ(note_division_index(0.0f), 4.0f / 18.0f);
    EXPECT_FLOAT_EQ(note_division_index(0.7777778f), 13.0f / 18.0f);
    EXPECT_FLOAT_EQ(note_division_index(14.5f / 18.0f), 14.0f / 18.0f);
    EXPECT_FLOAT_EQ(note_division_index(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(note_division_index(0.5f / 18.0f), 4.0f / 18.0f);
    EXPECT_FLOAT_EQ(note_division_index(7.0f), 1.0f);
    EXPECT_FLOAT_EQ(note_division_index(NAN), 4.0f / 18.0f);

    RackSlotKinds kinds;
    kinds[1] = 15;  // slot 2: both knobs are divisions
    kinds[2] = 9;   // slot 3: only knob A
    EXPECT_FLOAT_EQ(migrate_param_value(kinds, "rka_2", 0.0f), 4.0f / 18.0f);
    EXPECT_FLOAT_EQ(migrate_param_value(kinds, "rkb_2", 0.0f), 4.0f / 18.0f);
    EXPECT_FLOAT_EQ(migrate_param_value(kinds, "rka_3", 0.0f), 4.0f / 18.0f);
    EXPECT_FLOAT_EQ(migrate_param_value(kinds, "rkb_3", 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(migrate_param_value(kinds, "rka_1", 0.0f), 0.0f);  // no kind known
    EXPECT_FLOAT_EQ(migrate_param_value(kinds, "rka_22", 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(migrate_param_value(kinds, "dlydiv", 2.5f), 8.0f);  // 3 -> 8, halves away from zero
    EXPECT_FLOAT_EQ(migrate_param_value(kinds, "dlydiv", NAN), 0.0f);
    EXPECT_FLOAT_EQ(migrate_param_value(kinds, "gain", 0.3f), 0.3f);
}

TEST(StateMigration, NormalizedPairsAndPresetMapsTakeTheirSlotKindsFromThemselves) {
    ParamSnapshot pairs{{"rka_1", 0.0f},     {"rkk_1", 9.0f / 28.0f}, {"rkk_1", 0.0f},
                        {"dlydiv", 0.0714f}, {"dlydiv", 0.0f},        {"mix", 0.25f}};
    migrate_normalized_pairs(pairs);
    EXPECT_FLOAT_EQ(pairs[0].value, 4.0f / 18.0f);  // the first rkk_1 pair gives kind 9
    EXPECT_FLOAT_EQ(pairs[3].value, 5.0f / 19.0f);  // index 1 of 15 becomes 5 of 20
    EXPECT_FLOAT_EQ(pairs[4].value, 0.0f);
    EXPECT_FLOAT_EQ(pairs[5].value, 0.25f);

    std::map<std::string, float> values{{"rkk_4", 15.0f}, {"rkb_4", 0.0f}, {"dlydiv", 14.0f}};
    migrate_preset_value_map(values);
    EXPECT_FLOAT_EQ(values["rkb_4"], 4.0f / 18.0f);
    EXPECT_FLOAT_EQ(values["dlydiv"], 19.0f);
    EXPECT_FLOAT_EQ(values["rkk_4"], 15.0f);
}

TEST(StateMigration, RackSlotKindsPerStoredForm) {
    // Pairs: round(value x 28), the first pair of an id; maps: round(value); the state: "i32" only.
    const ParamSnapshot pairs{{"rkk_2", 8.6f / 28.0f}, {"rkk_2", 1.0f}, {"rkk_6", 1.0f}, {"rkk_7", 0.5f}};
    const std::map<std::string, float> plain{{"rkk_1", 27.5f}, {"rkk_10", 3.0f}, {"x2_rkk_3", 4.0f}};
    const std::map<std::string, StoredParamValue> params{{"rkk_3", StoredParamValue::of_i32(12)},
                                                         {"rkk_4", StoredParamValue::of_f32(5.0f)}};
    const auto kinds = [](std::initializer_list<std::pair<std::size_t, std::int32_t>> set) {
        RackSlotKinds k;
        for (const auto& [n, kind] : set) k[n - 1] = kind;
        return k;
    };
    EXPECT_EQ(rack_slot_kinds(pairs), kinds({{2, 9}, {6, 28}}));
    EXPECT_EQ(rack_slot_kinds(plain), kinds({{1, 28}}));
    EXPECT_EQ(rack_slot_kinds(params), kinds({{3, 12}}));
}

TEST(StateMigration, GrownChoiceListsKeepTheChoiceIndex) {
    EXPECT_FLOAT_EQ(*rescale_enum_value("x3_satk", 1.0f), 5.0f / 11.0f);
    EXPECT_FLOAT_EQ(*rescale_enum_value("satk", 0.2f), 1.0f / 11.0f);
    EXPECT_FLOAT_EQ(*rescale_enum_value("scale", 2.0f), 10.0f / 31.0f);  // clamped to 1 first
    EXPECT_FALSE(rescale_enum_value("satk3", 1.0f));
    EXPECT_FALSE(rescale_enum_value("xa_satk", 1.0f));
    EXPECT_FALSE(rescale_enum_value("x_satk", 1.0f));
}

PluginState record(std::string version, std::map<std::string, std::string> fields,
                   std::map<std::string, StoredParamValue> params = {}) {
    return PluginState{std::move(version), std::move(params), std::move(fields)};
}

TEST(StateMigration, StepsRunByVersion) {
    // One record that every step would change; each version shows which steps ran.
    const std::map<std::string, std::string> fields{
        {"chain-order", "[0,1,2,3,4,5,6,7,8,9,10,13]"},
        {"macros", R"([["rkk_1",0.5]])"},
        {"section-opts", R"([["satk",0.2]])"},
        {"ms-sync", R"([["dly",4]])"},
    };
    const std::map<std::string, StoredParamValue> params{{"dlydiv", StoredParamValue::of_i32(1)}};
    struct Case {
        std::string version;
        bool pre25, pre40, pre44, pre49;
    };
    const std::array cases{Case{"0.24.3", true, true, true, true}, Case{"", true, true, true, true},
                           Case{"0.40", false, false, true, true}, Case{"0.49.0", false, false, false, false},
                           Case{"0.57.0", false, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        PluginState state = record(c.version, fields, params);
        migrate_state(state);
        EXPECT_EQ(state.params.at("dlydiv").i32, c.pre25 ? 5 : 1);
        EXPECT_EQ(state.fields.at("ms-sync"), c.pre25 ? R"([["dly",5]])" : R"([["dly",4]])");
        EXPECT_EQ(state.fields.at("chain-order"),
                  c.pre40 ? "[0,1,2,3,12,4,13,5,6,7,8,9,10]" : "[0,1,2,3,4,5,6,7,8,9,10,13]");
        EXPECT_EQ(state.fields.at("macros"), c.pre44 ? R"([["rkk_1",0.4375]])" : R"([["rkk_1",0.5]])");
        EXPECT_EQ(state.fields.at("section-opts"),
                  c.pre49 ? R"([["satk",0.09090909361839294]])" : R"([["satk",0.2]])");
    }
}

TEST(StateMigration, Before025RewritesScenesAbSlotsAndTimeSync) {
    PluginState state = record(
        "0.20",
        {
            {"scenes", R"([null,[["dlydiv",0.0714],["gain",0.5]],null])"},
            {"ab-slots",
             R"({"share":0.5,"b":[["dlydiv",0.0]],"active":1,"a":[["rkk_2",0.5357143],["rka_2",0.0]],"xa":null})"},
            {"ms-sync", R"([["a",-1],["b",3],["c",4],["d",20]])"},
            {"x2:ms-sync", R"([["c",4]])"},
            {"x2:scenes", R"([[["dlydiv",0.0714]]])"},
        },
        {{"rkk_1", StoredParamValue::of_i32(22)},
         {"rka_1", StoredParamValue::of_f32(0.0f)},
         {"rkb_1", StoredParamValue::of_f32(0.0f)},
         {"dlydiv", StoredParamValue::of_f32(14.0f)},
         {"gain", StoredParamValue::of_bool(true)}});
    migrate_state(state);
    EXPECT_FLOAT_EQ(state.params.at("rka_1").f32, 4.0f / 18.0f);
    EXPECT_FLOAT_EQ(state.params.at("rkb_1").f32, 0.0f);
    EXPECT_FLOAT_EQ(state.params.at("dlydiv").f32, 19.0f);
    EXPECT_EQ(state.fields.at("scenes"), R"([null,[["dlydiv",0.2631579],["gain",0.5]],null])");
    // Slot a: kind round(0.5357 x 28) = 15, so its knob A is a division; members sorted, pair
    // values as widened f32; the later rack-kind step rescales the kind itself.
    EXPECT_EQ(
        state.fields.at("ab-slots"),
        R"({"a":[["rkk_2",0.46875],["rka_2",0.2222222238779068]],"active":1,"b":[["dlydiv",0.0]],"share":0.5,"xa":null})");
    EXPECT_EQ(state.fields.at("ms-sync"), R"([["a",-1],["b",3],["c",5],["d",21]])");
    EXPECT_EQ(state.fields.at("x2:ms-sync"), R"([["c",4]])");  // copies' fields are not touched here
    EXPECT_EQ(state.fields.at("x2:scenes"), R"([[["dlydiv",0.0714]]])");
}

TEST(StateMigration, ChainOrderUpgradeOnlyForTheOldStandardOrder) {
    std::map<std::string, std::string> fields{
        {"chain-order", "[0,1,2,3,4,5,6,7,8,9,10,13]"},
        {"ab-slots",
         R"({"xa":{"chain_order":[0,1,2,3,4,5,6,7,8,9,10,13]},"xb":{"chain_order": [0,1,2,3,4,5,6,7,8,9,10,13]}})"},
        {"x2:chain-order", "[1,0,2,3,4,5,6,7,8,9,10,13]"},
        {"x3:chain-order", "[0,1,2,3,12,4,13,5,6,7,8,9,10]"},
        {"x4:chain-order", "[0, 1,2,3,4,5,6,7,8,9,10,13]"},
    };
    std::map<std::string, std::string> want = fields;
    want["chain-order"] = "[0,1,2,3,12,4,13,5,6,7,8,9,10]";
    // Only the exact member text is replaced; the one with a blank after the colon stays.
    want["ab-slots"] =
        R"({"xa":{"chain_order":[0,1,2,3,12,4,13,5,6,7,8,9,10]},"xb":{"chain_order": [0,1,2,3,4,5,6,7,8,9,10,13]}})";
    migrate_chain_order_pre_0_40(fields);
    EXPECT_EQ(fields, want);

    std::map<std::string, std::string> spaced{{"chain-order", "[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13]"}};
    migrate_chain_order_pre_0_40(spaced);
    EXPECT_EQ(spaced.at("chain-order"), "[0,1,2,3,12,4,13,5,6,7,8,9,10]");
}

TEST(StateMigration, JsonWalksRewriteOnlyPairsAndStoreBackSorted) {
    std::map<std::string, std::string> fields{
        {"mod-cfg", R"({"z":[["rkk_3",1],["x",[["rkk_1",0.5]]]],"a":true,"n":1e2})"},
        {"broken", R"([["rkk_1",0.5]] x)"},
        {"untouched", R"({"b":1,"a":2})"},
    };
    migrate_rack_kinds_pre_0_44(fields);
    // Integer 1 is kind 28 of 29 -> 28/32; the nested pair under a pair's sibling is reached.
    EXPECT_EQ(fields.at("mod-cfg"), R"({"a":true,"n":100.0,"z":[["rkk_3",0.875],["x",[["rkk_1",0.4375]]]]})");
    EXPECT_EQ(fields.at("broken"), R"([["rkk_1",0.5]] x)");
    EXPECT_EQ(fields.at("untouched"), R"({"b":1,"a":2})");  // holds no "rkk_"

    // An unchanged text is left exactly as it was.
    std::map<std::string, std::string> enums{
        {"scenes", R"([["satk",0.0],["rdmode",0]])"},
        {"same", R"({"b":[["satk",0.0]],"a":1})"},
        {"nested", R"([["x",[["satk",1.0]]],["satk","1.0"]])"},
    };
    migrate_enum_values_pre_0_49(enums);
    EXPECT_EQ(enums.at("scenes"), R"([["satk",0.0],["rdmode",0.0]])");  // the integer 0 became a float
    EXPECT_EQ(enums.at("same"), R"({"b":[["satk",0.0]],"a":1})");
    // ["x", [...]] is no pair, so the walk reaches the pair inside; ["satk", "1.0"] is no pair.
    EXPECT_EQ(enums.at("nested"), R"([["x",[["satk",0.4545454680919647]]],["satk","1.0"]])");
}

TEST(StateMigration, LegacyPresetNameTakesTheCurrentName) {
    const PresetRename& row = PRESET_RENAMES[3];
    std::string upper(row.legacy_name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        std::string stored, want;
    };
    const std::array cases{
        Case{json_write_text(std::string(row.legacy_name)), json_write_text(std::string(row.current_name))},
        Case{json_write_text(upper), json_write_text(std::string(row.current_name))},
        Case{json_write_text(std::string(row.legacy_name) + " "),
             json_write_text(std::string(row.legacy_name) + " ")},
        Case{R"("Init")", R"("Init")"},
        Case{"42", "42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        PluginState state = record("0.57.0", {{"preset-name", c.stored}, {"x2:preset-name", c.stored}});
        migrate_state(state);
        EXPECT_EQ(state.fields.at("preset-name"), c.want);
        EXPECT_EQ(state.fields.at("x2:preset-name"), c.stored);
    }
}

TEST(PresetRenameTable, OneRowPerSignatureStylePresetInTheLegacyForm) {
    std::set<std::string> legacy, current;
    for (const auto& row : PRESET_RENAMES) {
        SCOPED_TRACE(row.legacy_name);
        EXPECT_TRUE(row.legacy_name.ends_with(" Style"));
        EXPECT_GT(row.legacy_name.size(), std::string_view(" Style").size());
        EXPECT_FALSE(row.current_name.ends_with(" Style"));
        EXPECT_LE(row.current_name.size(), 31u);
        std::string folded(row.legacy_name);
        for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(legacy.insert(folded).second) << "legacy names must differ ignoring case";
        EXPECT_TRUE(current.insert(std::string(row.current_name)).second);
        EXPECT_EQ(preset_rename_current(row.legacy_name), row.current_name);
        EXPECT_EQ(preset_rename_legacy(row.current_name), row.legacy_name);
    }
    EXPECT_EQ(current.size(), PRESET_RENAME_COUNT);
    EXPECT_TRUE(current.contains("Aussie Hard Rock Scream"));
    EXPECT_TRUE(current.contains("Atlanta Dark Haze"));
    EXPECT_FALSE(preset_rename_current(""));
    EXPECT_FALSE(preset_rename_legacy("aussie hard rock scream"));  // current names match exactly
}

}  // namespace
}  // namespace keld
