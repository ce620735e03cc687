#pragma once
// The knob: a rotary face with a 270-degree track, the value arc in the caller's accent, a
// pointer, the caption under the face and the value under the caption. A drag is one undo step
// and one host gesture (right and up raise: 200 points cover the range, 1250 with Shift); a
// wheel step is one gesture without undo step; a double-click on the number types a value, on
// the face resets to the default (one undo step). The 21 time parameters that can follow the
// tempo carry a SYNC / MS switch over the top right corner; synced, the same knob picks one of
// the 21 note divisions instead of a value. A hovered knob writes the hint line and, with a help
// text, the hover card.
// [editor-thread], inside an ImGui window, for the controls below.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"

namespace keld {

struct EditorState;

// The size a knob of scale s takes: 82 max(s, 0.8) wide, 104 s high.
[[nodiscard]] inline ImVec2 knob_size(float scale) noexcept {
    return {82.0f * (scale > 0.8f ? scale : 0.8f), 104.0f * scale};
}

// A knob for a float parameter at the layout's cursor. `caption` (may be empty: the display name
// names it, no caption is drawn) is shown in upper case; `value_text`, when given, stands for the
// parameter's value text in the number and the hover texts (value state only).
void knob(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
          std::string_view caption, Rgba accent, float scale,
          std::optional<std::string> value_text = std::nullopt);
// The same for an integer parameter: the accumulated position crosses its steps one by one.
void int_knob(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
              std::string_view caption, Rgba accent, float scale,
              std::optional<std::string> value_text = std::nullopt);

// The note-value knob's wheel remainder, kept in the toolkit memory under the knob's id and
// "sacc"; none while nothing is stored there.
[[nodiscard]] std::optional<float> knob_drag_memory(ImGuiID knob_id);

// Segments of a knob arc of radius r from a0 to a1: about one per 3 points of length, at least 2.
// [thread-safe]
[[nodiscard]] std::uint64_t knob_arc_segments(float a0, float a1, float r) noexcept;
// Appends the n + 1 points of an arc of radius r around (x, y) from angle a0 to a1 (radians,
// screen coordinates: y down) in n equal steps. [thread-safe]
void knob_arc_points(float a0, float a1, std::uint64_t n, float x, float y, float r,
                     std::vector<ImVec2>& out);

}  // namespace keld
