#include "keld/params/value_text.h"

#include <cmath>

#include "framework/number_text.h"
#include "keld/records/mic_models.h"
#include "keld/records/tempo_divisions.h"
#include "platform/text.h"

namespace keld {

namespace {

std::string n0(float v) {
    return fw::fixed_text(v, 0);
}
std::string n1(float v) {
    return fw::fixed_text(v, 1);
}
std::string n2(float v) {
    return fw::fixed_text(v, 2);
}

// Centre word while |v| is below `centre_below`, else the side word and the whole magnitude.
std::string bipolar_text(float v, float centre_below, const char* centre, const char* below,
                         const char* above) {
    if (std::fabs(v) < centre_below) return centre;
    return v < 0.0f ? below + n0(-v) : above + n0(v);
}

}  // namespace

// [SECTION] Plain numbers

std::string fixed0_text(float v) {
    return n0(v);
}
std::string fixed1_text(float v) {
    return n1(v);
}
std::string fixed2_text(float v) {
    return n2(v);
}
std::string signed1_text(float v) {
    return fw::signed_fixed_text(v, 1);
}
std::string signed0_text(float v) {
    return fw::signed_fixed_text(v, 0);
}
std::string int_signed_text(std::int32_t v) {
    return fw::signed_integer_text(v);
}
std::string negated1_text(float v) {
    return n1(-v);
}
std::string minus0_text(float v) {
    return "-" + n0(v);
}
std::string plusminus0_text(float v) {
    return "\u00b1" + n0(v);
}
std::string unit_pct_text(float v) {
    return n0(v * 100.0f) + "%";
}
std::string reso_pct_text(float v) {
    return "reso " + n0(v) + "%";
}
std::string ratio_text(float v) {
    return n1(v) + ":1";
}
std::string width_text(float v) {
    return "W" + n0(v);
}
std::string st_text(float v) {
    return fw::signed_fixed_text(v, 1) + " st";
}
std::string hz_text(float v) {
    return v >= 1000.0f ? n1(v / 1000.0f) + "k" : n0(v);
}
std::string hz_fine_text(float v) {
    return v >= 1000.0f ? n2(v / 1000.0f) + "k" : n0(v);
}
std::string ms_text(float v) {
    return v < 10.0f ? n1(v) : n0(v);
}
std::string fine_coarse_text(float v) {
    return v < 1.0f ? n2(v) : n1(v);
}

// [SECTION] A word at one end of the range

std::string db_inf_text(float v) {
    return v <= -39.9f ? "-inf" : fw::signed_fixed_text(v, 1);
}
std::string db_off_text(float v) {
    return v <= -79.9f ? "Off" : n0(v) + " dB";
}
std::string level_off_text(float v) {
    return v <= -59.9f ? "off" : n1(v);
}
std::string knee_text(float v) {
    return v < 0.25f ? "hard" : n1(v) + " dB";
}
std::string hz_off_text(float v) {
    return v <= 20.5f ? "Off" : n0(v) + " Hz";
}

std::string cutoff_open_text(float v) {
    if (v >= 17000.0f) return "open";
    return v >= 1000.0f ? n1(v / 1000.0f) + "k" : n0(v);
}

std::string time_off_text(float v) {
    if (v < 5.0f) return "off";
    return v < 1000.0f ? n0(v) + " ms" : n1(v / 1000.0f) + " s";
}

std::string auto_ms_text(float v) {
    return v < 0.5f ? "AUTO" : n0(v) + " ms";
}
std::string cm_text(float v) {
    return v < 0.5f ? "off" : n0(v) + " cm";
}
std::string st_off_text(float v) {
    return std::fabs(v) < 0.5f ? "off" : fw::signed_fixed_text(v, 0) + " st";
}

std::string setting_text(std::int32_t v) {
    // Widened so that the largest i32 does not overflow when one is added.
    return v < 1 ? "default" : "setting " + fw::integer_text(std::int64_t{v} + 1);
}

// [SECTION] Bipolar words

std::string pan_text(float v) {
    return bipolar_text(v, 0.5f, "C", "L", "R");
}
std::string height_text(float v) {
    return bipolar_text(v, 0.5f, "Ear", "Down ", "Up ");
}
std::string front_back_text(float v) {
    return bipolar_text(v, 0.5f, "Side", "Back ", "Front ");
}
std::string dark_airy_text(float v) {
    return bipolar_text(v, 0.5f, "Neutral", "Dark ", "Airy ");
}
std::string gender_text(float v) {
    return bipolar_text(v, 1.0f, "Neutral", "Male ", "Female ");
}
std::string short_long_text(float v) {
    return bipolar_text(v, 1.0f, "0", "Short ", "Long ");
}
std::string less_more_text(float v) {
    return bipolar_text(v, 1.0f, "0", "Less ", "More ");
}

// [SECTION] Texts that call other tables

std::string sixteenths_text(float v) {
    return division_name(v);
}
std::string mic_choice_param_text(std::int32_t v) {
    return mic_choice_text(v);
}
std::string scale_semitones_text(bool on) {
    return on ? "Scale" : "Semitones";
}

fw::ValueToText<float> match_band_text(float band_hz) {
    const std::string band = band_hz >= 1000.0f ? fw::shortest_text(band_hz / 1000.0f) + "k" : n0(band_hz);
    return [band](float v) { return band + ": " + fw::signed_fixed_text(v, 1); };
}

// [SECTION] Text-to-value

std::optional<float> pan_parse(std::string_view text) {
    const std::string lower = platform::ascii_lower(fw::trim_text(text));
    if (lower == "c") return 0.0f;
    // The number after the letter is not trimmed again: "L 25" is refused.
    if (lower.starts_with('r')) return fw::parse_float(std::string_view(lower).substr(1));
    if (lower.starts_with('l')) {
        const auto magnitude = fw::parse_float(std::string_view(lower).substr(1));
        if (!magnitude) return std::nullopt;
        return -*magnitude;
    }
    return fw::parse_float(lower);
}

std::optional<float> auto_ms_parse(std::string_view text) {
    const std::string lower = platform::ascii_lower(fw::trim_text(text));
    if (lower == "a" || lower == "auto") return 0.0f;
    std::string_view rest = lower;
    while (rest.ends_with("ms")) rest.remove_suffix(2);
    return fw::parse_float(fw::trim_text(rest));
}

std::optional<float> cut_amount_parse(std::string_view text) {
    std::string_view rest = fw::trim_text(text);
    if (rest.size() >= 2 && platform::ascii_lower(rest.substr(rest.size() - 2)) == "db")
        rest.remove_suffix(2);
    const std::optional<float> v = fw::parse_float(fw::trim_text(rest));
    if (!v) return std::nullopt;
    return std::fabs(*v);
}

}  // namespace keld
