#pragma once
// The factory modulation preset list (the entry "INIT", the twelve CLASSICS and the generated bank)
// and the modulation that factory sound presets of the Modulation category bring with them. Built
// in memory from constant data; nothing is read or written. No Dear ImGui here.

#include <optional>
#include <string_view>
#include <vector>

#include "keld/records/mod_config.h"
#include "keld/records/mod_preset.h"

namespace keld {

// "INIT" first (the default configuration, not filled), then the CLASSICS and the factory bank
// sorted by lower-cased name alone, stable. Built once per process by whichever thread asks
// first (others wait for it) and shared by every instance. [thread-safe]
[[nodiscard]] const std::vector<ModPreset>& classic_mod_presets();

// The same list built afresh (allocates some 300 configurations). [thread-safe]
[[nodiscard]] std::vector<ModPreset> make_classic_mod_presets();

// The configuration of the entry with exactly this name (case-sensitive), else the default one;
// filled to 16 LFOs and 8 sequencers either way. [thread-safe]
[[nodiscard]] ModConfig classic_mod_preset_by_name(std::string_view name);

// The modulation a factory sound preset brings (filled), none for a name outside the twelve
// Modulation presets that have one. Exact, case-sensitive names. [thread-safe]
[[nodiscard]] std::optional<ModConfig> factory_preset_modulation(std::string_view name);

}  // namespace keld
