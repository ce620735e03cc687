#pragma once
// The changes that turn a sound into its version for one part of a song: type 1 Hook (bigger and
// wider), 2 Bridge (a change of space), 3 Ad-Lib (thin, forward and bouncy); type 0 (Verse) and
// every other type change nothing. Signature Styles presets follow their own recipe rows
// (scene_recipes_table.h); every other sound gets the generic rules. Pure functions; ids in the
// results point into static data. No Dear ImGui here. [thread-safe]

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace keld {

// Plain values of the caller's sound by parameter id; 0 for an id the sound has no value for.
// A value that is not finite counts as 0, so no change comes out NaN or infinite.
using SceneValueLookup = std::function<float(std::string_view id)>;

// (id, plain value) pairs; each id once, at the position of its last change.
using SceneChanges = std::vector<std::pair<std::string_view, float>>;

// The recipe row named exactly `preset_name` (bytes, no case folding) worked out on top of
// `lookup`: none when no row has the name; empty for a type other than 1, 2 or 3. Later changes
// of an id start from its earlier result.
[[nodiscard]] std::optional<SceneChanges> preset_scene_recipe(std::string_view preset_name, int type,
                                                              const SceneValueLookup& lookup);

// The recipe row's changes when the name has one, else the generic rules for the type. Values
// are limited only where the rules say; the parameter's own range applies when one is written.
[[nodiscard]] SceneChanges section_style_changes(std::string_view preset_name, int type,
                                                 const SceneValueLookup& lookup);

}  // namespace keld
