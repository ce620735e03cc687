#pragma once
// The factory section presets: for each section title that has them, its groups in display order,
// each a name and its items; an item is a name and the plain values (the parameter's own units:
// dB, Hz, ms, percent, a choice's index, 0 or 1 for a switch) of some of that section's
// parameters. The table (section_preset_table.cpp) is written by
// scripts/presets/gen_section_presets.py. Static data (the records made once on first use), no allocation.
// [thread-safe]

#include <span>
#include <string_view>

#include "keld/presets/factory_preset.h"

namespace keld {

struct SectionPresetPair {
    factory::ParamId id;
    double value;  // plain value in the parameter's own units
};

struct SectionPresetItem {
    std::string_view name;
    std::span<const SectionPresetPair> pairs;
};

struct SectionPresetGroup {
    std::string_view name;
    std::span<const SectionPresetItem> items;
};

// The groups of `section_title` ("EQ", "KELD ARP", ...; exact bytes); empty for any other title.
[[nodiscard]] std::span<const SectionPresetGroup> factory_section_presets(
    std::string_view section_title) noexcept;

}  // namespace keld
