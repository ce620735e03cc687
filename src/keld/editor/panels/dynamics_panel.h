#pragma once
// The DYNAMICS tab body: the switch-on rule, then one of four pages (COMPRESSORS with COMP 1,
// COMP 2 and the de-esser; MULTIBAND; VOCAL RIDER; SMOOTH) and the strip of page buttons under it.
// Meters read the shared state's readings each frame; the views that move ask for a repaint
// within 60 ms. [editor-thread], inside an ImGui window.

#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"

namespace keld {

struct EditorState;
class HostSetter;
class Row;

inline constexpr float DYNAMICS_STRIP_W = 496.0f, DYNAMICS_STRIP_H = 26.0f;

// The whole tab body at the layout's cursor.
void compressors_panel(const Ui& ui, HostSetter& setter, EditorState& state);
// The page `dynamics_page` chooses (COMPRESSORS for any value but 1, 2, 3), 6 points, the strip.
void dynamics_page_body(const Ui& ui, HostSetter& setter, EditorState& state);
// The COMPRESSORS page: COMP 1, COMP 2 and the de-esser rows.
void dynamics_drawer(const Ui& ui, HostSetter& setter, EditorState& state);
// An 84 x 70 box at the layout's cursor: the label, "-3.2" and a track 20 dB fill.
void gain_reduction_meter(const Ui& ui, std::string_view label, float db);

// Pieces the four pages share: a knob of the parameter `id` as an item of `row` (nothing for an
// unknown id), and a row of the power switch of `id` and a heading.
void knob_cell(Row& row, const Ui& ui, HostSetter& setter, EditorState& state, std::string_view id,
               std::string_view caption, ThemeSlot accent, float scale);
void power_heading(const Ui& ui, HostSetter& setter, EditorState& state, std::string_view id,
                   std::string_view heading);

// The other three pages.
void multiband_page(const Ui& ui, HostSetter& setter, EditorState& state);
void vocal_rider_page(const Ui& ui, HostSetter& setter, EditorState& state);
void smooth_page(const Ui& ui, HostSetter& setter, EditorState& state);

}  // namespace keld
