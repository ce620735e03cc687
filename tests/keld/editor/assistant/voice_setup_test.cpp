#include "keld/editor/assistant/voice_setup.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "assist_fixture.h"
#include "keld/editor/core/param_change.h"
#include "keld/params/param_classifiers.h"
#include "keld/presets/factory_preset.h"

namespace keld::test_editor {
namespace {

Profile voice(float active_s, float pitch_hz, float sung) {
    Profile p;
    p.level_db = -18.0f;
    p.range_db = 12.0f;
    p.noise_db = -80.0f;
    p.active_s = active_s;
    p.pitch_hz = pitch_hz;
    p.pitch_lo_hz = pitch_hz > 40.0f ? 0.8f * pitch_hz : 0.0f;
    p.sung = sung;
    p.onsets_ps = 3.0f;
    return p;
}

using VoiceSetupBuild = AssistFixture;

TEST(VoiceCandidates, ScoresFollowDeliveryRangeAndPlace) {
    // Mostly rap (0.44) and higher (170 Hz).
    const Profile v = voice(10, 170, 0.44f);
    struct Case {
        const char* name;
        std::size_t k;
        int score;
    };
    constexpr std::array cases{
        Case{"Queens Sharp Rap Lead", 7, 7 - 1},      // Signature Styles in both lists
        Case{"Houston Female Rap", 9, 7 - 2},         // the same two lists, further down
        Case{"Philly Fast-Tune Melodic", 5, -6 - 1},  // Signature Styles in neither
        Case{"HQ Rap Lead", 5, -1},                   // another category: the place alone
        Case{"Toronto Dark Melodic", 1, -1},          // a rap style for lower voices: 5 - 6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FactoryPreset* preset = find_factory_preset(c.name);
        ASSERT_NE(preset, nullptr);
        EXPECT_EQ(voice_candidate_score(*preset, c.k, v), c.score);
    }
}

TEST_F(VoiceSetupBuild, StyleCandidatesAreScoredByVoice) {
    const std::vector<float> base = current_param_values(*state_);
    // Mostly rap, higher voice: a rap style for higher voices wins over the group's first pick.
    VoiceSetup s = build_voice_setup(*state_, base, voice(10, 170, 0.44f), true, 0, 0);
    ASSERT_NE(s.preset, nullptr);
    EXPECT_EQ(s.preset->name, "Queens Sharp Rap Lead");
    EXPECT_EQ(s.start_line,
              "Started from Queens Sharp Rap Lead (RAP, picked because your voice is in the higher "
              "range and you mostly rap) ");
    // Sung, lower voice: rap styles for lower voices lose their delivery points, and of the three
    // candidates that score 2 the earliest wins.
    s = build_voice_setup(*state_, base, voice(10, 120, 0.8f), true, 0, 0);
    ASSERT_NE(s.preset, nullptr);
    EXPECT_EQ(s.preset->name, "Toronto Dark Melodic");
    // No pitch: the first candidate with the blurb.
    s = build_voice_setup(*state_, base, voice(10, 40, 0.8f), true, 0, 0);
    ASSERT_NE(s.preset, nullptr);
    EXPECT_EQ(s.start_line, "Started from HQ Rap Lead (RAP: upfront, punchy and clear.) ");
    // KEEP MY SOUND: no preset, the base values plus the rules.
    set_plain("dly", 17.0f);
    s = build_voice_setup(*state_, current_param_values(*state_), voice(10, 170, 0.44f), false, 5, 0);
    EXPECT_EQ(s.preset, nullptr);
    EXPECT_EQ(s.start_line, "");
    EXPECT_FLOAT_EQ(s.values.at("dly"), 17.0f);
    EXPECT_EQ(s.values.at("gate"), -70.0f);
}

TEST_F(VoiceSetupBuild, CleanStartTakesInitAndKeepsLockedAndPlugInWideValues) {
    set_plain("rev", 33.0f);
    set_plain("in", 4.0f);  // plug-in wide
    const VoiceSetup s =
        build_voice_setup(*state_, current_param_values(*state_), voice(10, 170, 0.8f), true, -1, 0);
    ASSERT_NE(s.preset, nullptr);
    EXPECT_EQ(s.preset->name, "Init");
    EXPECT_EQ(s.start_line, "Started clean (no effects added) ");
    EXPECT_NE(s.values.at("rev"), 33.0f);
    EXPECT_EQ(s.values.at("in"), 4.0f);  // no input rule at -18 dB

    // A locked section and a locked harmony voice keep their values too.
    if (auto locks = state_->params->fields.locks.write()) *locks = {std::string(param_section("rev"))};
    set_plain("hpan_2", 25.0f);
    set_plain("hlock_2", 1.0f);
    const VoiceSetup locked =
        build_voice_setup(*state_, current_param_values(*state_), voice(10, 170, 0.8f), true, -1, 0);
    EXPECT_FLOAT_EQ(locked.values.at("rev"), 33.0f);
    EXPECT_FLOAT_EQ(locked.values.at("hpan_2"), 25.0f);
}

}  // namespace
}  // namespace keld::test_editor
