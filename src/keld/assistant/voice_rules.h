#pragma once
// The voice rules: a measured voice (`Profile`) turned into parameter changes with one report line
// per decision (input gain, low cut, EQ bands 2..12 with a dynamic band against harshness,
// de-esser, compressor, Vocal Rider, key and tuning, reverb, echo and gate), aimed at the tone of
// a style group through its target curve set against the voice's own curve. Also the words the
// listen page shows about a voice. Pure functions, no parameter is touched. No Dear ImGui here.
// [thread-safe] for everything below.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keld/assistant/section_style_changes.h"
#include "keld/records/voice_profile.h"

namespace keld {

// One proposed move: set the parameter to `value`, or add `value` to its current plain value.
struct SetupChange {
    bool add = false;
    float value = 0.0f;
    std::string id;
    std::string note;  // report line; empty for none
};

// A style group's tone: its words, the compression it aims at (dB) and its EQ bells (Hz, dB).
struct StyleTone {
    std::string_view words;
    float amount_db = 5.0f;
    std::vector<std::pair<float, float>> bells;
};

// By style group name, exactly; any other name (the empty one too) is "natural", 5 dB, no bells.
[[nodiscard]] StyleTone style_tone(std::string_view name);

// The voice's tone at `f` (Hz) relative to its 1..2 kHz bands, smoothed over a third octave (dB).
[[nodiscard]] float voice_curve_db(const Profile& profile, float f);
// The tone a style aims at, at `f` (Hz): the base target curve plus the style's bells (dB).
[[nodiscard]] float style_target_db(std::string_view name, float f);
// How far the voice rises above the style's target between 2.5 and 5 kHz at most (dB).
[[nodiscard]] float harsh_excess_db(const Profile& profile, std::string_view name);

// What an EQ move at `f` (Hz, whole hertz counted) says about the voice: boost (gain >= 0) or cut.
[[nodiscard]] std::string_view diagnosis_word(float f, float gain);

// The note nearest `f` (Hz), "A3" for 220 Hz.
[[nodiscard]] std::string note_of_frequency(float f);

// "voice around D3 (147 Hz, lower (male) range) · mostly sung · 8 cents off pitch on average ·
// 3.2 syllables a second"; the first three parts only when a pitch was found.
[[nodiscard]] std::string heard_summary(const Profile& profile);

// The changes, in rule order (later changes of an id win). `style`: none keeps the current sound
// (EQ bands already in use are left alone), the empty name is a clean start, else a style group's
// name. `lookup` gives the current plain values.
[[nodiscard]] std::vector<SetupChange> setup_from_profile(const Profile& profile,
                                                          std::optional<std::string_view> style,
                                                          const SceneValueLookup& lookup);

}  // namespace keld
