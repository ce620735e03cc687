// Value resolution on small fixture presets: own values and the division remap, the derived
// harmony, doubler, reverb-layer and rack values, the translation rules and the base chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "keld/presets/factory_preset.h"
#include "keld/presets/preset_value.h"

namespace keld {
namespace {

using factory::ParamValue;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

FactoryPreset fixture(std::span<const ParamValue> values, std::string_view category = "Utility") {
    return {"Fixture", category, "A preset made for one test", values};
}

struct Case {
    std::string_view id;
    std::optional<float> want;
};

void expect_values(const FactoryPreset& p, std::span<const Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id));
        const auto got = preset_value(p, c.id);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.want, 1e-4f);
        }
    }
}

TEST(PresetValue, OwnValuesFirstAndTheFactoryDivisionRemap) {
    struct Div {
        float stored, want;
    };
    constexpr std::array divs{Div{3, 11}, Div{6, 14},    Div{-1, 0},    Div{NaN, 0},  Div{0, 0},
                              Div{16, 1}, Div{16.9f, 1}, Div{1e30f, 1}, Div{2.9f, 10}};
    for (const Div& d : divs) {
        SCOPED_TRACE(d.stored);
        const std::array values{ParamValue{"dlydiv", d.stored}, ParamValue{"dlydiv", 1}};
        EXPECT_EQ(preset_value(fixture(values), "dlydiv"), d.want);  // the first of a repeated id
    }
    // A Signature Styles preset's own value wins over its chain.
    const std::array own{ParamValue{"hpf", 333}};
    const FactoryPreset sig{"Aussie Hard Rock Scream", "Signature Styles", "Own values first", own};
    EXPECT_EQ(preset_value(sig, "hpf"), 333.0f);
    EXPECT_EQ(preset_value(sig, "plos"), 40.0f);  // from group 1's chain
    EXPECT_EQ(preset_value(sig, "sm_hi"), 140.0f);
    EXPECT_FALSE(preset_value(sig, "rev"));
}

TEST(PresetValue, TranslationRulesAndBaseChainsByCategory) {
    const std::array<ParamValue, 0> none{};
    EXPECT_EQ(preset_value(fixture(none, "HQ"), "sm_on"), 1.0f);
    EXPECT_EQ(preset_value(fixture(none, "HQ"), "sm_amt"), 45.0f);
    EXPECT_EQ(preset_value(fixture(none, "Moods"), "sm_on"), 1.0f);
    EXPECT_EQ(preset_value(fixture(none, "Moods"), "sm_amt"), 35.0f);  // the shared chain's
    EXPECT_EQ(preset_value(fixture(none, "Moods"), "revlc"), 300.0f);
    EXPECT_FALSE(preset_value(fixture(none, "Utility"), "sm_on"));
    EXPECT_FALSE(preset_value(fixture(none, "Other"), "hpf"));
    EXPECT_FALSE(genre_base_chain(fixture(none, "HQ")));
    // A Signature Styles preset outside every named group falls back to group 7.
    EXPECT_EQ(genre_base_chain(fixture(none, "Signature Styles"))->size(), 64u);

    const std::array old{ParamValue{"mid", 2}, ParamValue{"width", 140}, ParamValue{"s_on", 0}};
    constexpr std::array old_cases{Case{"g_4", 2},     Case{"f_4", 350},  Case{"wmid", 140},
                                   Case{"whigh", 140}, Case{"wlow", 60},  Case{"dbl_on", 0},
                                   Case{"dly_on", 0},  Case{"rev_on", 0}, Case{"q_4", {}}};
    expect_values(fixture(old), old_cases);
    const std::array old_hz{ParamValue{"midhz", 500}, ParamValue{"mid", -1}};
    EXPECT_EQ(preset_value(fixture(old_hz), "f_4"), 500.0f);
    const std::array hz_only{ParamValue{"midhz", 500}};
    EXPECT_FALSE(preset_value(fixture(hz_only), "f_4"));
    EXPECT_EQ(preset_value(fixture(hz_only, "Moods"), "f_4"), std::nullopt);
}

TEST(DerivedPresetValue, DoublerVoicesStandByPanAndDelay) {
    const std::array<ParamValue, 0> none{};
    constexpr std::array init_cases{Case{"vfb_1", 17}, Case{"vfb_2", 25}, Case{"vfb_3", 81},
                                    Case{"vfb_4", 81}, Case{"vfb_0", {}}, Case{"vfb_5", {}},
                                    Case{"vfb_", {}},  Case{"vfb_+2", 25}};
    expect_values(fixture(none), init_cases);
    const std::array own{ParamValue{"vpan_1", 0}, ParamValue{"vdel_1", 30}, ParamValue{"vpan_2", 100}};
    constexpr std::array own_cases{Case{"vfb_1", 100}, Case{"vfb_2", 0}};
    expect_values(fixture(own), own_cases);
    EXPECT_FLOAT_EQ(doubler_front_back(0, 25), 1.0f);
    EXPECT_NEAR(doubler_front_back(-1, 100), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(doubler_front_back(0, -5), 0.15f);
}

TEST(DerivedPresetValue, HarmonyVoicesTakeTheirPlaceOnTheStage) {
    // Voices 1 and 3 on with default pans: voice 1 (-60) then voice 3 (-30) on the open arc.
    const std::array two{ParamValue{"hon_1", 1}, ParamValue{"hon_3", 1}};
    constexpr std::array two_cases{Case{"hz_3", 0},
                                   Case{"hfb_3", 63},
                                   Case{"hfb_1", 51},
                                   Case{"hback_3", 0},
                                   Case{"hback_4", {}},
                                   Case{"hfb_2", {}},
                                   Case{"hfb_8", {}},
                                   Case{"hfb_0", {}},
                                   Case{"hfb_x", {}},
                                   Case{"hfb_", {}},
                                   Case{"hfb_-1", {}},
                                   Case{"hfb_+1", 51},
                                   Case{"hfb_4294967297", {}},
                                   Case{"hfb_18446744073709551617", {}}};
    expect_values(fixture(two), two_cases);

    struct Region {
        float interval;
        std::optional<float> mode, voice_mode;
        float want_z;
    };
    constexpr std::array regions{Region{12, 0, {}, 30}, Region{12, {}, {}, 30},  Region{-7, {}, {}, -20},
                                 Region{7, 0, {}, 0},   Region{7, 1, {}, 30},    Region{7, 0, 1, 30},
                                 Region{7, 1, 2, 0},    Region{7, 1, 1e10f, 30}, Region{-12, NaN, {}, -20},
                                 Region{7, 0, NaN, 0},  Region{7, 0, -1e10f, 0}};
    for (const Region& r : regions) {
        SCOPED_TRACE(testing::Message() << r.interval << " mode " << r.mode.value_or(-9) << " voice mode "
                                        << r.voice_mode.value_or(-9));
        std::vector<ParamValue> values{{"hon_2", 1}, {"hint_2", r.interval}};
        if (r.mode) values.push_back({"hmode", *r.mode});
        if (r.voice_mode) values.push_back({"hsm_2", *r.voice_mode});
        EXPECT_NEAR(preset_value(fixture(values), "hz_2").value_or(NaN), r.want_z, 1e-4f);
    }

    // The stage shape from "hroom": a circle places by order, whatever the pans.
    const std::array circle{ParamValue{"hroom", 2}, ParamValue{"hon_1", 1}, ParamValue{"hon_2", 1},
                            ParamValue{"hon_4", 1}, ParamValue{"hon_5", 1}};
    const float theta = 2.0f * 3.14159265f * 0.375f - 0.47123894f;  // voice 1 (-60) is second of four
    EXPECT_NEAR(*preset_value(fixture(circle), "hfb_1"), 100.0f * 0.72f * std::cos(theta), 1e-3f);
    for (const float room : {NaN, -3.0f, 1e30f}) {  // saturating shapes fall back to the arc
        const std::array odd{ParamValue{"hroom", room}, ParamValue{"hon_1", 1}};
        EXPECT_NEAR(*preset_value(fixture(odd), "hfb_1"), 100.0f * ((1 - 0.6f) * 0.4f + 0.35f), 1e-3f)
            << room;
    }
    // Harmony switched off: no voice is placed.
    const std::array off{ParamValue{"h_on", 0}, ParamValue{"hon_1", 1}};
    EXPECT_FALSE(preset_value(fixture(off), "hback_1"));
    EXPECT_FLOAT_EQ(harmony_voice_pan(off, 7), 0.0f);
}

TEST(DerivedPresetValue, ReverbLayersAndRackKnobs) {
    const std::array layer_b{ParamValue{"rb_on", 1}, ParamValue{"revlc", 250}};
    constexpr std::array b_cases{Case{"rblc", 300}, Case{"rbhc", 10000}, Case{"rbdu", {}}, Case{"rclc", {}}};
    expect_values(fixture(layer_b), b_cases);
    const std::array both{ParamValue{"rb_on", 0}, ParamValue{"rc_on", 1}, ParamValue{"revlc", 450},
                          ParamValue{"revhc", 7000}, ParamValue{"revduck", 30}};
    constexpr std::array both_cases{Case{"rclc", 450}, Case{"rchc", 7000}, Case{"rcdu", 30},
                                    Case{"rblc", {}}};
    expect_values(fixture(both), both_cases);

    const std::array rack{ParamValue{"rkk_1", 9},   ParamValue{"rkk_2", 15}, ParamValue{"rkk_3", 27.9f},
                          ParamValue{"rkk_4", NaN}, ParamValue{"rkk_x", 14}, ParamValue{"rkk_5", 1e30f}};
    constexpr std::array rack_cases{Case{"rkd_1", 0.6f}, Case{"rke_1", {}},    Case{"rkd_2", 0.4f},
                                    Case{"rke_2", 0.7f}, Case{"rkd_3", 0.75f}, Case{"rkd_4", {}},
                                    Case{"rke_x", 0.6f}, Case{"rkd_5", {}},    Case{"rkd_6", {}}};
    expect_values(fixture(rack), rack_cases);
}

TEST(PresetValue, OddIdsGiveNothing) {
    // A voice, both reverb layers and a rack slot set up: ids that only look like theirs get nothing.
    const std::array values{ParamValue{"hon_1", 1}, ParamValue{"rb_on", 1}, ParamValue{"rc_on", 1},
                            ParamValue{"vpan_1", 0}, ParamValue{"rkk_1", 9}};
    const std::string huge(1 << 20, 'h'), huge_number = "vfb_" + std::string(100000, '9');
    for (const std::string_view id :
         {std::string_view(""), std::string_view("\xff\xfe"), std::string_view("hfb_\xc3\xa9"),
          std::string_view("h\0on_1", 6), std::string_view(huge), std::string_view(huge_number),
          std::string_view("vfb_4294967297"), std::string_view("hz_18446744073709551617"),
          std::string_view("hfb_++1"), std::string_view("hfb_ 1"), std::string_view("rkd_"),
          std::string_view("HON_1"), std::string_view("rblc ")}) {
        SCOPED_TRACE(std::string(id.substr(0, 24)));
        EXPECT_FALSE(preset_value(fixture(values), id));
    }
}

TEST(PresetValue, ShippedPresetsResolveAsDocumented) {
    const FactoryPreset& init = *find_factory_preset("Init");
    constexpr std::array init_cases{Case{"vfb_1", 17}, Case{"vfb_4", 81}, Case{"sm_on", {}}, Case{"hpf", {}}};
    expect_values(init, init_cases);
    for (const FactoryPreset& p : FACTORY_PRESETS) {
        if (p.category != "HQ" && p.category != "Moods") continue;
        const bool lists = std::ranges::any_of(p.values, [](const ParamValue& v) { return v.id == "sm_on"; });
        if (!lists) {
            EXPECT_EQ(preset_value(p, "sm_on"), 1.0f) << p.name;
        }
    }
}

}  // namespace
}  // namespace keld
