/*
 * Checks how a measured voice profile becomes proposed settings, spoken-style lines and a full
 * report, with exact wording and order. Most cases start from one neutral profile and move a field
 * or a few bands, so a changed result points at the value that moved. The EQ, de-esser and gate
 * fixes and the cleanup topics are checked on their own first. Then diagnose is checked, whose
 * report shows the texts of both and whose change list holds the fixes to apply. Expected lists
 * are compared whole, so a reordered, added or reworded entry fails here.
 */
#include "keld/assistant/listen_diagnosis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace keld {
namespace {

// A voice that gets only what is always proposed: good level, even enough, a quiet room, a top
// end 8 dB under the 1-2 kHz reference (no harshness, a normal S, no dull top).
Profile plain_voice() {
    Profile p;
    p.bands.fill(-20.0f);
    // The figures used below fit bands a third of an octave apart: band 8 at 317.5 Hz, 18 at 3200
    // Hz, 19 at 4032 Hz. Band 17 is therefore the first one above the 1-2 kHz reference.
    std::fill(p.bands.begin() + 17, p.bands.end(), -28.0f);
    p.level_db = -18.0f;
    p.range_db = 12.0f;
    p.noise_db = -80.0f;
    p.active_s = 8.0f;
    return p;
}

// Returns a copy of the first fix with this id, or none. Comparing the optional checks presence
// and content in one go, but a second entry with the same id goes unnoticed.
std::optional<DiagnosisFix> fix_for(const std::vector<DiagnosisFix>& fixes, std::string_view id) {
    const auto it = std::ranges::find(fixes, id, &DiagnosisFix::id);
    return it == fixes.end() ? std::nullopt : std::optional(*it);
}

TEST(DiagnoseEqFixes, PlainVoiceGetsLowCutDeEsserAndGateOnly) {
    const auto fixes = diagnose_eq_fixes(plain_voice());
    std::vector<std::string> ids;
    for (const auto& f : fixes) ids.push_back(f.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"hpf", "ds_on", "dsfreq", "deess", "gate"}));
    // The positions rely on the id list just checked: 2 is dsfreq and 3 is deess, the de-esser
    // entry that carries the text.
    EXPECT_EQ(fixes[2].value, 7000.0f);
    EXPECT_EQ(fixes[3].line, "De-esser on your S at 7.0 kHz, 30% (normal S)");
}

// Each case edits a fresh plain voice and looks at a single id, so other fixes caused by the same
// edit don't matter. Where a limit is tested, the cases sit on both sides of it.
TEST(DiagnoseEqFixes, InputGainLowCutCompressionAndGateThresholds) {
    struct Case {
        std::string_view name;
        // A plain function pointer is enough because the edits capture nothing; a lambda with a
        // capture would not convert to it.
        void (*edit)(Profile&);
        std::string_view id;
        std::optional<DiagnosisFix> want;  // none: no entry with that id
    };
    const auto add = [](std::string_view id, float v, std::string_view line) {
        return std::optional(DiagnosisFix{ChangeKind::Add, v, std::string(id), std::string(line)});
    };
    const auto set = [](std::string_view id, float v, std::string_view line) {
        return std::optional(DiagnosisFix{ChangeKind::Set, v, std::string(id), std::string(line)});
    };
    // Input gain fits a target of -18 dB: -20 gives +2, a gap of 1 or 1.4 dB gives no entry, and
    // -5 would need -13 but stops at -12. The compressor threshold stays alone from 8 to 18 dB of
    // range, both ends included. The gate sits 8 dB above the noise (-60 gives -52), but at -75 it
    // is -70 and not -67. The wording turns from quiet to noisy between -60 and -55.
    const std::vector<Case> cases{
        {"level -20", [](Profile& p) { p.level_db = -20; }, "in",
         add("in", 2, "Input up 2 dB so the compressors and tuner get the level they expect")},
        {"level -19", [](Profile& p) { p.level_db = -19; }, "in", std::nullopt},
        {"level -16.6", [](Profile& p) { p.level_db = -16.6f; }, "in", std::nullopt},
        {"level -5", [](Profile& p) { p.level_db = -5; }, "in",
         add("in", -12, "Input down 12 dB so the compressors and tuner get the level they expect")},
        {"no low band", [](Profile&) {}, "hpf",
         set("hpf", 180, "Low cut at 180 Hz, just under the lowest part of your voice")},
        {"band 0", [](Profile& p) { p.bands[0] = -11; }, "hpf",
         set("hpf", 60, "Low cut at 60 Hz, just under the lowest part of your voice")},
        {"band 4 (130 Hz)", [](Profile& p) { p.bands[4] = -5; }, "hpf",
         set("hpf", 82, "Low cut at 82 Hz, just under the lowest part of your voice")},
        {"range 8", [](Profile& p) { p.range_db = 8; }, "thr", std::nullopt},
        {"range 18", [](Profile& p) { p.range_db = 18; }, "thr", std::nullopt},
        {"range 19", [](Profile& p) { p.range_db = 19; }, "thr",
         add("thr", -4, "Very dynamic (19 dB between soft and loud): compressor threshold 4 dB lower")},
        {"range 19 rider", [](Profile& p) { p.range_db = 19; }, "rdmode",
         set("rdmode", 1, "The Vocal Rider evens out the rest")},
        {"range 7", [](Profile& p) { p.range_db = 7; }, "thr",
         add("thr", 4, "Already very even (7 dB): compressor threshold 4 dB higher so it isn't squashed")},
        {"noise -60", [](Profile& p) { p.noise_db = -60; }, "gate",
         set("gate", -52, "Quiet room: gate at -52 dB")},
        {"noise -55", [](Profile& p) { p.noise_db = -55; }, "gate",
         set("gate", -47, "Noisy room (-55 dB between phrases): gate at -47 dB")},
        {"noise -65", [](Profile& p) { p.noise_db = -65; }, "gate",
         set("gate", -57, "Quiet room: gate at -57 dB")},
        {"noise -75", [](Profile& p) { p.noise_db = -75; }, "gate",
         set("gate", -70, "Quiet room: gate at -70 dB")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Profile p = plain_voice();
        c.edit(p);
        EXPECT_EQ(fix_for(diagnose_eq_fixes(p), c.id), c.want);
    }
}

// Raises four areas at once to check that their fixes appear together and in a fixed order. The
// reference bands stay at -20 dB, which is the + 20 in the sums below.
TEST(DiagnoseEqFixes, MudHarshnessSibilanceAndAirGroups) {
    Profile p = plain_voice();
    for (std::size_t i : {6, 7, 8, 9}) p.bands[i] = -12.0f;  // mud: m = 8 - 4.5 = 3.5
    p.bands[8] = -11.0f;                                     // peak at 317.5 Hz
    for (std::size_t i : {17, 18, 19}) p.bands[i] = -19.0f;  // h = 1 + 3 = 4
    p.bands[18] = -18.0f;                                    // peak at 3.2 kHz; SH 6.5 > 3
    // These two bands lie 20 dB under the reference. The excess of 6 over the allowed 14 gives 2.4
    // dB of air; the plain voice is only 8 dB under and gets none.
    p.bands[23] = p.bands[24] = -40.0f;                      // k = 20 - 14 = 6
    const auto fixes = diagnose_eq_fixes(p);
    std::vector<std::string> lines;
    for (const auto& f : fixes)
        if (!f.line.empty()) lines.push_back(f.line);
    // With the peak band included the average is -11.75, so m = 8.25 - 4.5 = 3.75 and the cut is
    // 0.8 * 3.75 = 3.0 dB.
    const float m = (-12.0f * 3 - 11.0f) / 4 + 20.0f - 4.5f;
    // Here the peak lifts the average to -18.67, so h = 4.33 and the text shows 4.3 dB.
    const float h = (-19.0f * 2 - 18.0f) / 3 + 20.0f + 3.0f;
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "Low cut at 180 Hz, just under the lowest part of your voice",
                  fmt::format("Muddy around 317 Hz: EQ band 4 cuts {:.1f} dB there", 0.8f * m),
                  fmt::format("Harsh around 3.2 kHz: a dynamic EQ band dips it up to {:.1f} dB only when "
                              "it bites",
                              h),
                  "De-esser on your S at 7.0 kHz, 30% (normal S)",
                  "Thick SH / CH too: de-esser Band B at 30%",
                  "A dull top end: 2.4 dB more air",
                  "Quiet room: gate at -70 dB",
              }));
    EXPECT_EQ(fix_for(fixes, "f_4")->value, 317.0f);
    // The setting is negative and rounded to tenths, while the text names the cut as a positive
    // amount: 8 * 3.75 = 30 gives -3.0.
    EXPECT_FLOAT_EQ(fix_for(fixes, "g_4")->value, -std::round(8.0f * m) / 10.0f);
    EXPECT_EQ(fix_for(fixes, "f_9")->value, 3200.0f);
    EXPECT_EQ(fix_for(fixes, "air")->mode, ChangeKind::Add);
    EXPECT_FLOAT_EQ(fix_for(fixes, "air")->value, 2.4f);

    Profile sh = plain_voice();
    // Only one of the three harshness bands is raised: (-28 * 2 - 17) / 3 + 20 + 3 = -1.33. This
    // shows that Band B can be proposed without the harshness fix.
    sh.bands[19] = -17.0f;  // 3 + 5.5 > 3, and the harsh check stays under 2
    const auto sh_fixes = diagnose_eq_fixes(sh);
    EXPECT_EQ(fix_for(sh_fixes, "dsfreq2")->value, 4032.0f);
    EXPECT_EQ(fix_for(sh_fixes, "dsfreq2")->line, "Thick SH / CH too: de-esser Band B at 30%");
}

TEST(DiagnoseCleanupLines, DefaultsOfALiveProfileAndEachTopic) {
    // A loudness of NaN means there is no figure, so the loudness line is left out. Plosives,
    // breaths and pitch still get a line when there is nothing to fix, but clipping does not.
    const CleanupDiagnosis quiet =
        diagnose_cleanup_lines(plain_voice(), std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(quiet.lines, (std::vector<std::string>{"Plosives: none worth fixing.", "Breaths: barely any.",
                                                     "Pitch: mostly rapped or spoken, so no pitch check."}));
    EXPECT_TRUE(quiet.fixes.empty());

    Profile p = plain_voice();
    p.plosives_pm = 12;
    p.breaths_pm = 12;
    p.breath_db = -15;
    p.pitch_hz = 220;
    p.sung = 0.9f;
    p.off_cents = 30;
    p.clip_frames = 3;
    // The loudness has a second decimal on purpose: the text must show -23.4.
    const CleanupDiagnosis all = diagnose_cleanup_lines(p, -23.44f);
    EXPECT_EQ(
        all.lines,
        (std::vector<std::string>{
            "Plosives: about 12 pops a minute (P and B hitting the mic).",
            "Breaths: about 12 a minute, 15 dB under your voice (loud).",
            "Pitch: 30 cents off the nearest note on average (loose).",
            "Clipping: the recording itself hits full scale in 3 places. Nothing after it can undo that; "
            "record those parts a little lower if you can.",
            "Loudness out of ZT KELD: -23.4 LUFS integrated (quiet next to released songs, about -14; AUTO "
            "LOUD can bring it up).",
        }));
    // c_on appears twice because the plosive and the breath topic both switch it on, and the list
    // is not merged. Clipping and loudness add a line but no fix.
    std::vector<std::string> got;
    for (const auto& f : all.fixes) got.push_back(fmt::format("{}={} {}", f.id, f.value, f.line));
    EXPECT_EQ(got, (std::vector<std::string>{
                       "c_on=1 ", "plos=76 Plosive remover to 76% to soften the pops", "c_on=1 ",
                       "breath=66 Breath control to 66% so breaths sit under the words", "t_on=1 ",
                       "amt=100 Tuning on at full amount: your notes drift 30 cents on average"}));
}

TEST(Diagnose, ReportHeardLinesAndTheFixItHint) {
    Profile p = plain_voice();
    // Both ends of the range that still counts as good.
    for (float level : {-26.0f, -12.0f}) {
        p.level_db = level;
        EXPECT_NE(diagnose(p, -14).report.find(
                      fmt::format("Your level while singing: {:.0f} dBFS average (good).", level)),
                  std::string::npos);
    }
    p.level_db = -18.0f;
    p.noise_db = -60.0f;
    // At -60 dB of noise the report has no background noise line yet; the noisy case below uses
    // -59.
    const Diagnosis d = diagnose(p, -14.0f);
    EXPECT_EQ(d.report,
              "Here's what I heard (8 s of singing):\n"
              "Your level while singing: -18 dBFS average (good).\n"
              "Plosives: none worth fixing.\n"
              "Breaths: barely any.\n"
              "Pitch: mostly rapped or spoken, so no pitch check.\n"
              "Loudness out of ZT KELD: -14.0 LUFS integrated (in the range of released music).\n"
              "What I'd set for your voice:\n"
              "Low cut at 180 Hz, just under the lowest part of your voice\n"
              "De-esser on your S at 7.0 kHz, 30% (normal S)\n"
              "Quiet room: gate at -52 dB\n"
              "Say \"fix it\" or press FIX IT to apply all of it (UNDO takes it back).");
    // Five changes stand behind the three visible lines, since ds_on and dsfreq have no text of
    // their own. The gate comes last.
    EXPECT_EQ(d.changes.size(), 5u);
    EXPECT_EQ(d.changes.back(), OwnedParamChange("gate", ChangeKind::Set, -52.0f));

    p.noise_db = -59.0f;
    p.tail_db = -10.0f;
    p.range_db = 20.0f;
    const std::string noisy = diagnose(p, -14.0f).report;
    // One unbroken piece of text, so it also proves that noise, room sound and range come in this
    // order, directly before the cleanup lines.
    EXPECT_NE(
        noisy.find("Background noise between lines is high (-59 dBFS): try the Noise Remover (say \"why is "
                   "it noisy\").\nYour recording has a lot of room sound after each line: the Room Remover "
                   "can shorten it.\nBig jumps between loud and soft moments (20 dB): compression and the "
                   "leveler will even it out.\nPlosives"),
        std::string::npos)
        << noisy;
}

// Values the analysis could not measure never reach a proposed value or a text.
TEST(Diagnose, NonFiniteValuesCountAsTheDefaults) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Starts from the defaults and not from plain_voice, so that the comparison with Profile{} at
    // the end can hold.
    Profile p;
    p.bands.fill(nan);
    p.bands[3] = inf;
    p.level_db = inf;
    p.range_db = nan;
    p.noise_db = -inf;
    p.sib_hz = nan;
    p.active_s = nan;
    p.off_cents = inf;
    p.breath_db = nan;
    const Diagnosis d = diagnose(p, inf);
    for (const OwnedParamChange& c : d.changes) EXPECT_TRUE(std::isfinite(c.value)) << c.id;
    // This is a plain substring search, so report wording with these letters inside a word, such
    // as "info", would fail too.
    for (std::string_view word : {"nan", "inf"})
        EXPECT_EQ(d.report.find(word), std::string::npos) << d.report;
    EXPECT_TRUE(
        d.report.starts_with("Here's what I heard (0 s of singing):\nYour level while singing: -100 dBFS"));
    // Holds only if the bad fields all return to their defaults, including the single infinite
    // band among the NaN ones.
    EXPECT_EQ(finite_profile(p), Profile{});
}

}  // namespace
}  // namespace keld
