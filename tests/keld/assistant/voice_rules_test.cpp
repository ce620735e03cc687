#include "keld/assistant/voice_rules.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <string>

namespace keld {
namespace {

// A voice that is flat across its bands, quiet between phrases, with no pitch found.
Profile flat_voice() {
    Profile p;
    p.level_db = -18.0f;
    p.range_db = 10.0f;
    p.crest_db = 12.0f;
    p.noise_db = -80.0f;
    p.active_s = 10.0f;
    p.onsets_ps = 3.0f;
    return p;
}

// The value each id ends with, and its last note.
struct Outcome {
    std::map<std::string, float> value;
    std::map<std::string, std::string> note;
    std::map<std::string, bool> added;
};

Outcome run(const Profile& p, std::optional<std::string_view> style = "",
            const std::map<std::string, float, std::less<>>& current = {}) {
    const SceneValueLookup lookup = [&](std::string_view id) {
        const auto it = current.find(id);
        return it == current.end() ? 0.0f : it->second;
    };
    Outcome out;
    for (const SetupChange& c : setup_from_profile(p, style, lookup)) {
        out.value[c.id] = c.value;
        out.added[c.id] = c.add;
        if (!c.note.empty()) out.note[c.id] = c.note;
    }
    return out;
}

TEST(VoiceRules, InputGainMovesOnlyFromOneAndAHalfDecibels) {
    Profile p = flat_voice();
    p.level_db = -19.0f;
    EXPECT_FALSE(run(p).value.contains("in"));
    p.level_db = -20.0f;
    const Outcome o = run(p);
    EXPECT_EQ(o.value.at("in"), 2.0f);
    EXPECT_TRUE(o.added.at("in"));
    EXPECT_TRUE(o.note.at("in").starts_with("Input up 2 dB")) << o.note.at("in");
}

TEST(VoiceRules, LowCutSitsUnderTheLowestNotesOrTheLowestBand) {
    Profile p = flat_voice();
    p.pitch_hz = 200.0f;
    p.pitch_lo_hz = 150.0f;
    Outcome o = run(p);
    EXPECT_EQ(o.value.at("hpf"), 108.0f);
    EXPECT_NE(o.note.at("hpf").find("(D3)"), std::string::npos) << o.note.at("hpf");

    p = flat_voice();
    p.bands.fill(-30.0f);
    p.bands[1] = 0.0f;  // 63 Hz: 0.65 x 63 = 40.95, clamped up to 60
    o = run(p);
    EXPECT_EQ(o.value.at("hpf"), 60.0f);
    EXPECT_EQ(o.note.at("hpf"), "Low cut at 60 Hz, just under the lowest part of your voice");
}

TEST(VoiceRules, BoostsAreCappedAndNeverUnderTheVoice) {
    // Flat voice, low cut 60 Hz: the target's low shelf asks for more than 2 dB at 160 and 250 Hz.
    Profile p = flat_voice();
    Outcome o = run(p);
    EXPECT_EQ(o.value.at("g_3"), 2.0f);
    EXPECT_EQ(o.value.at("g_4"), 2.0f);
    EXPECT_EQ(o.value.at("g_2"), 0.0f);  // the low shelf only cuts
    EXPECT_EQ(o.value.at("t_2"), 1.0f);
    EXPECT_EQ(o.value.at("q_2"), 0.7f);

    // A dull top end: the high shelf boosts up to 5 dB, not the bells' 4.
    p.bands[22] = p.bands[23] = p.bands[24] = p.bands[25] = -30.0f;
    o = run(p);
    EXPECT_EQ(o.value.at("g_12"), 5.0f);
    EXPECT_EQ(o.value.at("t_12"), 2.0f);

    // Nothing below 317 Hz: low cut 180 Hz, so nothing under 288 Hz is boosted.
    p = flat_voice();
    std::fill_n(p.bands.begin(), 8, -20.0f);
    o = run(p);
    EXPECT_EQ(o.value.at("hpf"), 180.0f);
    EXPECT_EQ(o.value.at("g_3"), 0.0f);
    EXPECT_EQ(o.value.at("g_4"), 0.0f);
    EXPECT_GT(o.value.at("g_5"), 0.0f);
}

// Bands from 2.5 kHz up raised until the harshness over the target reaches `harsh`.
Profile harsh_voice(float harsh) {
    Profile p = flat_voice();
    float lo = -40.0f, hi = 40.0f;
    for (int i = 0; i < 60; ++i) {
        const float mid = 0.5f * (lo + hi);
        for (std::size_t b = 17; b < PROFILE_BANDS; ++b) p.bands[b] = mid;
        (harsh_excess_db(p, "") < harsh ? lo : hi) = mid;
    }
    return p;
}

// The level of the top bands, stepped one float at a time near the bisection's end, at which the
// harshness is 2 dB exactly; none when no step lands on it.
std::optional<Profile> exactly_two_db_harsh() {
    Profile p = harsh_voice(2.0f);
    float level = p.bands[17];
    for (int k = 0; k < 256; ++k) level = std::nextafter(level, -1000.0f);
    for (int k = 0; k < 512; ++k, level = std::nextafter(level, 1000.0f)) {
        for (std::size_t b = 17; b < PROFILE_BANDS; ++b) p.bands[b] = level;
        if (harsh_excess_db(p, "") == 2.0f) return p;
    }
    return std::nullopt;
}

TEST(VoiceRules, HarshnessOverTwoDecibelsMakesBandTenDynamic) {
    const std::optional<Profile> two = exactly_two_db_harsh();
    ASSERT_TRUE(two);
    Outcome o = run(*two);
    EXPECT_EQ(o.value.at("dyn_10"), 0.0f);
    EXPECT_FALSE(o.value.contains("drng_10"));
    o = run(harsh_voice(1.99f));
    EXPECT_EQ(o.value.at("dyn_10"), 0.0f);

    const Profile harsh = harsh_voice(2.01f);
    // The plain rule alone would leave band 10 flat here.
    EXPECT_LT(std::abs(0.6f * (style_target_db("", 4000) - voice_curve_db(harsh, 4000))), 1.0f);
    o = run(harsh);
    EXPECT_EQ(o.value.at("dyn_10"), 1.0f);
    EXPECT_EQ(o.value.at("dthr_10"), -30.0f);
    EXPECT_EQ(o.value.at("drng_10"), -2.0f);
    EXPECT_EQ(o.value.at("g_10"), 0.0f);
    EXPECT_TRUE(o.note.at("drng_10").starts_with("Harsh around ")) << o.note.at("drng_10");
}

TEST(VoiceRules, EqReportListsTheFourLargestInBandOrderOnTies) {
    // Everything but the 1..2 kHz reference far too loud: bands 2 to 6 all cut the full 6 dB.
    Profile p = flat_voice();
    p.bands.fill(20.0f);
    p.bands[13] = p.bands[14] = p.bands[15] = 0.0f;
    const Outcome o = run(p, "RAP");
    for (const char* id : {"g_2", "g_3", "g_4", "g_5", "g_6"}) EXPECT_EQ(o.value.at(id), -6.0f) << id;
    const std::string& note = o.note.at("eq_on");
    EXPECT_TRUE(
        note.starts_with("EQ made for your voice (toward forward and clear): boomy at 79 Hz (-6.0 dB), "))
        << note;
    EXPECT_EQ(std::ranges::count(note, ')'), 5) << note;  // the tone words and four entries
    EXPECT_NE(note.find("muddy at 317 Hz (-6.0 dB)"), std::string::npos) << note;
    EXPECT_EQ(note.find("635"), std::string::npos) << note;
}

TEST(VoiceRules, KeepMySoundLeavesBandsInUse) {
    Profile p = flat_voice();
    const Outcome o = run(p, std::nullopt, {{"g_3", 1.0f}, {"dyn_5", 1.0f}});
    EXPECT_FALSE(o.value.contains("g_3"));
    EXPECT_FALSE(o.value.contains("on_5"));
    EXPECT_TRUE(o.value.contains("g_4"));
}

TEST(VoiceRules, GateFollowsTheRoomNoise) {
    struct Case {
        float noise, gate;
        const char* note;
    };
    constexpr std::array cases{Case{-72, -70, "Quiet room: gate at -70 dB"},
                               Case{-61, -53, "Quiet room: gate at -53 dB"},
                               Case{-59, -51, "Noisy room (-59 dB between phrases): gate at -51 dB"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noise);
        Profile p = flat_voice();
        p.noise_db = c.noise;
        const Outcome o = run(p);
        EXPECT_EQ(o.value.at("gate"), c.gate);
        EXPECT_EQ(o.note.at("gate"), c.note);
    }
}

TEST(VoiceRules, ReverbAndEchoRulesNeedTheEffectInUse) {
    Profile p = flat_voice();
    p.tail_db = -10.0f;  // a roomy recording
    p.onsets_ps = 5.0f;  // fast
    Outcome o = run(p, "", {{"rev", 1.0f}, {"dly", 20.0f}, {"dlydiv", 11.0f}});
    EXPECT_FALSE(o.value.contains("rev"));
    EXPECT_FALSE(o.value.contains("dlydiv"));
    o = run(p, "", {{"rev", 30.0f}, {"dly", 20.0f}, {"dlydiv", 12.0f}});
    EXPECT_EQ(o.value.at("rev"), 18.0f);
    EXPECT_EQ(o.note.at("rev"),
              "Your recording already has room sound in it: less reverb added (18% instead of 30%)");
    EXPECT_EQ(o.value.at("dlydiv"), 11.0f);
    EXPECT_EQ(o.value.at("dly"), 15.0f);
}

TEST(VoiceWords, DiagnosisNotesAndSummary) {
    struct Case {
        float f, gain;
        std::string_view word;
    };
    constexpr std::array cases{Case{199.9f, 1, "thin in the low end"},
                               Case{200, -1, "muddy"},
                               Case{520.9f, -1, "muddy"},
                               Case{521, 1, "hollow"},
                               Case{2000.5f, -1, "honky / nasal"},
                               Case{5001, -1, "sharp"},
                               Case{9001, 1, "lacking air"}};
    for (const Case& c : cases) EXPECT_EQ(diagnosis_word(c.f, c.gain), c.word) << c.f;
    EXPECT_EQ(note_of_frequency(220.0f), "A3");
    EXPECT_EQ(note_of_frequency(150.0f), "D3");

    Profile p = flat_voice();
    p.onsets_ps = 3.24f;
    EXPECT_EQ(heard_summary(p), "3.2 syllables a second");
    p.pitch_hz = 220.0f;
    p.sung = 0.5f;
    p.off_cents = 8.0f;
    EXPECT_EQ(heard_summary(p),
              "voice around A3 (220 Hz, higher (female) range) \u00b7 half sung, half rapped \u00b7 "
              "8 cents off pitch on average \u00b7 3.2 syllables a second");
}

TEST(VoiceWords, StyleTargetAddsTheStylesBells) {
    EXPECT_FLOAT_EQ(style_target_db("", 50.0f), 2.0f);
    EXPECT_FLOAT_EQ(style_target_db("", 20000.0f), -14.0f);
    EXPECT_FLOAT_EQ(style_target_db("natural?", 1000.0f), 0.5f);
    // R&B's 14 kHz bell at full height, its 10 kHz bell, half an octave away, at about a third.
    const float bells = style_target_db("R&B", 14000.0f) - style_target_db("", 14000.0f);
    EXPECT_NEAR(bells, 3.0f + 2.5f * (1.0f - std::log2(1.4f) / 0.75f), 1e-4f);
    EXPECT_EQ(style_tone("POP").amount_db, 6.0f);
    EXPECT_EQ(style_tone("pop").words, "natural");
}

}  // namespace
}  // namespace keld
