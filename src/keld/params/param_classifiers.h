#pragma once
// Classifiers of parameter ids: which section an id belongs to, and which ids presets, scenes,
// snapshots and morphs leave alone. They look at the id text only (bytes, case-sensitive), so
// they also answer for ids that name no parameter. All pure. [thread-safe]

#include <optional>
#include <string_view>

namespace keld {

// The section title of a per-section pan or width id ("pn" or "wd" and a two-letter section
// code, exactly four characters): "pnrv" is "REVERB", "wdar" is "KELD ARP"; nothing otherwise.
[[nodiscard]] std::optional<std::string_view> section_title(std::string_view id) noexcept;

// Section title of an id: "CLEANUP", "EQ", "DYNAMICS", "TUNE", "HARMONY", "TONE", "FX", "RACK",
// "DOUBLER", "DELAY", "REVERB", "IMAGER", "OUTPUT", "KELD ARP", or "OTHER" when none. A nested id
// ("g_3") is classified by its base ("g"); a section copy's id ("x2_g_3") is "OTHER".
std::string_view param_section(std::string_view id) noexcept;

// Not part of a preset's sound: section copies, plug-in-wide controls, the custom note map, the
// microphone model, and every performance or match control.
bool is_global_param(std::string_view id) noexcept;
// Quick controls, pads, morph, scenes, MIDI layout and feedback, chain morph, voice locks.
bool is_performance_param(std::string_view id) noexcept;
// Reference match, beat pocket, the noise and room remover and the vocal bus.
bool is_match_param(std::string_view id) noexcept;
// The noise and room remover and the vocal bus (the part of `is_match_param` not about matching).
bool is_remover_or_bus_param(std::string_view id) noexcept;
// "pn" or "wd" and two more characters, whatever they are.
bool is_pan_width_param(std::string_view id) noexcept;

}  // namespace keld
