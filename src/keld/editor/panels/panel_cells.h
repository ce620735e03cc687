#pragma once
// Small rows of controls other panels place: the MIC MODELER window's switch and two value boxes
// and the HB row's three knobs. Each draws at the layout's cursor, left to right.
// [editor-thread], inside an ImGui window.

#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr float MIC_CELL_WIDTH = 76.0f;
inline constexpr float HB_KNOB_SCALE = 0.72f;
inline constexpr std::string_view MIC_AMOUNT_HINT =
    "How far your mic morphs toward the other one: 0% = your mic as it is, 100% = the full change.";
inline constexpr std::string_view MIC_DISTANCE_HINT =
    "How far you sang from the mic. Directional mics (cardioid, figure-8) get boomy up close, omni mics "
    "don't: this takes your mic's boom out and puts in the boom the other mic would have at the same "
    "distance. 0 = off.";

// The "micon" switch, then "micamt" (Accent 3) and "micdist" (Accent 2) value boxes 76 wide; a
// hovered box puts its own text on the hint line. A parameter the set lacks is left out.
void mic_modeler_cells(const Ui& ui, HostSetter& setter, EditorState& state);
// "Tone" ("hbtone", Accent 3), "Distance" ("hbdist", Accent 2) and "Glue" ("hbglue", Accent 1)
// knobs at scale 0.72 with no spacing between them.
void hb_knob_row(const Ui& ui, HostSetter& setter, EditorState& state);

}  // namespace keld
