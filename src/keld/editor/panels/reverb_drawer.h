#pragma once
// The REVERB tab's body: the main reverb's type and knobs, its ducking with the sidechain status,
// shimmer and reverse, FREEZE with its VOCAL and BEAT follow modes, and the two extra layers B and
// C, of which one shows its controls at a time (the layer colours are fixed, not the theme's).
// [editor-thread]; the drawing functions inside an ImGui window.

#include <array>
#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"

namespace keld {

struct EditorState;
class HostSetter;

// What the drawer knows of one extra layer: its parameters and fixed colour.
struct ReverbLayerView {
    std::string_view title;
    std::string_view on;
    std::string_view type;
    std::array<std::string_view, 10> knobs;  // Level .. Reverse, labelled as REVERB_LAYER_LABELS
    Rgba colour;
};
inline constexpr std::array<std::string_view, 10> REVERB_LAYER_LABELS{
    "Level", "Size", "Damping", "Pre-Delay", "Width", "Low Cut", "High Cut", "Ducking", "Shimmer", "Reverse"};
inline constexpr ReverbLayerView REVERB_LAYER_B{
    "LAYER B",
    "rb_on",
    "rbk",
    {"rbl", "rbs", "rbd", "rbp", "rbw", "rblc", "rbhc", "rbdu", "rbsh", "rbrv"},
    {255, 150, 90, 255}};
inline constexpr ReverbLayerView REVERB_LAYER_C{
    "LAYER C",
    "rc_on",
    "rck",
    {"rcl", "rcs", "rcd", "rcp", "rcw", "rclc", "rchc", "rcdu", "rcsh", "rcrv"},
    {120, 230, 200, 255}};

// The layer `reverb_layer` shows: 0 is B, any other value C. [thread-safe]
[[nodiscard]] constexpr const ReverbLayerView& reverb_layer(unsigned value) noexcept {
    return value == 0 ? REVERB_LAYER_B : REVERB_LAYER_C;
}

// The three rows and the heading from the layout's cursor.
void reverb_layers_drawer(const Ui& ui, HostSetter& setter, EditorState& state);
void reverb_main_row(const Ui& ui, HostSetter& setter, EditorState& state);
void reverb_type_picker(const Ui& ui, HostSetter& setter, EditorState& state);
void reverb_second_row(const Ui& ui, HostSetter& setter, EditorState& state);
void freeze_controls(const Ui& ui, HostSetter& setter, EditorState& state);
void reverb_layer_controls(const Ui& ui, HostSetter& setter, EditorState& state);
void reverb_layer_tabs(const Ui& ui, HostSetter& setter, EditorState& state);
void reverb_layer_tab(const Ui& ui, HostSetter& setter, EditorState& state, unsigned layer);

// FREEZE's click: one undo step, then "freeze" flipped; switching it on also switches "s_on" and
// then "rev_on" on where they are off. No Dear ImGui.
void toggle_freeze(HostSetter& setter, EditorState& state);

}  // namespace keld
