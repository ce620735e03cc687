#include "keld/assistant/voice_rules.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "keld/records/note_names.h"
#include "keld/stages/analysis/key_detect.h"

// Index
// [SECTION] Tables
// [SECTION] Curves and words
// [SECTION] The rules

namespace keld {

namespace {

// [SECTION] Tables

struct ToneRow {
    std::string_view name;
    std::string_view words;
    float amount_db;
    std::initializer_list<std::pair<float, float>> bells;
};

const std::array<ToneRow, 11> TONES{{
    {"RAP", "forward and clear", 7, {{250, -1}, {400, -1.5f}, {2500, 1}, {4000, 1.5f}}},
    {"MELODIC TRAP", "clear with an airy top", 6, {{400, -1}, {4000, 1}, {10000, 2}, {14000, 2}}},
    {"RAGE", "aggressive and bright", 8, {{400, -1}, {2500, 1.5f}, {4000, 2}}},
    {"DRILL", "dry and in your face", 7, {{250, -1}, {2500, 1.5f}, {4000, 1}}},
    {"R&B", "smooth with silky air", 5, {{400, -1}, {2500, -0.5f}, {4000, -0.5f}, {10000, 2.5f}, {14000, 3}}},
    {"POP", "bright and polished", 6, {{400, -1.5f}, {4000, 1}, {7000, 1}, {10000, 2.5f}, {14000, 3}}},
    {"EDM / DANCE", "bright and dense", 7, {{400, -1.5f}, {2500, 1}, {10000, 2}, {14000, 2}}},
    {"DARK / ALT", "darker and softer on top", 5, {{2500, -1}, {4000, -1.5f}, {7000, -2}, {10000, -2}}},
    {"SOUL / BALLAD", "warm and natural", 4, {{160, 1}, {250, 0.5f}, {4000, -0.5f}, {10000, 1}}},
    {"COUNTRY", "clear and natural", 4, {{250, -0.5f}, {2500, 1}, {4000, 1}}},
    {"AFRO / LATIN", "warm and bright", 5, {{400, -1}, {4000, 1}, {10000, 1.5f}}},
}};

// The base target curve (Hz, dB), joined linearly in log2 frequency.
constexpr std::array<std::pair<float, float>, 12> BASE_TARGET{{{100, 2},
                                                               {160, 4},
                                                               {250, 4.5f},
                                                               {400, 4},
                                                               {650, 2.5f},
                                                               {1000, 0.5f},
                                                               {1600, -0.5f},
                                                               {2500, -2},
                                                               {4000, -3.5f},
                                                               {7000, -7.5f},
                                                               {10000, -10.5f},
                                                               {14000, -14}}};

// Centres of EQ bands 1..12 (Hz).
constexpr std::array<float, 12> EQ_CENTRES{40, 90, 160, 250, 400, 650, 1000, 1600, 2500, 4000, 7000, 12000};
constexpr int DYNAMIC_BAND = 10;
constexpr float DYNAMIC_BAND_HARSH_DB = 2.0f;
constexpr float NO_PITCH_HZ = 40.0f;
// A bell's reach on each side of its centre (octaves).
constexpr float BELL_OCTAVES = 0.75f;
// Third-octave neighbours of a frequency.
constexpr float THIRD_OCTAVE = 1.26f;

float band_centre(std::size_t i) {
    return 50.0f * std::exp2(static_cast<float>(i) / 3.0f);
}

// Mean level of the profile's bands centred in [lo, hi] Hz; 0 over no band.
float mean_band_level(const Profile& p, float lo, float hi) {
    float sum = 0.0f;
    int n = 0;
    for (std::size_t i = 0; i < PROFILE_BANDS; ++i)
        if (const float c = band_centre(i); c >= lo && c <= hi) {
            sum += p.bands[i];
            ++n;
        }
    return n > 0 ? sum / static_cast<float>(n) : 0.0f;
}

// Centre of the loudest band centred in [lo, hi] (the first on ties); none when no band is.
std::optional<float> loudest_band_centre(const Profile& p, float lo, float hi) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < PROFILE_BANDS; ++i)
        if (const float c = band_centre(i); c >= lo && c <= hi && (!best || p.bands[i] > p.bands[*best]))
            best = i;
    return best ? std::optional(band_centre(*best)) : std::nullopt;
}

float base_target_db(float f) {
    const float d = std::log2(std::max(f, 1.0f));
    if (d <= std::log2(BASE_TARGET.front().first)) return BASE_TARGET.front().second;
    for (std::size_t i = 1; i < BASE_TARGET.size(); ++i) {
        const float d0 = std::log2(BASE_TARGET[i - 1].first), d1 = std::log2(BASE_TARGET[i].first);
        if (d <= d1) return std::lerp(BASE_TARGET[i - 1].second, BASE_TARGET[i].second, (d - d0) / (d1 - d0));
    }
    return BASE_TARGET.back().second;
}

std::string frequency_text(float f) {
    return f < 1000.0f ? fmt::format("{:.0f} Hz", f) : fmt::format("{:.1f} kHz", f / 1000.0f);
}

}  // namespace

// [SECTION] Curves and words

StyleTone style_tone(std::string_view name) {
    for (const ToneRow& row : TONES)
        if (row.name == name)
            return StyleTone{row.words, row.amount_db, {row.bells.begin(), row.bells.end()}};
    return StyleTone{"natural", 5.0f, {}};
}

float voice_curve_db(const Profile& profile, float f) {
    const float ref = mean_band_level(profile, 1000.0f, 2000.0f);
    const auto level = [&](float x) {
        const float p = std::clamp(3.0f * std::log2(std::max(x, 1.0f) / 50.0f), 0.0f, 25.0f);
        const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(p), PROFILE_BANDS - 2);
        return std::lerp(profile.bands[i], profile.bands[i + 1], p - static_cast<float>(i));
    };
    return 0.25f * level(f / THIRD_OCTAVE) + 0.5f * level(f) + 0.25f * level(THIRD_OCTAVE * f) - ref;
}

float style_target_db(std::string_view name, float f) {
    float sum = base_target_db(f);
    for (const auto& [fb, gb] : style_tone(name).bells)
        sum += std::max(0.0f, 1.0f - std::abs(std::log2(std::max(f, 1.0f) / fb)) / BELL_OCTAVES) * gb;
    return sum;
}

float harsh_excess_db(const Profile& profile, std::string_view name) {
    float worst = -std::numeric_limits<float>::infinity();
    for (float f = 2500.0f; f <= 5000.0f; f += 500.0f)
        worst = std::max(worst, voice_curve_db(profile, f) - style_target_db(name, f));
    return worst;
}

std::string_view diagnosis_word(float f, float gain) {
    struct Row {
        long upto;  // whole hertz, inclusive
        std::string_view boost, cut;
    };
    static constexpr std::array<Row, 7> ROWS{
        {{199, "thin in the low end", "boomy"},
         {520, "a little thin", "muddy"},
         {900, "hollow", "boxy"},
         {2000, "a bit hidden", "honky / nasal"},
         {5000, "dull in the presence", "harsh"},
         {9000, "lacking clarity", "sharp"},
         {std::numeric_limits<long>::max(), "lacking air", "brittle on top"}}};
    const long hz = std::isfinite(f) ? static_cast<long>(std::clamp(f, -1e9f, 1e9f)) : 0;
    const Row& row = *std::ranges::find_if(ROWS, [&](const Row& r) { return hz <= r.upto; });
    return gain < 0.0f ? row.cut : row.boost;
}

std::string note_of_frequency(float f) {
    return midi_note_name(std::lround(12.0f * std::log2(f / 440.0f) + 69.0f));
}

std::string heard_summary(const Profile& p) {
    std::vector<std::string> parts;
    if (p.pitch_hz > NO_PITCH_HZ) {
        parts.push_back(fmt::format("voice around {} ({:.0f} Hz, {})", note_of_frequency(p.pitch_hz),
                                    p.pitch_hz,
                                    p.pitch_hz >= 165.0f ? "higher (female) range" : "lower (male) range"));
        parts.emplace_back(p.sung > 0.6f    ? "mostly sung"
                           : p.sung < 0.35f ? "mostly rapped / spoken"
                                            : "half sung, half rapped");
        parts.push_back(fmt::format("{:.0f} cents off pitch on average", p.off_cents));
    }
    parts.push_back(fmt::format("{:.1f} syllables a second", p.onsets_ps));
    return fmt::format("{}", fmt::join(parts, " \u00b7 "));
}

// [SECTION] The rules

namespace {

class ChangeList {
  public:
    explicit ChangeList(const SceneValueLookup& lookup) : lookup_(lookup) {}
    [[nodiscard]] float v(std::string_view id) const {
        const float x = lookup_(id);
        return std::isfinite(x) ? x : 0.0f;
    }
    void set(std::string id, float value, std::string note = {}) {
        out.push_back(SetupChange{false, value, std::move(id), std::move(note)});
    }
    void add(std::string id, float value, std::string note = {}) {
        out.push_back(SetupChange{true, value, std::move(id), std::move(note)});
    }
    std::vector<SetupChange> out;

  private:
    const SceneValueLookup& lookup_;
};

struct EqReport {
    float f = 0.0f, gain = 0.0f;
};

std::string band_id(std::string_view stem, int band) {
    return fmt::format("{}{}", stem, band);
}

void input_rule(const Profile& p, ChangeList& c) {
    const float l = std::clamp(-18.0f - p.level_db, -12.0f, 18.0f);
    if (std::abs(l) >= 1.5f)
        c.add("in", l,
              fmt::format("Input {} {:.0f} dB so the compressor and tuner get the level they expect",
                          l > 0.0f ? "up" : "down", std::abs(l)));
}

// Returns the low cut (Hz, before rounding).
float low_cut_rule(const Profile& p, ChangeList& c) {
    const bool pitched = p.pitch_hz > NO_PITCH_HZ && p.pitch_lo_hz > NO_PITCH_HZ;
    float u = 0.0f;
    if (pitched) {
        u = std::clamp(0.72f * p.pitch_lo_hz, 50.0f, 190.0f);
    } else {
        float e = 260.0f;
        for (std::size_t i = 0; i <= 8; ++i)
            if (p.bands[i] > -12.0f) {
                e = 0.65f * band_centre(i);
                break;
            }
        u = std::clamp(e, 60.0f, 180.0f);
    }
    c.set("hpf", std::round(u),
          pitched ? fmt::format("Low cut at {:.0f} Hz, just under your lowest notes ({})", u,
                                note_of_frequency(p.pitch_lo_hz))
                  : fmt::format("Low cut at {:.0f} Hz, just under the lowest part of your voice", u));
    return u;
}

void eq_rules(const Profile& p, std::optional<std::string_view> style, float low_cut, ChangeList& c) {
    const std::string_view name = style.value_or("");
    const float harsh = harsh_excess_db(p, name);
    const float no_boost_under =
        std::max(1.6f * low_cut, p.pitch_hz > NO_PITCH_HZ ? 1.4f * p.pitch_lo_hz : 0.0f);
    std::vector<EqReport> report;
    for (int n = 2; n <= 12; ++n) {
        const float w = EQ_CENTRES[static_cast<std::size_t>(n - 1)];
        if (!style && (std::abs(c.v(band_id("g_", n))) > 0.05f || c.v(band_id("dyn_", n)) > 0.5f)) continue;
        float lo = -6.0f, hi = 4.0f, type = 0.0f;
        if (n == 2) {
            hi = 0.0f;
            type = 1.0f;
        } else if (n == 12) {
            lo = -4.0f;
            hi = 5.0f;
            type = 2.0f;
        }
        float gain = std::clamp(0.6f * (style_target_db(name, w) - voice_curve_db(p, w)), lo, hi);
        if (gain > 0.0f && w < no_boost_under)
            gain = 0.0f;
        else if (n <= 4)
            gain = std::min(gain, 2.0f);
        if (n == DYNAMIC_BAND && harsh > DYNAMIC_BAND_HARSH_DB) {
            const float a = loudest_band_centre(p, 2500.0f, 5000.0f).value_or(2500.0f);
            const float depth = std::min(harsh, 6.0f);
            c.set("on_10", 1);
            c.set("t_10", 0);
            c.set("f_10", std::round(a));
            c.set("q_10", 1.4f);
            c.set("g_10", 0);
            c.set("dyn_10", 1);
            c.set("dthr_10", -30);
            c.set("drng_10", std::round(-10.0f * depth) / 10.0f,
                  fmt::format(
                      "Harsh around {:.1f} kHz: a dynamic EQ band dips it up to {:.1f} dB only when it bites",
                      a / 1000.0f, depth));
            continue;
        }
        float gc = 0.0f, f = w;
        if (std::abs(gain) >= 1.0f) {
            gc = std::round(10.0f * gain) / 10.0f;
            if (gc < 0.0f && n <= 11)
                f = loudest_band_centre(p, w / THIRD_OCTAVE, w * THIRD_OCTAVE).value_or(w);
        }
        c.set(band_id("on_", n), 1);
        c.set(band_id("t_", n), type);
        c.set(band_id("f_", n), std::round(f));
        c.set(band_id("q_", n), type == 0.0f ? 1.4f : 0.7f);
        c.set(band_id("dyn_", n), 0);
        c.set(band_id("g_", n), gc);
        if (gc != 0.0f) report.push_back({f, gc});
    }
    const std::string_view words = style_tone(name).words;
    if (report.empty()) {
        c.set("eq_on", 1,
              fmt::format("Your tone is already close to a {} sound: the EQ stays nearly flat",
                          name.empty() ? std::string_view{"balanced"} : words));
        return;
    }
    std::ranges::stable_sort(report, std::greater{}, [](const EqReport& r) { return std::abs(r.gain); });
    report.resize(std::min<std::size_t>(report.size(), 4));
    std::vector<std::string> items;
    for (const EqReport& r : report)
        items.push_back(
            fmt::format("{} at {} ({:+.1f} dB)", diagnosis_word(r.f, r.gain), frequency_text(r.f), r.gain));
    c.set("eq_on", 1,
          fmt::format("EQ made for your voice{}: {}",
                      name.empty() ? std::string{} : fmt::format(" (toward {})", words),
                      fmt::join(items, ", ")));
}

void de_esser_rule(const Profile& p, ChangeList& c) {
    const float s = mean_band_level(p, 5000.0f, 10000.0f) - mean_band_level(p, 1000.0f, 2000.0f) + 8.0f;
    const float amount = std::clamp(5.0f * s + 30.0f, 15.0f, 70.0f);
    c.set("ds_on", 1);
    c.set("dsfreq", std::round(p.sib_hz));
    c.set("deess", std::round(amount),
          fmt::format("De-esser on your S at {:.1f} kHz, {:.0f}% ({})", p.sib_hz / 1000.0f, amount,
                      s > 3.0f    ? "your S is strong"
                      : s < -3.0f ? "your S is soft"
                                  : "normal S"));
}

void compressor_rule(const Profile& p, std::string_view name, ChangeList& c) {
    const float ratio = std::max(c.v("ratio"), 1.5f);
    const float amount = style_tone(name).amount_db;
    const float threshold =
        std::clamp(0.4f * p.range_db - 18.0f - amount / (1.0f - 1.0f / ratio), -40.0f, -8.0f);
    const float attack = p.crest_db > 15.0f ? 3.0f : p.crest_db < 10.0f ? 15.0f : 8.0f;
    const float release = p.onsets_ps > 4.0f ? 50.0f : p.onsets_ps < 2.0f ? 150.0f : 90.0f;
    c.set("d_on", 1);
    c.set("thr", std::round(threshold));
    c.set("atk", attack);
    c.set("rel", release,
          fmt::format(
              "Compressor from your dynamics ({:.0f} dB soft-to-loud): threshold {:.0f} dB at {:.1f}:1 for "
              "about {:.0f} dB on the loud parts; attack {:.0f} ms ({}), release {:.0f} ms ({})",
              p.range_db, threshold, ratio, amount, attack,
              attack <= 3.0f    ? "your attacks are spiky"
              : attack >= 15.0f ? "your attacks are soft"
                                : "normal attacks",
              release,
              release <= 50.0f    ? "fast delivery"
              : release >= 150.0f ? "long phrases"
                                  : "medium pace"));
}

void tuning_rules(const Profile& p, ChangeList& c) {
    if (!(p.pitch_hz > NO_PITCH_HZ && c.v("t_on") > 0.5f)) return;
    const Chroma chroma{p.chroma};
    if (std::accumulate(chroma.begin(), chroma.end(), 0.0f) > 60.0f) {
        const auto keys = estimate_key(chroma);
        if (keys.size() >= 2 && keys[0].score - keys[1].score > 0.03f) {
            c.set("key", static_cast<float>(keys[0].root));
            c.set("scale", keys[0].minor ? 2.0f : 1.0f,
                  fmt::format(
                      "Your melody sits in {} {}: Tune is set to it (check it matches the beat, or use "
                      "DETECT KEY)",
                      pitch_class_name(static_cast<long>(keys[0].root)), keys[0].minor ? "minor" : "major"));
        }
    }
    const float speed = c.v("speed");
    if (speed >= 85.0f) return;
    if (p.off_cents < 12.0f) {
        c.set("speed", std::max(speed - 12.0f, 20.0f),
              fmt::format(
                  "You sing close to pitch ({:.0f} cents off on average): gentler tuning so it stays natural",
                  p.off_cents));
    } else if (p.off_cents > 25.0f) {
        c.set("speed", std::min(speed + 10.0f, 90.0f));
        c.set("amt", 100,
              fmt::format("Your notes drift ({:.0f} cents off on average): firmer tuning", p.off_cents));
    }
}

void space_rules(const Profile& p, ChangeList& c) {
    if (const float r = c.v("rev"); r > 1.0f) {
        if (p.tail_db > -25.0f) {
            c.set("rev", std::round(0.6f * r),
                  fmt::format(
                      "Your recording already has room sound in it: less reverb added ({:.0f}% instead of "
                      "{:.0f}%)",
                      0.6f * r, r));
        } else if (p.onsets_ps > 4.5f) {
            c.set("rev", std::round(0.65f * r));
            c.set("rsize", std::max(c.v("rsize") - 10.0f, 20.0f),
                  fmt::format(
                      "Fast, dense delivery ({:.1f} syllables a second): a shorter, lighter reverb so the "
                      "words stay clear",
                      p.onsets_ps));
        } else if (p.onsets_ps < 2.5f && p.sung > 0.65f) {
            c.set("rev", std::round(std::min(r + 12.0f, 1.2f * r)));
            c.set("rpre", std::max(c.v("rpre"), 30.0f),
                  "Long held notes: a little more reverb, with a pre-delay so the words stay in front");
        }
    }
    if (p.onsets_ps > 4.5f && c.v("dly") > 1.0f && c.v("dlydiv") > 11.0f) {
        c.set("dlydiv", 11);
        c.set("dly", std::round(0.75f * c.v("dly")),
              "Fast delivery: echoes on 1/8 notes and a little lower, so they don't pile up");
    }
}

void gate_rule(const Profile& p, ChangeList& c) {
    const float g = p.noise_db > -72.0f ? std::clamp(p.noise_db + 8.0f, -70.0f, -40.0f) : -70.0f;
    c.set("gate", std::round(g),
          p.noise_db > -60.0f
              ? fmt::format("Noisy room ({:.0f} dB between phrases): gate at {:.0f} dB", p.noise_db, g)
              : fmt::format("Quiet room: gate at {:.0f} dB", g));
}

}  // namespace

std::vector<SetupChange> setup_from_profile(const Profile& profile, std::optional<std::string_view> style,
                                            const SceneValueLookup& lookup) {
    ChangeList c(lookup);
    input_rule(profile, c);
    const float low_cut = low_cut_rule(profile, c);
    eq_rules(profile, style, low_cut, c);
    de_esser_rule(profile, c);
    compressor_rule(profile, style.value_or(""), c);
    if (profile.range_db > 18.0f)
        c.set("rdmode", 1, "Very uneven take: the Vocal Rider evens it out before the compressor");
    tuning_rules(profile, c);
    space_rules(profile, c);
    gate_rule(profile, c);
    return std::move(c.out);
}

}  // namespace keld
