#include "keld/presets/rack_presets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "keld/stages/rack/rack_catalogue.h"
#include "keld/stages/rack/rack_text.h"
#include "platform/text.h"

namespace keld {
namespace {

const RackPreset* find_preset(std::uint64_t kind, std::string_view name) {
    for (const RackPreset* p : rack_effect_presets(kind))
        if (p->name == name) return p;
    return nullptr;
}

TEST(RackPresets, TwentyFivePerEffectInStoredOrderWithValuesInRange) {
    for (std::size_t i = 0; i < RACK_PRESETS.size(); ++i) {
        const RackPreset& p = RACK_PRESETS[i];
        SCOPED_TRACE(fmt::format("row {} {}", i, p.name));
        EXPECT_EQ(p.kind, i / RACK_PRESETS_PER_EFFECT + 1);  // 25 per kind, kinds in order
        EXPECT_FALSE(p.name.empty());
        EXPECT_FALSE(p.description.empty());
        for (float v : p.values) EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << v;
        EXPECT_TRUE(p.mix >= 0.0f && p.mix <= 100.0f) << p.mix;
    }
    // The first and last names of the stored order.
    EXPECT_EQ(RACK_PRESETS.front().name, "Jet Sweep");
    EXPECT_EQ(RACK_PRESETS[24].name, "Full Wet Effect");
    EXPECT_EQ(RACK_PRESETS.back().name, "Subtle Tape Age");
}

TEST(RackPresets, TheElevenGivenRowsStandAsWritten) {
    struct Row {
        std::uint64_t kind;
        std::string_view name, description;
        std::array<float, 6> values;
        float mix;
    };
    const std::array rows{
        Row{1,
            "Jet Sweep",
            "Classic slow jet-plane sweep across the whole vocal",
            {0.1901f, 0.8f, 0.8684f, 0.5f, 0.5f, 0.5f},
            50},
        Row{7, "Reverse 1/4", "Each beat played backwards", {0.5f, 0.5f, 0, 0.5f, 0.5f, 0.5f}, 100},
        Row{8, "Classic Stop", "1 s power-down, quick restart", {0.3103f, 0.1282f, 0, 0.5f, 0.5f, 0.5f}, 100},
        Row{21, "Unity", "No change: a clean starting point", {0.5f, 0.5f, 0, 0.5f, 0.5f, 0.5f}, 100},
        Row{21,
            "Polarity Flip",
            "Inverts the polarity (for phase checks)",
            {0.5f, 0.5f, 1, 0.5f, 0.5f, 0.5f},
            100},
        Row{23, "1/16 Stutter", "Hold to repeat 1/16s", {0.3889f, 0.2f, 0, 0.5f, 0.5f, 0.5f}, 100},
        Row{24,
            "Kick Duck Light",
            "Dip 4 dB on the kick (needs sidechain input)",
            {0.1111f, 0.3354f, 0, 0.5f, 0.5f, 0.5f},
            100},
        Row{24,
            "Pump 1/4 Light",
            "4 dB pump on every beat (no routing)",
            {0.1111f, 0.4183f, 1, 0.5f, 0.5f, 0.5f},
            100},
        Row{26, "Light Clean", "Light, clean control", {0.25f, 0.3873f, 0.3333f, 0.5f, 0.5f, 0.5f}, 100},
        Row{29,
            "Chorale (Slow Rotor)",
            "The slow Leslie setting: a gentle, swirling vocal",
            {0, 0.7f, 0.1f, 0.5f, 0.5f, 0.5f},
            60},
        Row{31,
            "Granular Cloud",
            "A soft cloud of tiny pieces of your voice",
            {0.4628f, 0.6f, 0.5f, 0.5f, 0.5f, 0.5f},
            50},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const RackPreset* p = find_preset(r.kind, r.name);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->description, r.description);
        EXPECT_EQ(p->values, r.values);
        EXPECT_EQ(p->mix, r.mix);
    }
}

TEST(RackPresets, ListsAreSortedByLowerCaseNameAndEmptyOutsideTheEffects) {
    EXPECT_TRUE(rack_effect_presets(0).empty());
    EXPECT_TRUE(rack_effect_presets(33).empty());
    EXPECT_TRUE(rack_effect_presets(std::numeric_limits<std::uint64_t>::max()).empty());
    for (std::uint64_t kind = 1; kind <= 32; ++kind) {
        SCOPED_TRACE(RACK_CATALOGUE[kind].name);
        const auto list = rack_effect_presets(kind);
        ASSERT_EQ(list.size(), RACK_PRESETS_PER_EFFECT);
        for (std::size_t i = 1; i < list.size(); ++i)
            EXPECT_LT(platform::ascii_lower(list[i - 1]->name), platform::ascii_lower(list[i]->name));
        for (const RackPreset* p : list) EXPECT_EQ(p->kind, kind);
    }
    // Digits and signs sort before letters: "+12 dB Push" comes first among the gains.
    EXPECT_EQ(rack_effect_presets(21).front()->name, "+12 dB Push");
    EXPECT_EQ(rack_effect_presets(1).front()->name, "80s Pop Flange");
}

// Every preset is the one the slot stepper finds on its own values, so none hides another.
TEST(RackPresets, EveryPresetIsRecognisedByTheStepper) {
    for (std::uint64_t kind = 1; kind <= 32; ++kind) {
        const auto list = rack_effect_presets(kind);
        for (std::size_t i = 0; i < list.size(); ++i) {
            SCOPED_TRACE(list[i]->name);
            EXPECT_EQ(rack_preset_match(list, list[i]->values, list[i]->mix), i);
        }
    }
}

TEST(RackPresets, MatchingHoldsWithinTheTolerancesOnly) {
    const auto list = rack_effect_presets(1);
    const RackPreset& jet = *find_preset(1, "Jet Sweep");
    const std::size_t at = *rack_preset_match(list, jet.values, jet.mix);
    std::array<float, 6> values = jet.values;
    EXPECT_EQ(rack_preset_match(list, values, jet.mix + 0.59f), at);
    EXPECT_EQ(rack_preset_match(list, values, jet.mix + 0.61f), std::nullopt);
    EXPECT_EQ(rack_preset_match(list, values, jet.mix - 0.61f), std::nullopt);
    values[5] += 0.0019f;
    EXPECT_EQ(rack_preset_match(list, values, jet.mix), at);
    values[5] = jet.values[5] + 0.0021f;
    EXPECT_EQ(rack_preset_match(list, values, jet.mix), std::nullopt);
    values = jet.values;
    values[0] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(rack_preset_match(list, values, jet.mix), std::nullopt);
    EXPECT_EQ(rack_preset_match(list, jet.values, std::numeric_limits<float>::quiet_NaN()), std::nullopt);
}

// What a name promises, the knob shows: read through the rack's own value texts.
TEST(RackPresets, ValuesReadAsTheirNamesSay) {
    struct Case {
        std::uint64_t kind;
        std::string_view name;
        std::uint64_t knob;
        std::string_view text;
    };
    constexpr std::array cases{
        Case{7, "Reverse 1/8", 0, "1/8"},
        Case{7, "Reverse 1/2 Swell", 0, "1/2"},
        Case{7, "Reverse Bar", 0, "1 Bar"},
        Case{7, "Half Bar Triplet", 0, "1/2T"},
        Case{18, "Pan Left 30", 1, "L30"},
        Case{18, "Pan Right 30", 1, "R30"},
        Case{18, "Hard Left", 1, "L100"},
        Case{18, "Wide 150", 0, "150%"},
        Case{18, "Mono Vocal", 0, "0%"},
        Case{21, "+3 dB", 0, "+3.0 dB"},
        Case{21, "-12 dB", 0, "-12.0 dB"},
        Case{21, "+12 dB Push", 0, "+12.0 dB"},
        Case{21, "Pan Left 25", 1, "L25"},
        Case{21, "Pan Right 50", 1, "R50"},
        Case{21, "Polarity Flip", 2, "Inverted"},
        Case{21, "Unity", 0, "0.0 dB"},
        Case{23, "Machine Gun 1/64", 0, "1/64"},
        Case{23, "Trap Roll 1/16T", 0, "1/16T"},
        Case{23, "Glitch 1/32T", 0, "1/32T"},
        Case{23, "Bar Loop", 0, "1 Bar"},
        Case{9, "Classic 1/16", 0, "1/16"},
        Case{9, "Chop 1/8", 0, "1/8"},
        Case{22, "Auto-Pan 1/4", 0, "1/4"},
        Case{22, "Classic 1/8", 0, "1/8"},
        Case{15, "Ping 1/8 + 1/4", 0, "1/8"},
        Case{15, "Ping 1/8 + 1/4", 1, "1/4"},
        Case{15, "Dotted Eighth", 0, "1/8D"},
        Case{11, "Ring In A", 0, "A3"},
        Case{11, "Ring In B Flat", 0, "A#3"},
        Case{11, "Ring In C", 0, "C4"},
        Case{14, "Fifth Above", 0, "+7 st"},
        Case{14, "Octave Down Layer", 0, "-12 st"},
        Case{14, "Two Octaves Up", 0, "+24 st"},
        Case{24, "Kick Duck Medium", 0, "-8 dB"},
        Case{24, "Kick Duck Light", 2, "Beat (SC)"},
        Case{24, "Pump 1/4 Light", 2, "Pump (note)"},
        Case{24, "Pump 1/4 Light", 4, "1/4"},
        Case{24, "Fast Pump", 4, "1/8"},
        Case{30, "Monotone Robot C3", 0, "C3"},
        Case{30, "Low Drone Voice C2", 0, "C2"},
        Case{30, "Fixed Minor A3", 0, "A3"},
        Case{30, "Fixed Minor A3", 1, "Minor"},
        Case{30, "Fixed Major C4", 1, "Major"},
        Case{30, "Classic Vocoder", 0, "Follows voice"},
        Case{19, "Low Cut 150", 0, "150 Hz"},
        Case{19, "Low Cut 150", 2, "HP"},
        Case{19, "Telephone", 2, "BP"},
        Case{13, "Ahh Choir", 0, "A"},
        Case{13, "Ooh Pad", 0, "U"},
        Case{26, "Warm Glue", 2, "Warm"},
        Case{31, "Octave Up Sparkle", 2, "+12 st"},
        Case{31, "Octave Down Swarm", 2, "-12 st"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} knob {}", c.name, c.knob));
        const RackPreset* p = find_preset(c.kind, c.name);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(rack_param_text(c.kind, c.knob, p->values[c.knob]), c.text);
    }
    // The rotor's named speeds.
    EXPECT_TRUE(
        rack_param_text(29, 0, find_preset(29, "Chorale (Slow Rotor)")->values[0]).starts_with("Slow"));
    EXPECT_TRUE(
        rack_param_text(29, 0, find_preset(29, "Tremolo (Fast Rotor)")->values[0]).starts_with("Fast"));
}

}  // namespace
}  // namespace keld
