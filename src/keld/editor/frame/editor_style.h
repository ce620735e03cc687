#pragma once
// The style ImGui's own widgets draw with (labels, sliders, checkboxes, drop-downs, text
// fields, menus, scroll bars) from the current theme: ImGui's dark colours rebuilt fresh, then
// the theme's text, widget, hover, selection and field colours and 6 x 6 spacing. The editor's
// painted controls read the palette themselves.

struct ImGuiStyle;

namespace keld {

// Spacing between neighbouring widgets, in points, both ways.
inline constexpr float EDITOR_ITEM_SPACING = 6.0f;

// Rebuilds the colours and corner shapes of `style` for `current_palette`; sizes, text and
// interaction settings stay as they were. [editor thread]
void apply_editor_style(ImGuiStyle& style) noexcept;

}  // namespace keld
