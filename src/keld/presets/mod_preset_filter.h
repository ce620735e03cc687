#pragma once
// The filter of the modulation preset browser: a search, or else a tab of the category column.
// No Dear ImGui here. [thread-safe]

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "keld/records/mod_preset.h"

namespace keld {

// The category column: tab 0 all, 1 the favourites, 2.. the category of that name.
inline constexpr std::array<std::string_view, 15> MOD_PRESET_TABS{
    "ALL",         "FAVORITES",      "CLASSICS",     "LFO SWEEPS",    "RHYTHM GATES",    "VOICE FOLLOW",
    "BEAT SYNC",   "BUILDS & DROPS", "SPACE & ECHO", "STEREO MOTION", "LO-FI & TEXTURE", "PERFORMANCE MIDI",
    "ARP & CHOPS", "LAYERED MOTION", "GENRE MOTION"};
inline constexpr std::size_t MOD_TAB_ALL = 0;
inline constexpr std::size_t MOD_TAB_FAVORITES = 1;

struct ModPresetFilter {
    std::string_view query;  // trimmed and lower-cased by the caller; empty: go by the tab
    std::size_t tab = MOD_TAB_ALL;
    std::span<const std::string> favorites;
};

// With a query: its text in the lower-cased name, description or category. Without: every preset
// on ALL, the starred names on FAVORITES, on a category tab its presets and "INIT". A tab past the
// column matches nothing.
[[nodiscard]] bool mod_preset_matches(const ModPresetFilter& filter, const ModPreset& preset);

}  // namespace keld
