#pragma once
// The factory preset bank: 690 named sounds compiled into the plug-in, each a category, a
// one-sentence description and the values it sets itself. The bank is never written.
//
// Data and pure functions; the display list is built once on first use, safe against two
// threads asking at once. [thread-safe]

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "framework/inline_text.h"

namespace keld {

namespace factory {
// An id in a factory table, held in place (the longest is 9 bytes).
using ParamId = fw::InlineText<12>;

// One value of factory data: a parameter id (or an element id such as "g_4", or one of the old
// ids "mid", "midhz", "width") and its plain value in the parameter's own unit, never
// normalised. (The state's `keld::ParamValue` is the owned form that snapshots store.)
struct ParamValue {
    ParamId id;
    float value = 0.0f;
};
}  // namespace factory

struct FactoryPreset {
    std::string_view name;                        // ASCII, at most 31 characters, unique ignoring ASCII case
    std::string_view category;                    // one of the nine category names
    std::string_view description;                 // one sentence
    std::span<const factory::ParamValue> values;  // authoring order; the first of a repeated id counts
};

inline constexpr std::size_t FACTORY_PRESET_COUNT = 690;

// The 690 records in stored order (Signature Styles first, as the legacy-name table lists them).
// Searches walk this order; the first match wins.
extern const std::array<FactoryPreset, FACTORY_PRESET_COUNT> FACTORY_PRESETS;

// Rank of a category in lists: "HQ" 0, "Signature Styles" 1, "Moods" 2, "Hooks & Ad-libs" 3,
// "Creative" 4, "Synth & Vintage" 5, "Modulation" 6, "Movie FX" 7, "Utility" 8, anything else -1.
[[nodiscard]] int category_rank(std::string_view category) noexcept;

// Display order (the factory preset order): "Init" first, then by category rank, then by
// `name_order` (lower-cased names byte by byte, a prefix first).
[[nodiscard]] bool factory_preset_less(const FactoryPreset& a, const FactoryPreset& b);

// Every record in display order, sorted once on first use and shared for the life of the
// process.
[[nodiscard]] std::span<const FactoryPreset* const> factory_preset_list();

// The record of a name compared ignoring ASCII case, after a legacy name has been turned into
// its current name; no trimming, no partial match. Nothing for an empty or unknown name.
[[nodiscard]] const FactoryPreset* find_factory_preset(std::string_view name) noexcept;

}  // namespace keld
