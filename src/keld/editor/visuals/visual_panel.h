#pragma once
// The visual panel: the live picture of what the open section does to the voice, drawn by the
// section frame between the section's header and its controls on the tabs CLEANUP to IMAGER. It
// tells the audio side which point of the chain to tap for the visual rings, then hands the
// rectangle to the open tab's view. Read-only towards the sound except the views' own controls
// (the RESTORE box), which act through host gestures. [editor-thread], inside an ImGui window.

#include <array>
#include <cstdint>
#include <optional>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// A panel shorter than this is not drawn, and the visual selector is left as it was.
inline constexpr float VISUAL_PANEL_MIN_HEIGHT = 64.0f;
// The tabs with a visual panel: 0 (CLEANUP) .. 11 (IMAGER).
inline constexpr std::uint8_t VISUAL_TAB_COUNT = 12;

// One tab's view over the panel rectangle.
using VisualViewFn = void (*)(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

struct VisualTab {
    std::int64_t selector;  // the tap point the audio side copies into the visual rings; -1 none
    VisualViewFn view;
};

// The visual selector the panel of `tab` writes; none for the tabs without a panel (KELD ARP,
// PITCH EDIT and anything above). [thread-safe]
[[nodiscard]] std::optional<std::int64_t> visual_selector_for_tab(std::uint8_t tab) noexcept;

// One frame of the open tab's panel over `rect`: writes the tab's visual selector first, then
// draws its view. Draws and writes nothing for a tab without a panel or a rectangle shorter than
// VISUAL_PANEL_MIN_HEIGHT.
void visual_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
