#pragma once
// The before/after scope of the FX and RACK views: a small oscilloscope of the voice entering
// and leaving the tapped section, 1024 samples from a rising zero crossing, both lines scaled to
// their common peak; the BOTH / BEFORE / AFTER switch picks the lines. [editor-thread], inside an
// ImGui window.

#include <span>
#include <string_view>

#include <imgui.h>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// Sample i of the window at x = plot left + plot width x i / 1024, y = plot centre - plot height
// x 0.45 x sample / peak. `out` is as long as `window`. [thread-safe]
void scope_points(std::span<const float> window, const ControlRect& plot, float peak,
                  std::span<ImVec2> out) noexcept;

// The card titled `title` over `rect` (the BEFORE / AFTER legend from 450 points wide), the
// switch in its top right corner, the centre line and the lines the switch asks for.
void before_after_scope(const Ui& ui, EditorState& state, const ControlRect& rect, std::string_view title);

}  // namespace keld
