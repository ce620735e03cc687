// Class identifiers, subcategories, texts across the boundary and parameter ids.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "vst3/abi/edit_controller.h"
#include "vst3/class_id.h"
#include "vst3/param_table.h"
#include "vst3/subcategories.h"
#include "vst3/utf16_text.h"

namespace {

using vst3wrap::class_id_from_text;
using vst3wrap::class_id_text;

TEST(ClassId, ConfiguredTextsBecomeComBytesAndReadBack) {
    struct Case {
        std::string_view text;
        vst3::Uid bytes;
    };
    // The 32-bit group and both 16-bit groups reversed, the last 8 bytes in order.
    constexpr std::array cases{
        Case{
            "5A544B656C645175696C6C6D6F6F7231",
            {0x65, 0x4B, 0x54, 0x5A, 0x64, 0x6C, 0x75, 0x51, 0x69, 0x6C, 0x6C, 0x6D, 0x6F, 0x6F, 0x72, 0x31}},
        Case{
            "5A545461726E5175696C6C6D6F6F7231",
            {0x61, 0x54, 0x54, 0x5A, 0x6E, 0x72, 0x75, 0x51, 0x69, 0x6C, 0x6C, 0x6D, 0x6F, 0x6F, 0x72, 0x31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto id = class_id_from_text(c.text);
        ASSERT_TRUE(id.has_value());
        EXPECT_EQ(*id, c.bytes);
        EXPECT_EQ(class_id_text(*id), c.text);
    }
    EXPECT_EQ(class_id_from_text("5a544b656c645175696c6c6d6f6f7231"), class_id_from_text(cases[0].text));
}

TEST(ClassId, AnythingButThirtyTwoHexDigitsIsRefused) {
    for (const std::string_view bad :
         {"", "5A544B656C645175696C6C6D6F6F723", "5A544B656C645175696C6C6D6F6F72311",
          "5A544B656C645175696C6C6D6F6F72G1", "{5A544B65-6C64-5175-696C-6C6D6F6F7231}"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(class_id_from_text(bad).has_value());
    }
}

TEST(Subcategories, FollowTheFeatures) {
    struct Case {
        std::vector<const char*> features;
        std::string_view want;
    };
    const std::array cases{
        Case{{"audio-effect", "stereo", "pitch-shifter", nullptr}, "Fx|Pitch Shifter"},
        Case{{"audio-effect", "stereo", "equalizer", "utility", nullptr}, "Fx|EQ|Tools"},
        Case{{"audio-effect", "compressor", "gate", "limiter", nullptr}, "Fx|Dynamics"},
        Case{{"instrument", "no-such-feature", nullptr}, "Instrument"},
        Case{{nullptr}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(vst3wrap::subcategories_from_features(c.features.data()), c.want);
    }
    EXPECT_EQ(vst3wrap::subcategories_from_features(nullptr), "");
}

TEST(Utf16Text, RoundTripsAndCutsAtCharacterBoundaries) {
    std::array<vst3::char16, 128> wide{};
    const std::string text = "Grüße \xF0\x9F\x8E\xA4 dB";  // a character outside the BMP takes two units
    vst3wrap::copy_utf16(text, wide);
    EXPECT_EQ(vst3wrap::utf16_to_utf8(wide.data(), wide.size()), text);

    std::array<vst3::char16, 8> small{};
    vst3wrap::copy_utf16(text, small);  // room for 7 units: the surrogate pair would not fit
    EXPECT_EQ(vst3wrap::utf16_to_utf8(small.data(), small.size()), "Grüße ");

    std::array<char, 4> narrow{};
    vst3wrap::copy_utf8("aü€", narrow);  // "a" + 2 bytes fit, the 3-byte euro does not
    EXPECT_STREQ(narrow.data(), "aü");
    vst3wrap::copy_utf16("\xFF\xFE", wide);
    EXPECT_EQ(wide[0], 0xFFFD);
}

// A params extension over a fixed list of CLAP ids.
constexpr std::array<clap::clap_id, 5> CLAP_IDS{0x00000005, 0x80000005, 0x7FFF0003, 0x00000006, 0xFFFFFFFF};
const clap::clap_plugin_params FAKE_PARAMS{
    [](const clap::clap_plugin*) noexcept -> std::uint32_t { return CLAP_IDS.size(); },
    [](const clap::clap_plugin*, std::uint32_t i, clap::clap_param_info* info) noexcept {
        *info = clap::clap_param_info{};
        info->id = CLAP_IDS[i];
        info->flags = i == 3 ? clap::PARAM_IS_STEPPED : 0;
        info->min_value = -12;
        info->max_value = 12;
        return true;
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr};

TEST(ParamTable, HostIdsStayBelowTheHostRangeAndNeverClash) {
    const auto table = vst3wrap::ParamTable::build(nullptr, &FAKE_PARAMS, true);
    const auto rows = table.rows();
    ASSERT_EQ(rows.size(), CLAP_IDS.size());
    // 5 keeps its id; 0x80000005 loses the top bit and moves past 5 and 6 (the next row's);
    // the controller block and kNoParamId's low bits are avoided.
    EXPECT_EQ(rows[0].vst_id, 5u);
    EXPECT_EQ(rows[1].vst_id, 6u);
    EXPECT_EQ(rows[2].vst_id, vst3wrap::MIDI_PARAM_BASE + vst3wrap::MIDI_PARAM_COUNT);
    EXPECT_EQ(rows[3].vst_id, 7u);
    EXPECT_EQ(rows[4].vst_id, 0u);
    for (const auto& row : rows) {
        EXPECT_LT(row.vst_id, 0x80000000u);
        EXPECT_EQ(table.by_vst_id(row.vst_id), &row);
        EXPECT_EQ(table.by_clap_id(row.clap_id), &row);
    }
    EXPECT_EQ(table.host_count(), CLAP_IDS.size() + vst3wrap::MIDI_PARAM_COUNT);
    EXPECT_EQ(table.by_vst_id(12345), nullptr);

    const auto cc = table.controller_param(15, vst3::kPitchBend);
    ASSERT_TRUE(cc.has_value());
    const auto back = table.controller_of(*cc);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->channel, 15);
    EXPECT_EQ(back->number, vst3::kPitchBend);
    EXPECT_FALSE(table.controller_param(16, 0).has_value());
    EXPECT_FALSE(table.controller_param(0, vst3::kCountCtrlNumber).has_value());
    EXPECT_FALSE(vst3wrap::ParamTable::build(nullptr, &FAKE_PARAMS, false).controller_of(*cc).has_value());
}

TEST(ParamTable, NormalisedValuesFollowTheRangeAndSteps) {
    const auto table = vst3wrap::ParamTable::build(nullptr, &FAKE_PARAMS, false);
    const vst3wrap::ParamRow& smooth = table.rows()[0];
    const vst3wrap::ParamRow& stepped = table.rows()[3];
    EXPECT_DOUBLE_EQ(smooth.to_plain(0.25), -6.0);
    EXPECT_DOUBLE_EQ(smooth.to_normalized(-6.0), 0.25);
    EXPECT_DOUBLE_EQ(smooth.to_plain(2.0), 12.0);
    EXPECT_DOUBLE_EQ(smooth.to_normalized(std::nan("")), 0.0);
    EXPECT_EQ(smooth.step_count(), 0);
    EXPECT_EQ(stepped.step_count(), 24);
    EXPECT_DOUBLE_EQ(stepped.to_plain(0.51), 0.0);  // 0.24 rounds to the step
}

}  // namespace
