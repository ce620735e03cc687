#pragma once
// What the PRESETS tab of the MODULATION page does with a modulation preset: LOAD it into the
// page's working configuration, SAVE the working configuration as the user's own, delete one,
// star one. Each says in the assistant's log what it did; a save or a delete whose file could not
// be written says why instead, and nothing is announced that did not happen. No Dear ImGui here.
// [editor-thread] for everything below.

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "keld/records/mod_config.h"
#include "keld/records/mod_preset.h"

namespace keld {

struct EditorState;
class HostSetter;

// The switches a preset may need, with the section word a load names when it switches one on;
// no word for the switches of sections the message does not name.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 11> NEEDS_SECTION_WORDS{{
    {"c_on", "CLEANUP"},
    {"e_on", "TONE"},
    {"f_on", "FX"},
    {"s_on", "SPACE"},
    {"dly_on", "DELAY"},
    {"rev_on", "REVERB"},
    {"dbl_on", "DOUBLER"},
    {"i_on", "IMAGER"},
    {"t_on", ""},
    {"h_on", ""},
    {"arp_on", ""},
}};

// LOAD: `working` becomes the preset's configuration (filled); what it held goes to
// `mod_undo_load`; `last_mod_source` is cleared; each needed switch that reads below 0.5 is
// switched on, one gesture each. Posts and returns "Modulation preset "<name>" loaded." with
// " Switched on: <words>." when sections were switched on.
std::string load_mod_preset(EditorState& state, HostSetter& setter, ModConfig& working,
                            const ModPreset& preset);

// SAVE: `working` stored under the trimmed name in place of a preset of exactly that name. True
// (and "Modulation preset "<name>" saved.") only when the file was written.
bool save_mod_preset(EditorState& state, std::string_view typed_name, const ModConfig& working);

// X: the user preset of exactly this name removed. True when the file was written.
bool delete_mod_preset(EditorState& state, std::string_view name);

// The star: on when off, off when on. True when the file was written.
bool toggle_mod_preset_star(EditorState& state, std::string_view name);

}  // namespace keld
