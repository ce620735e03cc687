#pragma once
// The tuner's map of the twelve pitch classes as the editor reads it from the parameters: the
// key and scale, or the twelve Note parameters of the custom scale. Read by the NOTE MAP panel
// and the pitch editor. No Dear ImGui here. [editor-thread]

#include <cstddef>
#include <string>

#include "keld/records/stage_settings.h"

namespace keld {

struct EditorState;

inline constexpr float CUSTOM_SCALE_VALUE = 10.0f;  // "scale": the Note parameters decide
inline constexpr float DEFAULT_SCALE_VALUE = 2.0f;  // "scale": Minor

// The map the tuner uses: with the custom scale n_1..n_12 clamped to snap..bypass, else the
// scale's notes from "key" snap and the others are off.
[[nodiscard]] NoteMap editor_note_map(const EditorState& state);
// True while "scale" is the custom scale.
[[nodiscard]] bool custom_scale_on(const EditorState& state);
// The id of pitch class i's Note parameter: "n_1" for C .. "n_12" for B.
[[nodiscard]] std::string note_param_id(std::size_t i);

}  // namespace keld
