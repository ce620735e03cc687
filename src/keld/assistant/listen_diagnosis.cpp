/*
 * Turns a measured voice profile into a chat report and the parameter changes that go with it.
 * Three rule sets run on the profile: the plain heard lines, the cleanup rules and the EQ rules. A
 * fix carries its change and, optionally, its report line, so diagnose builds the report text and
 * the change list from one sequence. Rule sets compare measurements with fixed limits, scale the
 * excess into an amount and clamp it. Nothing is kept between calls, and the public rule functions
 * clean the profile themselves, so they can be called alone.
 */
#include "keld/assistant/listen_diagnosis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

#include <fmt/format.h>

namespace keld {
namespace {

// Bands of the profile by index, both ends included: the ranges of centres 50 x 2^(i / 3) Hz.
struct BandRange {
    std::size_t first, last;
};
// Centres near 1008, 1270 and 1600 Hz. The mean of these bands is the reference that the mud,
// harsh, S, SH and air rules compare with, so a gain common to all bands cancels out.
constexpr BandRange REF_1K_2K{13, 15};
constexpr BandRange MUD_200_500{6, 9};
constexpr BandRange HARSH_2K5_5K{17, 19};
// A single band centred near 4032 Hz, which is also the last band of the harsh range, so one
// strong band can trigger both rules.
constexpr BandRange SH_3K5_5K{19, 19};
constexpr BandRange S_5K_10K{20, 22};
constexpr BandRange AIR_10K_14K{23, 24};
// Band 8 is centred near 317 Hz; the search for the lowest voiced band stops there.
constexpr std::size_t LOW_CUT_LAST_BAND = 8;

constexpr float LOW_CUT_LEVEL_DB = -12.0f;

// Three bands make an octave: band 0 is 50 Hz, band 3 is 100 Hz and band 6 is 200 Hz.
float centre_hz(std::size_t band) {
    return 50.0f * std::exp2(static_cast<float>(band) / 3.0f);
}

// A plain average of the dB values, not of their power. The range must have first <= last and stay
// inside the profile's bands, because nothing is checked here.
float mean_of(const Profile& p, BandRange r) {
    float sum = 0.0f;
    for (std::size_t i = r.first; i <= r.last; ++i) sum += p.bands[i];
    return sum / static_cast<float>(r.last - r.first + 1);
}

// The centre of the loudest band; the lower band wins a tie.
float peak_of(const Profile& p, BandRange r) {
    std::size_t best = r.first;
    for (std::size_t i = r.first + 1; i <= r.last; ++i)
        if (p.bands[i] > p.bands[best]) best = i;
    return centre_hz(best);
}

float round_tenth(float v) {
    return std::round(10.0f * v) / 10.0f;
}

// Appends one change. A fix that needs several parameters leaves the line empty on all but one of
// them, so the report mentions the group once.
void add(std::vector<DiagnosisFix>& out, std::string_view id, ChangeKind mode, float value,
         std::string line = {}) {
    out.push_back({.mode = mode, .value = value, .id = std::string(id), .line = std::move(line)});
}
void set(std::vector<DiagnosisFix>& out, std::string_view id, float value, std::string line = {}) {
    add(out, id, ChangeKind::Set, value, std::move(line));
}

// The level line is there whatever the profile holds; the others appear past their limits. The
// level limits themselves, -26 and -12, still count as good.
std::vector<std::string> heard_lines(const Profile& p) {
    std::vector<std::string> lines;
    const std::string_view level = p.level_db < -26.0f ? "low" : p.level_db > -12.0f ? "hot" : "good";
    lines.push_back(fmt::format("Your level while singing: {:.0f} dBFS average ({}).", p.level_db, level));
    if (p.noise_db > -60.0f)
        lines.push_back(fmt::format(
            "Background noise between lines is high ({:.0f} dBFS): try the Noise Remover (say \"why is it "
            "noisy\").",
            p.noise_db));
    if (p.tail_db > -16.0f)
        lines.emplace_back(
            "Your recording has a lot of room sound after each line: the Room Remover can shorten it.");
    if (p.range_db > 18.0f)
        lines.push_back(
            fmt::format("Big jumps between loud and soft moments ({:.0f} dB): compression and the leveler "
                        "will even it out.",
                        p.range_db));
    return lines;
}

}  // namespace

Profile finite_profile(const Profile& profile) noexcept {
    const Profile defaults;
    // Starting from a copy lets fields not named below, such as clip_frames, pass through
    // unchanged. A new float field needs its own keep call to be covered.
    Profile p = profile;
    // No measurement comes near a million (dB, Hz, seconds): such a value is a damaged record,
    // and sums of two of them could overflow.
    constexpr float LIMIT = 1e6f;
    const auto keep = [](float& field, float fallback) {
        // The test is negated on purpose: comparisons with NaN are false, so NaN takes the
        // fallback just as infinity and oversized values do.
        if (!(std::abs(field) <= LIMIT)) field = fallback;
    };
    for (std::size_t i = 0; i < PROFILE_BANDS; ++i) keep(p.bands[i], defaults.bands[i]);
    for (std::size_t i = 0; i < PROFILE_CHROMA; ++i) keep(p.chroma[i], defaults.chroma[i]);
    keep(p.level_db, defaults.level_db);
    keep(p.range_db, defaults.range_db);
    keep(p.crest_db, defaults.crest_db);
    keep(p.tail_db, defaults.tail_db);
    keep(p.side_db, defaults.side_db);
    keep(p.noise_db, defaults.noise_db);
    keep(p.active_s, defaults.active_s);
    keep(p.sib_hz, defaults.sib_hz);
    keep(p.pitch_hz, defaults.pitch_hz);
    keep(p.pitch_lo_hz, defaults.pitch_lo_hz);
    keep(p.off_cents, defaults.off_cents);
    keep(p.sung, defaults.sung);
    keep(p.onsets_ps, defaults.onsets_ps);
    keep(p.plosives_pm, defaults.plosives_pm);
    keep(p.breaths_pm, defaults.breaths_pm);
    keep(p.breath_db, defaults.breath_db);
    return p;
}

// The fixes come out in a fixed order that the report then follows. Low cut, de-esser and gate are
// set on every run; the other groups appear when their limit is passed.
std::vector<DiagnosisFix> diagnose_eq_fixes(const Profile& profile) {
    const Profile p = finite_profile(profile);
    std::vector<DiagnosisFix> out;
    const float ref = mean_of(p, REF_1K_2K);

    // Aims for an average of -18 dBFS: a level of -30 gives +12 dB. The result is held to -12..+18
    // dB, and an offset under 1.5 dB is left alone as too small to matter.
    const float o = std::clamp(-18.0f - p.level_db, -12.0f, 18.0f);
    if (std::abs(o) >= 1.5f)
        add(out, "in", ChangeKind::Add, o,
            fmt::format("Input {} {:.0f} dB so the compressors and tuner get the level they expect",
                        o > 0.0f ? "up" : "down", std::abs(o)));

    // Just under the lowest band that carries voice.
    float f = 260.0f;
    // Searches upward and stops at the first band over the limit. If band 4 (126 Hz) is the first,
    // the cut goes to 0.65 x 126, about 82 Hz.
    for (std::size_t i = 0; i <= LOW_CUT_LAST_BAND; ++i)
        if (p.bands[i] > LOW_CUT_LEVEL_DB) {
            f = 0.65f * centre_hz(i);
            break;
        }
    // With no band over the limit, the starting 260 Hz ends up at 180 Hz. At the other end, band 0
    // would give 32.5 Hz and is raised to 60 Hz.
    f = std::clamp(f, 60.0f, 180.0f);
    set(out, "hpf", std::round(f),
        fmt::format("Low cut at {:.0f} Hz, just under the lowest part of your voice", f));

    // The mud bands may sit 4.5 dB above the reference before they count as excess. At 8 dB above,
    // m is 3.5 and the cut is 0.8 x 3.5 = 2.8 dB; from m = 7.5 on it stays at 6 dB.
    if (const float m = mean_of(p, MUD_200_500) - ref - 4.5f; m > 2.0f) {
        const float g = std::min(0.8f * m, 6.0f);
        const float at = peak_of(p, MUD_200_500);
        set(out, "on_4", 1.0f);
        set(out, "t_4", 0.0f);
        set(out, "f_4", std::round(at));
        set(out, "q_4", 1.2f);
        set(out, "g_4", -round_tenth(g),
            fmt::format("Muddy around {:.0f} Hz: EQ band 4 cuts {:.1f} dB there", at, g));
    }

    // Here the normal position is 3 dB below the reference. Bands level with the reference give h
    // = 3 and a 3 dB range. The static gain g_9 is set to 0, so the depth is carried by drng_9
    // alone, as a negative number.
    if (const float h = mean_of(p, HARSH_2K5_5K) - ref + 3.0f; h > 2.0f) {
        const float d = std::min(h, 6.0f);
        const float at = peak_of(p, HARSH_2K5_5K);
        set(out, "on_9", 1.0f);
        set(out, "t_9", 0.0f);
        set(out, "f_9", std::round(at));
        set(out, "g_9", 0.0f);
        set(out, "dyn_9", 1.0f);
        set(out, "dthr_9", -30.0f);
        set(out, "drng_9", -round_tenth(d),
            fmt::format(
                "Harsh around {:.1f} kHz: a dynamic EQ band dips it up to {:.1f} dB only when it bites",
                at / 1000.0f, d));
    }

    // Zero when the S bands lie 8 dB under the reference.
    const float s = mean_of(p, S_5K_10K) - ref + 8.0f;
    // 30% for a normal S and 5% more per dB: s = 4 gives 50%. The limits are reached at s = -3
    // (15%) and s = 8 (70%).
    const float a = std::clamp(5.0f * s + 30.0f, 15.0f, 70.0f);
    const std::string_view s_word = s > 3.0f ? "your S is strong" : s < -3.0f ? "your S is soft" : "normal S";
    set(out, "ds_on", 1.0f);
    set(out, "dsfreq", std::round(p.sib_hz));
    set(out, "deess", std::round(a),
        fmt::format("De-esser on your S at {:.1f} kHz, {:.0f}% ({})", p.sib_hz / 1000.0f, a, s_word));

    // True once the SH band is less than 2.5 dB below the reference.
    if (mean_of(p, SH_3K5_5K) - ref + 5.5f > 3.0f) {
        set(out, "deess2", 30.0f);
        set(out, "dsfreq2", std::round(peak_of(p, SH_3K5_5K)), "Thick SH / CH too: de-esser Band B at 30%");
    }

    // The air bands may lie 17 dB below the reference before this acts. At 22 dB below, k is 8 and
    // the boost is 0.4 x 8 = 3.2 dB; the 4 dB cap is reached at k = 10.
    if (const float k = ref - mean_of(p, AIR_10K_14K) - 14.0f; k > 3.0f) {
        const float v = std::min(0.4f * k, 4.0f);
        add(out, "air", ChangeKind::Add, round_tenth(v),
            fmt::format("A dull top end: {:.1f} dB more air", v));
    }

    // Ranges from 8 to 18 dB, ends included, leave the threshold as it is. Both branches add to
    // the current threshold instead of setting it.
    if (p.range_db > 18.0f) {
        add(out, "thr", ChangeKind::Add, -4.0f,
            fmt::format("Very dynamic ({:.0f} dB between soft and loud): compressor threshold 4 dB lower",
                        p.range_db));
        set(out, "rdmode", 1.0f, "The Vocal Rider evens out the rest");
    } else if (p.range_db < 8.0f) {
        add(out, "thr", ChangeKind::Add, 4.0f,
            fmt::format(
                "Already very even ({:.0f} dB): compressor threshold 4 dB higher so it isn't squashed",
                p.range_db));
    }

    const float n = p.noise_db;
    // Places the gate 8 dB above the noise: -65 gives -57, and noise above -48 is held at -40. At
    // -72 or quieter the gate rests at -70. The wording below changes at -60, the same limit
    // heard_lines uses for its noise line.
    const float t = n > -72.0f ? std::clamp(n + 8.0f, -70.0f, -40.0f) : -70.0f;
    set(out, "gate", std::round(t),
        n > -60.0f ? fmt::format("Noisy room ({:.0f} dB between phrases): gate at {:.0f} dB", n, t)
                   : fmt::format("Quiet room: gate at {:.0f} dB", t));
    return out;
}

// Plosives, breaths and pitch each give one heard line whether or not there is a problem, while
// clipping and loudness lines appear when they apply. If the plosive and breath fixes both fire,
// c_on is listed twice with the same value.
CleanupDiagnosis diagnose_cleanup_lines(const Profile& profile, float loudness) {
    const Profile p = finite_profile(profile);
    CleanupDiagnosis out;
    auto& lines = out.lines;
    auto& fixes = out.fixes;
    constexpr float PER_MINUTE = 60.0f;

    // The rate alone isn't enough: rate times voiced time must come to at least 1.5 pops, so one
    // stray pop in a short take isn't scaled up to a habit. In 8 s of voice that takes 11.25 a
    // minute.
    if (p.plosives_pm >= 3.0f && p.active_s * p.plosives_pm / PER_MINUTE >= 1.5f) {
        lines.push_back(
            fmt::format("Plosives: about {:.0f} pops a minute (P and B hitting the mic).", p.plosives_pm));
        // 5 pops a minute give 55%; the top of 85% is reached at 15.
        const float amount = std::clamp(3.0f * p.plosives_pm + 40.0f, 50.0f, 85.0f);
        set(fixes, "c_on", 1.0f);
        set(fixes, "plos", std::round(amount),
            fmt::format("Plosive remover to {:.0f}% to soften the pops", amount));
    } else {
        lines.emplace_back("Plosives: none worth fixing.");
    }

    if (p.breaths_pm >= 2.0f && p.breaths_pm * p.active_s / PER_MINUTE >= 1.5f) {
        // breath_db is relative to the voice, so it is negated for the "under your voice" text.
        // -20 itself still counts as natural.
        const bool loud = p.breath_db > -20.0f;
        lines.push_back(fmt::format("Breaths: about {:.0f} a minute, {:.0f} dB under your voice ({}).",
                                    p.breaths_pm, -p.breath_db, loud ? "loud" : "natural"));
        if (loud) {
            // Louder breaths get more control: -18 dB gives (-18 + 26) x 6 = 48%.
            const float amount = std::clamp((p.breath_db + 26.0f) * 6.0f, 30.0f, 70.0f);
            set(fixes, "c_on", 1.0f);
            set(fixes, "breath", std::round(amount),
                fmt::format("Breath control to {:.0f}% so breaths sit under the words", amount));
        }
    } else {
        lines.emplace_back("Breaths: barely any.");
    }

    // Both a usable pitch and enough sung material are needed, otherwise the cents figure would
    // describe speech.
    if (p.pitch_hz > 40.0f && p.sung > 0.4f) {
        const std::string_view word = p.off_cents < 12.0f    ? "tight"
                                      : p.off_cents <= 25.0f ? "natural"
                                                             : "loose";
        lines.push_back(
            fmt::format("Pitch: {:.0f} cents off the nearest note on average ({}).", p.off_cents, word));
        // The same limit that makes the word "loose", so tuning is proposed exactly when the
        // report says so.
        if (p.off_cents > 25.0f) {
            set(fixes, "t_on", 1.0f);
            set(fixes, "amt", 100.0f,
                fmt::format("Tuning on at full amount: your notes drift {:.0f} cents on average",
                            p.off_cents));
        }
    } else {
        lines.emplace_back("Pitch: mostly rapped or spoken, so no pitch check.");
    }

    if (p.clip_frames != 0)
        lines.push_back(fmt::format(
            "Clipping: the recording itself hits full scale in {} places. Nothing after it can undo "
            "that; record those parts a little lower if you can.",
            p.clip_frames));

    // No line for NaN, infinity or a value at or below -70, where there is no meaningful loudness
    // to judge.
    if (std::isfinite(loudness) && loudness > -70.0f) {
        const std::string_view word =
            loudness < -20.0f  ? "quiet next to released songs, about -14; AUTO LOUD can bring it up"
            : loudness > -9.0f ? "very loud; it may sound squashed"
                               : "in the range of released music";
        lines.push_back(fmt::format("Loudness out of ZT KELD: {:.1f} LUFS integrated ({}).", loudness, word));
    }
    return out;
}

// Order matters twice: general lines come before cleanup lines in the heard part, and EQ fixes
// before cleanup fixes in both the set lines and the changes.
Diagnosis diagnose(const Profile& profile, float loudness) {
    const Profile p = finite_profile(profile);
    std::vector<std::string> heard = heard_lines(p);
    CleanupDiagnosis cleanup = diagnose_cleanup_lines(p, loudness);
    heard.insert(heard.end(), cleanup.lines.begin(), cleanup.lines.end());

    std::vector<DiagnosisFix> fixes = diagnose_eq_fixes(p);
    fixes.insert(fixes.end(), cleanup.fixes.begin(), cleanup.fixes.end());

    Diagnosis out;
    std::vector<std::string> set_lines;
    for (const DiagnosisFix& fix : fixes) {
        // Fixes without a line still become changes. The mud group, for instance, adds five
        // changes but a single report line.
        if (!fix.line.empty()) set_lines.push_back(fix.line);
        out.changes.emplace_back(fix.id, fix.mode, fix.value);
    }
    std::vector<std::string> parts;
    parts.push_back(fmt::format("Here's what I heard ({:.0f} s of singing):", p.active_s));
    parts.push_back(fmt::format("{}", fmt::join(heard, "\n")));
    parts.emplace_back("What I'd set for your voice:");
    // An empty list of set lines leaves no blank line behind.
    if (!set_lines.empty()) parts.push_back(fmt::format("{}", fmt::join(set_lines, "\n")));
    parts.emplace_back("Say \"fix it\" or press FIX IT to apply all of it (UNDO takes it back).");
    out.report = fmt::format("{}", fmt::join(parts, "\n"));
    return out;
}

}  // namespace keld
