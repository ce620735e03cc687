#pragma once
// Ready-made boards of eight FX pads: the kit catalogue's categories, the Classic Kits, the
// user's saved pad sets (pad_sets.json, shown as "My Kits"), which kit the board currently
// equals, and loading a kit onto the board. No Dear ImGui here.
//
// Shared data: "pad-cfg" is read and replaced under its lock, for the copy or the swap only; a
// broken lock reads as the default board and is not written. [editor-thread] unless marked.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/records/pad_config.h"
#include "keld/records/pad_set.h"

namespace keld {

struct EditorState;

inline constexpr std::array<std::string_view, 12> KIT_CATEGORIES{
    "Classic Kits",  "Ad-Libs",          "Transitions",         "Glitch & Stutter",
    "Lo-Fi & Radio", "Space & Ambient",  "Monster & Character", "Rhythm & Movement",
    "Genre Kits",    "Live Performance", "Texture & Color",     "My Kits"};
inline constexpr std::uint8_t MY_KITS = KIT_CATEGORIES.size() - 1;

// A catalogue entry: a whole board.
struct PadKit {
    std::string name;
    std::uint8_t category = 0;  // index into KIT_CATEGORIES
    std::vector<PadConfig> pads;
};

// A compact pad of a Classic Kit: only the first knob can differ from the effect's default, as a
// value or as a note value's name (THROW's Time, STUTTER's Length).
struct KitPad {
    std::string_view name;
    std::uint64_t effect = 0;
    float a = std::numeric_limits<float>::quiet_NaN();  // NaN: the effect's default
    std::string_view a_division;                        // when set, a is this note value's position
    std::uint8_t color = 0;
};

// The knob defaults of an effect: the pad effect table's for 0..8, 0.5 each for a rack effect.
// [thread-safe]
[[nodiscard]] std::array<float, 3> pad_effect_defaults(std::uint64_t effect);

// Pads of a Classic Kit: b and c the effect's defaults, mix 1. [thread-safe]
[[nodiscard]] std::vector<PadConfig> pads_from_kit_tuples(std::span<const KitPad> entries);

// The nine Classic Kits, "Classic" (the default board) first. [thread-safe]
[[nodiscard]] std::vector<PadKit> classic_pad_kits();

// The whole catalogue in category order: the Classic Kits, the kits of categories 1..10, then
// each saved set as a "My Kits" kit. [thread-safe]
[[nodiscard]] std::vector<PadKit> pad_kit_catalogue(std::span<const PadSet> sets);

// The first kit of the catalogue (of category `category`, when given) whose eight pads equal
// `pads` in every field. [thread-safe]
[[nodiscard]] std::optional<std::size_t> matching_kit(std::span<const PadKit> catalogue,
                                                      std::span<const PadConfig> pads,
                                                      std::optional<std::uint8_t> category = std::nullopt);

// The kit's pads replace "pad-cfg", the category follows the board again, and the toast says so.
void load_pad_kit(EditorState& state, const PadKit& kit);

}  // namespace keld
