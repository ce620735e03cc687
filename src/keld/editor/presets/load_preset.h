#pragma once
// Loading a preset into the instance: a factory preset by its record, or any preset by name (a
// factory preset first, ignoring ASCII case and accepting old names; else the user preset of
// exactly that name). A load is one undo step named "Preset: " and the name, sets every sound
// parameter as one gesture each (plug-in-wide and locked parameters stay; a per-section pan or
// width the preset leaves open keeps its value; everything else the preset leaves open goes to
// its default), makes the name the current preset, forgets the section presets, installs the
// preset's modulation or clears the user's, leaves what it set to the next frame to record as the
// preset base, and asks KEEP YOUR CHAIN? when the chain is the user's own. No Dear ImGui here.
// [editor-thread] for everything below.

#include <optional>
#include <string_view>

#include "keld/presets/preset_tags.h"
#include "keld/records/mod_config.h"
#include "keld/records/param_snapshot.h"

namespace keld {

struct EditorState;
class HostSetter;
struct FactoryPreset;

// The values of a load: one undo step, one gesture per sound parameter, "preset-name", the undo
// step's name and an empty "section-names".
void apply_preset_values(EditorState& state, HostSetter& setter, std::string_view name,
                         const PresetValueSource& source);

// With a configuration: installed, and a line in the assistant's log counting its routings.
// Without one: the user's routings (if any) cleared back to the default configuration and kept in
// `mod_undo_load`.
void apply_preset_modulation(EditorState& state, std::optional<ModConfig> config);

// A factory load brings the modulation of a Modulation-category preset (else clears the user's),
// and fills the stored scenes, exactly four, in one store: Verse holds the sound as loaded, Hook,
// Bridge and Ad-Lib its versions for those parts of a song (plug-in-wide and locked parameters
// as loaded in each). With Hook, Bridge or Ad-Lib active, that version is in place afterwards; the
// preset base stays the sound as loaded. A broken "scenes" lock leaves the scenes as they were.
void load_factory_preset(EditorState& state, HostSetter& setter, const FactoryPreset& preset);

// The plain value of every parameter but "scn_on" and "scene", in parameter order, as a load of
// `preset` leaves it: plug-in-wide and locked parameters and per-section pans and widths the
// preset leaves open keep their current value; the rest take the preset's value or their default.
[[nodiscard]] ParamSnapshot factory_result_values(const EditorState& state, const FactoryPreset& preset);

// A name found nowhere changes nothing.
void load_preset_by_name(EditorState& state, HostSetter& setter, std::string_view name);

}  // namespace keld
