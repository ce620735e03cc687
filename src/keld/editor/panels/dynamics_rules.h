#pragma once
// What the DYNAMICS tab decides without drawing: the switch-on rule (a sub-section that is off is
// switched on when the user edits one of its controls, and the log says so), the texts and bar
// lengths of its meters, the SMOOTH mode buttons and WRITE TO DAW AUTOMATION, which holds one
// gesture on "rdgain" open from its first click to its second (or until the window closes).
// No Dear ImGui here. [editor-thread]

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace keld {

struct EditorState;
class HostSetter;

// One sub-section the switch-on rule watches; its index is its page's.
struct DynamicsGroup {
    std::string_view page;      // the page button
    std::string_view log_name;  // in the log line
    std::span<const std::string_view> watched;
    std::string_view power;  // the switch (or, for the rider, the mode) that turns it on
};
[[nodiscard]] std::span<const DynamicsGroup> dynamics_groups() noexcept;

// One frame of the switch-on rule; `interacting` is whether a pointer button is down now or was
// released this frame. A watched value that changed since the last consecutive frame, while its
// group is off, switches the group on (one gesture, no undo step) with a log line. The snapshot
// and frame number are taken every call.
void dynamics_switch_on_rule(HostSetter& setter, EditorState& state, bool interacting);

// "VCA into Peak =\nfirm control, then\nthe top peaks" of two types (each clamped to 0..9).
[[nodiscard]] std::string comp_pairing_text(std::int32_t first, std::int32_t second);
// "-3.2" of a reduction of at least 0.05 dB, else "0.0" (negative and NaN read as 0).
[[nodiscard]] std::string gain_reduction_text(float db);
// How much of a meter's track a reduction fills: 20 dB fills it. NaN reads as 0.
[[nodiscard]] float gain_reduction_fill(float db) noexcept;

// A multiband gain bar of gain change m (positive reduces): the bar's ends relative to the track
// centre (half-width 95, 12 dB per half), whether it is a lift, and its number.
struct BandGainBar {
    float from = 0.0f, to = 0.0f;
    bool lift = false;
    bool quiet = false;  // below 0.05 dB: the number is dim
    std::string text;
};
[[nodiscard]] BandGainBar band_gain_bar(float m);

// The SMOOTH view's label of a region's frequency: "4.5k" from 1 kHz, else whole hertz ("250").
[[nodiscard]] std::string smooth_freq_label(float hz);
// The largest pull strictly above 0 (the lowest region wins a tie) with its frequency, or none.
struct LargestCut {
    float db = 0.0f, hz = 0.0f;
};
[[nodiscard]] LargestCut largest_cut(std::span<const float> hz, std::span<const float> cut) noexcept;
// "-4.0 dB at 4.5 kHz" for a largest pull above 0.5 dB, else none ("nothing sticking out").
[[nodiscard]] std::optional<std::string> smooth_summary(const LargestCut& largest);
// The SMART de-esser view's hover line.
[[nodiscard]] std::string deesser_view_hint(const LargestCut& largest);

// A click on SMOOTH (0) or CUT (1): on another mode, one undo step, the mode, and SMOOTH switched
// on when it was off; on the current mode nothing.
void smooth_mode_clicked(HostSetter& setter, EditorState& state, std::int32_t mode);
// A click on a listening switch ("dslisten", "sm_lis"): flipped in one gesture, no undo step.
void flip_listen_switch(HostSetter& setter, EditorState& state, std::string_view id);

// WRITE TO DAW AUTOMATION: flips `rider_writing`, beginning the gesture on "rdgain" when it turns
// on and ending it when it turns off. No undo step.
void rider_write_clicked(HostSetter& setter, EditorState& state);
// Once per frame of the VOCAL RIDER page: while writing and the mode is neither Off nor Read,
// "rdgain" is set to the rider's gain now (set only: the button began the gesture).
void rider_page_writes(HostSetter& setter, EditorState& state);
// The window closes: an open gesture on "rdgain" ends and writing stops.
void end_rider_writing(HostSetter& setter, EditorState& state) noexcept;

}  // namespace keld
