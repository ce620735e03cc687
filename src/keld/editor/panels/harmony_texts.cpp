#include "keld/editor/panels/harmony_texts.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/records/note_names.h"

namespace keld {

namespace {

constexpr std::array<std::string_view, 13> STEP_NAMES{"",    "2nd", "3rd",  "4th",  "5th",  "6th", "7th",
                                                      "Oct", "9th", "10th", "11th", "12th", "13th"};
constexpr std::int32_t STEPS_PER_OCTAVE = 7, NAMED_STEPS = 12;
constexpr std::int32_t HSM_IN_SCALE = 1, HSM_FIXED = 2;
constexpr std::size_t SCALE_TEXT_KEPT = 8, SCALE_TEXT_CUT = 7;

}  // namespace

std::string interval_name(std::int32_t steps) {
    if (steps == 0) return "Unison";
    const char sign = steps > 0 ? '+' : '-';
    const std::int32_t a = std::abs(steps);
    if (a <= NAMED_STEPS) return fmt::format("{}{}", sign, STEP_NAMES[static_cast<std::size_t>(a)]);
    const std::int32_t rest = a % STEPS_PER_OCTAVE;
    if (rest == 0) return fmt::format("{}{} Oct", sign, a / STEPS_PER_OCTAVE);
    return fmt::format("{}{} Oct+{}", sign, a / STEPS_PER_OCTAVE, STEP_NAMES[static_cast<std::size_t>(rest)]);
}

bool voice_counts_in_scale(const EditorState& state, std::size_t voice) {
    const auto hsm =
        static_cast<std::int32_t>(std::lround(param_plain(state, fmt::format("hsm_{}", voice + 1))));
    return hsm == HSM_IN_SCALE || (hsm != HSM_FIXED && param_plain(state, "hmode") > 0.5f);
}

std::string interval_label(const EditorState& state, std::size_t voice, std::int32_t interval) {
    if (voice_counts_in_scale(state, voice)) return interval_name(interval);
    return fmt::format("{}{} st", interval < 0 ? '-' : '+', std::abs(interval));
}

std::string listener_label(bool voice_present, float pitch) {
    if (!voice_present || !std::isfinite(pitch)) return "LEAD";
    return midi_note_name(std::lround(pitch));
}

std::string short_scale_text(std::string_view scale) {
    if (scale == "Major") return "Maj";
    if (scale == "Minor") return "Min";
    if (scale.size() > SCALE_TEXT_KEPT) return fmt::format("{}.", scale.substr(0, SCALE_TEXT_CUT));
    return std::string{scale};
}

bool is_harmony_snapshot_id(std::string_view id) noexcept {
    return (id.starts_with('h') && id.find('_') != std::string_view::npos) || id == "hhum" || id == "hmix" ||
           id == "hmode" || id.starts_with("hb");
}

}  // namespace keld
