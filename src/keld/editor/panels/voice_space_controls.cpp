/*
 * Lays out and runs the pickers, switch and value boxes that set the room, the 3D switch and the
 * motion. Each entry point reads its parameters' unmodulated values afresh on every call, so the
 * widgets keep no state of their own here. room_picker and motion_pickers share choice_picker for
 * the lists and value_box_at for the size boxes, and both change their layout when the first
 * choice is at 0. Clicks and picks push the undo step first and write the parameter after it.
 */
#include "keld/editor/panels/voice_space_controls.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/toolkit/midi_learn_button.h"
#include "keld/editor/toolkit/param_menu.h"
#include "keld/editor/toolkit/pickers.h"

namespace keld {

namespace {

// A name's index is the parameter's integer value, so the order here must match the parameter's.
// "Off" has to stay at 0, because room_picker treats values that round to 0 or below as no room.
constexpr std::array<std::string_view, 7> ROOM_NAMES{"Off",       "Open Space", "Circle", "Square",
                                                     "Rectangle", "Triangle",   "Star"};
// Indexed by the pattern's integer value; "Still" must stay at 0, where motion_pickers stops after
// the first picker.
constexpr std::array<std::string_view, 9> MOTION_NAMES{
    "Still", "Orbit", "Orbit Back", "Sweep L-R", "Front-Back", "Rise & Fall", "Figure 8", "Spiral", "Drift"};
// Not sorted by length: "1/4" sits at index 6, after "16 Bars". The index is the value written, so
// sorting the list would change what an existing value selects.
constexpr std::array<std::string_view, 7> SPEED_NAMES{"1/2 Bar", "1 Bar",   "2 Bars", "4 Bars",
                                                      "8 Bars",  "16 Bars", "1/4"};

constexpr std::string_view ROOM_HINT =
    "ROOM: put the voices in a real room. Pick its shape (circle, square, rectangle, triangle, star) or OPEN "
    "SPACE (no walls). Where a voice stands sets its direction, how far it is (farther = quieter, duller) "
    "and the reflections off each wall, floor and ceiling. Shift+drag a dot = height. OFF = the plain X / Y "
    "field.";
constexpr std::string_view MOTION_HINT =
    "MOTION: the voices move around you in time with the song. ORBIT / ORBIT BACK = round you at their "
    "distance \u00b7 SWEEP = left-right \u00b7 FRONT-BACK \u00b7 RISE & FALL = up and down (turn 3D on to "
    "see the height view) \u00b7 FIGURE 8 \u00b7 SPIRAL = round and in-out \u00b7 DRIFT = slow wandering. "
    "Each voice starts at its own place on the path. STILL = no movement.";
constexpr std::string_view SPEED_HINT =
    "MOTION SPEED: one trip round the path takes this long (synced to the song's tempo).";

constexpr float ROOM_OFF_MAX_W = 130.0f, ROOM_SIZE_ROOM = 70.0f, ROOM_MIN_W = 70.0f;
constexpr float MOTION_SIZE_W = 46.0f, GAP = 4.0f;
constexpr float PATTERN_MIN_W = 96.0f, PATTERN_MAX_W = 150.0f, SPEED_MIN_W = 64.0f, SPEED_MAX_W = 100.0f;

// Also accepts a hovered child window, so a rect inside a child still counts when asked from its
// parent.
bool pointer_in(const ControlRect& r) {
    return ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && r.contains(ImGui::GetIO().MousePos);
}

// An index picker over the integer parameter's values 0..names-1, prefixed; a new choice is one
// undo step and one gesture.
void choice_picker(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
                   std::string_view prefix, std::span<const std::string_view> names, const ControlRect& rect,
                   Rgba accent, std::string_view hint) {
    std::vector<std::string> items;
    items.reserve(names.size());
    for (const std::string_view n : names) items.push_back(std::string{prefix} + std::string{n});
    // `names` must not be empty: `last` would be -1 and the clamp's bounds would be reversed. With
    // seven names a plain value of 9 shows index 6, and only a pick writes it back.
    const auto last = static_cast<std::int64_t>(names.size()) - 1;
    const auto current = static_cast<std::size_t>(
        std::clamp<std::int64_t>(std::lround(param.param->unmodulated_plain()), 0, last));
    const IndexPick pick = index_picker(ui, rect, items[current], items, current, accent);
    if (pick.changed) {
        push_undo_step(state);
        set_param_normalized(
            setter, param,
            static_cast<float>(param.param->plain_to_normalized(static_cast<float>(pick.index))));
    }
    note_touched_param(state, param, rect);
    if (pointer_in(rect)) state.hint = hint;
}

// The drag value is placed through ImGui's cursor, so this moves the cursor. A width of zero or
// less draws nothing, which lets callers pass whatever space is left over.
void value_box_at(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param, float x,
                  float y, float width, Rgba accent) {
    if (width <= 0.0f) return;
    ImGui::SetCursorScreenPos(v2(x, y));
    (void)vertical_drag_value(ui, setter, state, param, width, accent);
}

}  // namespace

void room_picker(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& shape,
                 const std::optional<ParamRef>& size, const ControlRect& rect) {
    const Theme theme = current_palette();
    const bool off = std::lround(shape.param->unmodulated_plain()) <= 0;
    // With a 300 wide rect the picker takes 130 on Off. With a room it takes 230, and after the 4
    // gap the size box gets the last 66. At 70 wide the picker keeps its minimum of 70, the rest
    // comes to -4 and value_box_at skips the box.
    const float w =
        off ? std::min(rect.width(), ROOM_OFF_MAX_W) : std::max(rect.width() - ROOM_SIZE_ROOM, ROOM_MIN_W);
    const ControlRect picker{rect.x0, rect.y0, rect.x0 + w, rect.y1};
    choice_picker(ui, setter, state, shape, "ROOM: ", ROOM_NAMES, picker, theme[ACCENT_1], ROOM_HINT);
    if (!off && size)
        value_box_at(ui, setter, state, *size, picker.x1 + GAP, rect.y0, rect.x1 - picker.x1 - GAP,
                     theme[ACCENT_1]);
}

void headphones_3d_button(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& on,
                          const ControlRect& rect) {
    // Read once before the button, so the label, the hint and the value a click writes all follow
    // from the same state within a call.
    const bool lit = on.param->unmodulated_plain() > 0.5f;
    const ControlResponse r =
        button_at(ui, rect, lit ? "3D: ON" : "3D: OFF", lit, current_palette()[ACCENT_1]);
    midi_learn_button(ui, state, on, r, rect);
    if (r.hovered)
        state.hint =
            std::string{"3D headphones "} + (lit ? "ON" : "OFF") +
            ": voices are placed all the way around your head. On headphones a voice in the lower half "
            "sounds behind you, and voices on the sides reach the far ear a moment later and duller, "
            "like a real room. Off = normal stereo panning (a voice behind you is only a bit darker). "
            "Best checked on headphones.";
    if (r.clicked) {
        push_undo_step(state);
        set_param_normalized(setter, on, lit ? 0.0f : 1.0f);
    }
}

void motion_pickers(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& pattern,
                    const ParamRef& speed, const std::optional<ParamRef>& size, const ControlRect& rect) {
    const Theme theme = current_palette();
    // Width held back for the size box and the gap before it: 50 with a size, 0 without.
    const float f = size ? MOTION_SIZE_W + GAP : 0.0f;
    // Leaves room for the narrowest speed picker before taking the rest. For a 300 wide rect with
    // a size, 300 - 4 - 64 - 50 = 182 is capped at 150. The minimums win over the rect's width, so
    // a row with a size needs at least 96 + 4 + 64 + 50 = 214 to fit.
    const float g = std::min(std::max(rect.width() - GAP - SPEED_MIN_W - f, PATTERN_MIN_W), PATTERN_MAX_W);
    choice_picker(ui, setter, state, pattern, "MOTION: ", MOTION_NAMES,
                  {rect.x0, rect.y0, rect.x0 + g, rect.y1}, theme[ACCENT_2], MOTION_HINT);
    if (std::lround(pattern.param->unmodulated_plain()) <= 0) return;
    const float sx = rect.x0 + g + GAP;
    // Continuing with 300: 300 - 150 - 4 - 50 = 96 for the speed, so the size box runs from 254 to
    // 300 and ends at the rect's edge.
    const float sw = std::min(std::max(rect.width() - g - GAP - f, SPEED_MIN_W), SPEED_MAX_W);
    choice_picker(ui, setter, state, speed, "", SPEED_NAMES, {sx, rect.y0, sx + sw, rect.y1}, theme[ACCENT_2],
                  SPEED_HINT);
    if (size) value_box_at(ui, setter, state, *size, sx + sw + GAP, rect.y0, MOTION_SIZE_W, theme[ACCENT_2]);
}

}  // namespace keld
