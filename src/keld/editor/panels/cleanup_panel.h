#pragma once
// The CLEANUP tab's body: on the left the cleanup controls in two knob rows (rumble, hum, pops
// and clicks; noise gate, LEARN NOISE and breath), on the right the CLEANUP ACTIVITY panel, which
// plots frame by frame what the gate hears, how far it is open and what the leveler does, over
// the gate threshold. The plot's history lives in the editor state and grows only while the tab
// is drawn. [editor-thread], inside an ImGui window; the plot's arithmetic needs no window.

#include <array>
#include <cstddef>
#include <string>

#include "keld/editor/core/control_response.h"
#include "keld/editor/panels/section_knob_rows.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr std::size_t CLEANUP_HISTORY_MAX = 240;
inline constexpr float CLEANUP_PANEL_WIDTH = 258.0f;
inline constexpr float CLEANUP_GRAPH_HEIGHT = 144.0f;

// The activity graph's box (points).
struct CleanupGraph {
    float x0, y0, x1, y1;
    // The level scale: 0 dB at the top, -80 dB and below on the bottom line.
    [[nodiscard]] float level_y(float db) const noexcept;
    // Entry k (0 = oldest) of n: the newest one step left of the right edge.
    [[nodiscard]] float entry_x(std::size_t k, std::size_t n) const noexcept;
    // Openness 0..1 in a 28-point band under the top edge, open at the top.
    [[nodiscard]] float gate_y(float open) const noexcept;
    // Leveler gain around the middle: +-12 dB reach 40 % of the height.
    [[nodiscard]] float leveler_y(float gain_db) const noexcept;
};

// Appends this frame's readings (level dB, openness, leveler gain dB; non-finite readings as
// -120 dB, closed and 0 dB) and keeps the newest 240.
void cleanup_history_push(EditorState& state, const std::array<float, 3>& reading);
// "leveler +2.5 dB · breath -3.0 dB". [thread-safe]
[[nodiscard]] std::string cleanup_summary(float leveler_gain_db, float breath_reduction_db);

// The whole body in the current window's remaining content area.
void cleanup_activity_panel(const Ui& ui, HostSetter& setter, EditorState& state);
// The left half: two headings and two rows, with 6 x 2 spacing.
void cleanup_strips(const Ui& ui, HostSetter& setter, EditorState& state, const BodyAccents& accents);
// Low Cut, Plosive, De-Click, the De-Hum picker, then Leveler and Target.
void rumble_row(const Ui& ui, HostSetter& setter, EditorState& state, const BodyAccents& accents);
// Threshold, Range, Release, LEARN NOISE, then Breath.
void noise_gate_row(const Ui& ui, HostSetter& setter, EditorState& state, const BodyAccents& accents);
void dehum_picker_column(const Ui& ui, HostSetter& setter, EditorState& state);
void learn_noise_column(const Ui& ui, HostSetter& setter, EditorState& state);

}  // namespace keld
