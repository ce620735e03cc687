#pragma once
// The stereo peak meter of the INPUT and OUTPUT panels, its segmented bars and the INPUT panel's
// AUTO GAIN button. The panels place them; `now` is the editor's input clock in seconds.
// [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

enum class MeterSide : std::uint8_t { Input = 0, Output = 1 };

// A dB scale, two bars and their peak holds (held in the editor state, two per meter), and the
// readout of the larger hold above the bars: a click on it resets this meter's holds.
void peak_meter(const Ui& ui, EditorState& state, const ControlRect& rect, float left, float right,
                MeterSide side, double now);
// One bar of 24 segments lit up to the linear level (-60 .. 0 dB).
void meter_bar(const Painter& painter, const ControlRect& rect, float level);
// AUTO GAIN: a click starts 5 s of listening (the shared loudest-input cell cleared) or cancels
// them; the first frame after they are over sets "in" so the loudest peak lands at -9 dBFS.
void auto_gain_button(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect,
                      double now);
// The INPUT panel's "Gain" knob over "in" at the layout's cursor, in Accent 1.
void input_gain_knob(const Ui& ui, HostSetter& setter, EditorState& state);

}  // namespace keld
