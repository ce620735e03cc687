#pragma once
// Value-to-text and text-to-value functions of the parameters: numbers, words at one end of a
// range, bipolar words, and the two readers. Each returns the text without the parameter's unit
// (the parameter appends it, words included: "off" on a " dB" parameter reads "off dB").
//
// Number texts round the exact stored value to nearest, ties to even, and keep the minus sign of
// a negative value that rounds to zero ("-0.0"). All functions are pure. [thread-safe]

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/param.h"

namespace keld {

// [SECTION] Plain numbers
std::string fixed0_text(float v);             // "12"
std::string fixed1_text(float v);             // "12.0"
std::string fixed2_text(float v);             // "0.25"
std::string signed1_text(float v);            // "+0.0", "-3.5"
std::string signed0_text(float v);            // "+0", "-24"
std::string int_signed_text(std::int32_t v);  // "+3", "-2", "+0"
std::string negated1_text(float v);           // 6 -> "-6.0", 0 -> "-0.0"
std::string minus0_text(float v);             // 40 -> "-40"
std::string plusminus0_text(float v);         // 6 -> "±6"
std::string unit_pct_text(float v);           // 0..1 shown as a percentage: 0.5 -> "50%"
std::string reso_pct_text(float v);           // 50 -> "reso 50%"
std::string ratio_text(float v);              // 2.5 -> "2.5:1"
std::string width_text(float v);              // 100 -> "W100"
std::string st_text(float v);                 // 0 -> "+0.0 st"
std::string hz_text(float v);                 // 440 -> "440", 2500 -> "2.5k"
std::string hz_fine_text(float v);            // 2500 -> "2.50k"
std::string ms_text(float v);                 // 9.96 -> "10.0", 10 -> "10"
std::string fine_coarse_text(float v);        // 0.25 -> "0.25", 2 -> "2.0"

// [SECTION] A word at one end of the range
std::string db_inf_text(float v);          // at most -39.9: "-inf"
std::string db_off_text(float v);          // at most -79.9: "Off"; else "-40 dB"
std::string level_off_text(float v);       // at most -59.9: "off"
std::string knee_text(float v);            // below 0.25: "hard"; else "6.0 dB"
std::string hz_off_text(float v);          // at most 20.5: "Off"; else "120 Hz"
std::string cutoff_open_text(float v);     // from 17000: "open"; "17.0k", "300"
std::string time_off_text(float v);        // ms: below 5 "off", "250 ms", from 1000 "1.5 s"
std::string auto_ms_text(float v);         // below 0.5: "AUTO"; else "120 ms"
std::string cm_text(float v);              // below 0.5: "off"; else "12 cm"
std::string st_off_text(float v);          // magnitude below 0.5: "off"; else "+7 st"
std::string setting_text(std::int32_t v);  // below 1: "default"; else "setting " + (v + 1)

// [SECTION] Bipolar words: a centre word, then a side word and the magnitude
std::string pan_text(float v);         // "C", "L30", "R100"
std::string height_text(float v);      // "Ear", "Down 30", "Up 30"
std::string front_back_text(float v);  // "Side", "Back 30", "Front 30"
std::string dark_airy_text(float v);   // "Neutral", "Dark 40", "Airy 40"
std::string gender_text(float v);      // "Neutral" below 1, "Male 30", "Female 30"
std::string short_long_text(float v);  // "0" below 1, "Short 30", "Long 30"
std::string less_more_text(float v);   // "0" below 1, "Less 30", "More 30"

// [SECTION] Texts that call other tables
std::string sixteenths_text(float v);               // a length in sixteenths: "1/16", "7/16"
std::string mic_choice_param_text(std::int32_t v);  // "generic pick", brand and model, "slot 940 (empty)"
std::string scale_semitones_text(bool on);          // "Scale" / "Semitones"
// The value text of one Match EQ band, holding the band's centre frequency: "250: +1.5", "1.5k: +1.5".
fw::ValueToText<float> match_band_text(float band_hz);

// [SECTION] Text-to-value. Both get the text as typed; nothing means "refused".
// "C" (any case) is 0; "R12" is 12; "L30" is -30; a plain number is itself; "L 25" and "R" are refused.
std::optional<float> pan_parse(std::string_view text);
// "a" / "auto" (any case) is 0; "120 ms" is 120; "fast" is refused.
std::optional<float> auto_ms_parse(std::string_view text);
// The reader of `minus0_text` and `negated1_text`: an amount shown as a cut. "-40 dB", "-40" and
// "40" are 40.
std::optional<float> cut_amount_parse(std::string_view text);

}  // namespace keld
