#pragma once
// The header's A / B compare: four buttons (A, B, the A blend and the B blend) and the merge popup
// that keeps a blend as a slot. Clicks and drags become the actions of ab_slots.h.
// [editor-thread], inside an ImGui window.

#include <cstdint>
#include <string>
#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr float AB_MERGE_W = 360.0f, AB_MERGE_H = 104.0f;

// [SECTION] Without drawing [thread-safe]

// A blend button's amount after a drag frame: dx / (2 x width) more, within 0.5 .. 1.0.
[[nodiscard]] float ab_drag_amount(float amount, float dx, float width) noexcept;
// The merge bar's amount for a pointer at x over the bar [left, right]: 1.0 at the left end (only
// the main slot), 0.5 at the right end (half and half).
[[nodiscard]] float ab_bar_amount(float x, float left, float right) noexcept;
// "A75": the main letter and the amount in percent.
[[nodiscard]] std::string ab_amount_label(std::uint64_t direction, float amount);

// [SECTION] Drawing

// What the merge popup asks for after a frame.
struct AbMergeOutput {
    bool close = false;
    bool amount_changed = false;
    float amount = 0.5f;
    bool save = false;
    std::uint64_t save_slot = 0;
};
struct AbMergePopup {
    float w = AB_MERGE_W, h = AB_MERGE_H;
    Rgba accent;
    std::uint64_t direction = 2;
    float amount = 0.5f;  // 0.5 .. 1.0
    std::string* hint = nullptr;
    AbMergeOutput out;
};

// The merge popup's body in `rect`. [editor-thread]
void ab_merge_panel(const Ui& ui, const ControlRect& rect, AbMergePopup& popup);
// The strip in `rect` (166 x 38 in the header) and, while open, the merge popup below its right end.
void ab_compare_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
