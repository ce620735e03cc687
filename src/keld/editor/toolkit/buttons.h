#pragma once
// Buttons, switches and painted decorations every panel uses besides the knobs and drag
// controls: the round power switch of a bool parameter, the themed text button and its
// position-keyed form, the small square arrow button, the chip button of the pickers and the
// modulation pages, an accent heading, text with a soft glow, a filled rectangle and a raised panel. Colours
// come from the current palette by slot. [editor-thread], inside an ImGui window.

#include <cstdint>
#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"

namespace keld {

struct EditorState;

inline constexpr float POWER_SWITCH_SIZE = 26.0f;
inline constexpr float SMALL_BUTTON_SIZE = 26.0f;

// A 26 x 26 round switch at the layout's cursor. A click is one undo step and one gesture that
// sends 0.0 when on, 1.0 when off. Returns the state at the start of the frame, which is also
// what it draws this frame.
bool power_switch(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param);

// A text button over `rect` with the given id: "Panels (raised)", "Hover" while hovered, or with
// `custom` the custom colour at alpha 60 and outlined in it. A caption wider than the button
// less 8 points is drawn smaller. Like every button here it is MIDI-learnable under its caption;
// the tour finds it by its caption.
ControlResponse themed_button(const Ui& ui, ImGuiID id, const ControlRect& rect, std::string_view caption,
                              bool custom, Rgba custom_color);
// `themed_button` keyed by the area's id, "btn" and the rectangle's left, top and height as
// integers: two calls with the same rectangle in one area are one button.
ControlResponse button_at(const Ui& ui, const ControlRect& rect, std::string_view caption, bool custom,
                          Rgba custom_color);
// A 26 x 26 button at the layout's cursor (the pickers' arrows).
ControlResponse small_text_button(const Ui& ui, std::string_view caption);

// A chip button over `rect`, id from the area's id, "mb" and the rectangle's corner as integers:
// with `selected` filled with the colour at alpha 70 and outlined in it.
ControlResponse mod_source_chip(const Ui& ui, const ControlRect& rect, std::string_view caption,
                                bool selected, Rgba color);
// A chip's face over `rect`: filled with the colour at alpha 70 and outlined in it when selected,
// else the hover or raised fill; the caption fitted within `margin` points of the width.
// [editor-thread]
void draw_chip_face(const Ui& ui, const ControlRect& rect, std::string_view caption, bool selected,
                    bool hovered, Rgba color, float margin);

// A heading at 11 points in "Accent 1", laid out like any text of the window.
void accent_label(const Ui& ui, std::string_view text);

// The text four times 1.5 points off to each side at alpha 40, then in the full colour.
void draw_glow_text(const Painter& painter, float x, float y, FitAnchor anchor, std::string_view text,
                    const FitFont& font, Rgba color);
// `rect` filled in the colour with corners of `radius`, in the current window's draw list.
void fill_rounded(const ControlRect& rect, Rgba color, float radius);
// A panel with a drop shadow 3 points down, an "Edges / lines" outline and a faint top highlight.
void draw_raised_panel(const Painter& painter, const ControlRect& rect, Rgba fill, std::uint8_t radius);

}  // namespace keld
