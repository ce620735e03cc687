#pragma once
// The pieces every modulation page draws with: the pick chip, the drag-value box and its labelled
// row, a source's card frame with its ON / OFF switch, and the depth bar. Colours come from the
// current palette; a source's own colour from mod_source_color.
// [editor-thread], inside an ImGui window.

#include <cstdint>
#include <span>
#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"

namespace keld {

struct EditorState;
struct ModConfig;

// A chip over `rect` (id "gb" and its corner as integers), radius 5: selected, filled with the
// colour at alpha 70 and outlined in it; else "Hover" while hovered or "Panels (raised)", outlined
// in "Edges / lines". The caption, fitted to the width less 6, is also its hover text.
ControlResponse mod_chip_button(const Ui& ui, EditorState& state, const ControlRect& rect,
                                std::string_view caption, bool selected, Rgba color);

// `text` from x, centred on y, `points` points in "Text (dim)".
void mod_dim_text(const Ui& ui, float x, float y, std::string_view text, float points);

// A drag box filling `rect`: `speed` per point of drag, kept in min..max, shown with `decimals`
// and `suffix`; a double-click types a value. True when the value changed this frame.
bool mod_value_box(const Ui& ui, const ControlRect& rect, float& value, float min, float max, float speed,
                   std::string_view suffix, int decimals);
// `label` at the row's left, 10.5 points in "Text (dim)", and a mod_value_box over the right half.
bool mod_value_row(const Ui& ui, const ControlRect& row, std::string_view label, float& value, float min,
                   float max, float speed, std::string_view suffix, int decimals);

// A bar over `rect` on "Screens" (radius 3): `value` (clamped to -1..1) filled in the colour from
// the middle when `centred`, else from the left over max(value, 0); nothing under half a point.
void mod_depth_bar(const Ui& ui, const ControlRect& rect, float value, bool centred, Rgba color);

// The frame of a source card: "Screens" scaled by 0.9 (alpha too), radius 10, outlined in the
// colour at alpha 110, a 4-point top bar, the title, "not used" / "moves 1 knob" / "moves {n}
// knobs" (n counts routes) and a live bar of `live`.
void mod_source_card(const Ui& ui, const ControlRect& card, std::string_view title, Rgba color, float live,
                     bool centred, std::size_t route_count);

// The card's ON / OFF chip (40 x 18 at right - 120, top + 8): "ON" while any of `sources` is not
// in `config.off`. A click switches all of them off (each listed once) or all back on. While off,
// the card is dimmed.
void mod_source_switch(const Ui& ui, EditorState& state, const ControlRect& card,
                       std::span<const std::uint8_t> sources, ModConfig& config, Rgba color);

}  // namespace keld
