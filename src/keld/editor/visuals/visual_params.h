#pragma once
// How the visual panel's views read parameters: always the main section's, also while a section
// copy is drawn (the views' live traces follow the copy's history, their settings do not), and
// the tempo they count synced times with.
// [editor-thread]

#include <optional>
#include <string_view>

#include "keld/editor/core/param_ref.h"

namespace keld {

struct EditorState;

// The main section's parameter with exactly this id; none when the instance has none.
[[nodiscard]] std::optional<ParamRef> visual_param(const EditorState& state, std::string_view id);
// Its current value in its own unit (a choice as its index); `fallback` when it is missing.
[[nodiscard]] float visual_value(const EditorState& state, std::string_view id, float fallback = 0.0f);
// A switch's current state; off when missing.
[[nodiscard]] bool visual_on(const EditorState& state, std::string_view id);
// The tempo the views count synced times with: the host's when above 1 BPM, else 120.
[[nodiscard]] float visual_tempo(const EditorState& state) noexcept;

}  // namespace keld
