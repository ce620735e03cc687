#pragma once
// What the MIC MODELER says about a microphone choice: names, descriptions, the SPECS line, hover
// texts and the SETTING labels, for column 0 (RECORDED WITH, the source) or column 1 (SOUND LIKE,
// the target). No Dear ImGui here; everything allocates. [thread-safe]

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/records/mic_models.h"

namespace keld {

inline constexpr std::uint8_t MIC_SOURCE = 0;
inline constexpr std::uint8_t MIC_TARGET = 1;

// A choice as its three parameters hold it: a negative (or NaN) value reads as 0, a setting not
// below the listed mic's setting count (or of a choice without one) as 0. [thread-safe]
MicChoice mic_choice_from_values(float type, float model, float setting);

// The mic table row a choice names (model 1..939), else null. [thread-safe]
const MicModel* listed_mic(const MicChoice& choice) noexcept;

// "condenser", "dynamic" or "ribbon" (2 and above). [thread-safe]
std::string_view mic_type_word(std::uint8_t type) noexcept;

// A setting's name; "default" when it has none. [thread-safe]
std::string_view setting_name(const MicVariant& setting) noexcept;

// "Brand Model", or "Brand Model (setting)" for a setting from 1 up; a generic choice gives its
// recorded-with (source) or sound-like (target) row's name, a type past the table the last row.
std::string source_choice_name(const MicChoice& choice);
std::string target_choice_name(const MicChoice& choice);
std::string mic_choice_name(const MicChoice& choice, std::uint8_t column);

// The generic row's description, or a listed mic's type, patterns and how its curve was made:
// measured, or its class's family curve standing in.
std::string mic_choice_description(const MicChoice& choice, std::uint8_t column);

// A listed mic's type word, patterns and known specs joined by " · "; none for a generic choice.
std::optional<std::string> mic_specs(const MicChoice& choice);

// The description, with "\nSPECS: " and the known specs when a listed mic has any.
std::string mic_info_text(const MicChoice& choice, std::uint8_t column);

// Every setting's name, the current one (by index) marked "▶ ".
std::vector<std::string> setting_labels(std::span<const MicVariant> settings, std::uint64_t current);

// The hover text of the SETTING row of a listed mic's choice.
std::string setting_hover_text(const MicChoice& choice, std::uint8_t column);

// The window's subtitle and footer note: what the table's curves are, by its real count of
// measured rows.
std::string mic_modeler_subtitle();
std::string mic_modeler_footer();

}  // namespace keld
