#include "keld/editor/assistant/voice_setup.h"

#include <gtest/gtest.h>

#include <vector>

#include "assist_fixture.h"
#include "keld/editor/core/param_change.h"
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

TEST_F(VoiceSetupBuild, StyleCandidatesAreScoredByVoice) {
    const std::vector<float> base = current_param_values(*state_);
    // Mostly rap, higher voice: a rap style for higher voices wins over the group's first pick.
    VoiceSetup s = build_voice_setup(*state_, base, voice(10, 170, 0.44f), true, 0, 0);
    ASSERT_NE(s.preset, nullptr);
    EXPECT_EQ(s.preset->name, "Queens Sharp Rap Lead");
    EXPECT_EQ(s.start_line,
              "Started from Queens Sharp Rap Lead (RAP, picked because your voice is in the higher "
              "range and you mostly rap) ");
    // Sung, lower voice: rap styles for lower voices lose their delivery points.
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
}

}  // namespace
}  // namespace keld::test_editor
