#pragma once
// What the compact controls share on top of Dear ImGui: the `Ui` handle every control takes, a
// control's response for one frame (hover, clicks, the drag phases and this frame's drag delta),
// ids combined from a parent id and texts or numbers, the toolkit's per-id memory, the wheel in
// points, and value texts of a parameter with or without its unit.
//
// A drag starts when the pointer, pressed on the control, has moved past ImGui's drag threshold;
// its first frame carries the whole movement since the press, so no movement is lost. A press
// and release without that movement is a click. Long touches have no X11 source: never set.
// [editor-thread] for everything below, inside an ImGui frame.

#include <cstdint>
#include <string>
#include <string_view>

#include <imgui.h>

#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/param_ref.h"

struct ImGuiStorage;

namespace keld {

// The handle a control is drawn with: the current ImGui window is its layout, and the editor's
// fonts paint its captions.
struct Ui {
    const EditorFonts& fonts;
};

// The painter of the window being drawn, with the editor's fonts.
[[nodiscard]] Painter ui_painter(const Ui& ui);

struct ControlRect {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    [[nodiscard]] float width() const noexcept { return x1 - x0; }
    [[nodiscard]] float height() const noexcept { return y1 - y0; }
    [[nodiscard]] float cx() const noexcept { return (x0 + x1) * 0.5f; }
    [[nodiscard]] float cy() const noexcept { return (y0 + y1) * 0.5f; }
    [[nodiscard]] bool contains(ImVec2 p) const noexcept {
        return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
    }
    bool operator==(const ControlRect&) const = default;
};

enum class Sense : std::uint8_t { Hover, Click, ClickAndDrag };

struct ControlResponse {
    ImGuiID id = 0;
    ControlRect rect;
    bool hovered = false;
    bool clicked = false;            // primary button released without a drag, or keyboard activation
    bool secondary_clicked = false;  // secondary button pressed over the control
    bool double_clicked = false;     // the second press of a primary double click
    bool long_touched = false;       // no source on X11: stays false
    bool drag_started = false;
    bool dragged = false;  // also on the frame the drag starts
    bool drag_stopped = false;
    float dx = 0.0f, dy = 0.0f;  // pointer movement while dragged this frame, points, dy downward
};

// The response of the control with `id` over `rect` in the current window. [editor-thread]
ControlResponse control_response(ImGuiID id, const ControlRect& rect, Sense sense);
// Allocates w x h points at the layout's cursor and makes its response under the automatic id of
// that space. [editor-thread]
ControlResponse allocate_response(float w, float h, Sense sense);
// Allocates w x h points at the layout's cursor as an item without an id and returns where.
// [editor-thread]
ControlRect take_rect(float w, float h);
// The next item on the current row, `space` points beyond the item spacing. [editor-thread]
void same_row(float space = 0.0f);
// `points` of space before the next item of a column. [editor-thread]
void column_space(float points);

// Ids: the current area's id (the top of the window's id stack), and an id combined with a text
// or a number.
[[nodiscard]] ImGuiID area_id();
[[nodiscard]] ImGuiID combine_id(ImGuiID seed, std::string_view text) noexcept;
[[nodiscard]] ImGuiID combine_id(ImGuiID seed, std::int32_t number) noexcept;
// A coordinate as a 32-bit integer: truncated toward zero, saturated, NaN as 0. [thread-safe]
[[nodiscard]] std::int32_t saturating_i32(float value) noexcept;

// The toolkit's per-id memory, one for the whole ImGui context (it lives as long as the context).
[[nodiscard]] ImGuiStorage& toolkit_memory();

// This frame's vertical wheel in points, positive upward (smoothed and raw are the same).
[[nodiscard]] float wheel_points();

// Whether the user acts on the editor this frame: a button held, the wheel moved or Enter gone
// down (a rule that follows an edit waits while it lasts). [editor-thread]
[[nodiscard]] bool user_acting();

// The parameter's text for a normalised value, with or without its unit.
[[nodiscard]] std::string value_text(const ParamRef& param, float normalized, bool with_unit);

}  // namespace keld
