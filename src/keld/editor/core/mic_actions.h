#pragma once
// What the MIC MODELER window does to the instance, without drawing: a picked mic written to its
// column's parameters, a tip's fix, MY MIC set or forgotten. Every parameter change is a complete
// host gesture inside one labelled undo step; outcomes are assistant lines. No Dear ImGui here.
// [editor-thread]

#include <cstdint>
#include <string_view>

#include "keld/editor/core/editor_state.h"
#include "keld/stages/mic/mic_tips.h"

namespace keld {

// The source (column 0: "micfrom", "micfromdb", "micfromsw") or target (column 1: "micto",
// "mictodb", "mictosw") choice the parameters hold.
[[nodiscard]] MicChoice current_mic_choice(const EditorState& state, std::uint8_t column);

// One undo step "Mic: recorded with {}" or "Mic: sound like {}": the column's three parameters,
// then "micon" switched on when it is off.
void apply_mic_pick(HostSetter& setter, EditorState& state, std::uint8_t column, const MicChoice& choice);

// One undo step "Mic tip: {label}" and the tip's fix: DE-ESS aims the de-esser, NOISE REMOVER
// switches it on, SET DISTANCE sets 10 cm, anything else starts AUTO GAIN's listening at `now`
// (input clock, s). Each says what it did in the assistant log.
void apply_mic_tip(HostSetter& setter, EditorState& state, const MicTip& tip, double now);

// The tip's hover help: its detail and "Click to do it."
[[nodiscard]] std::string mic_tip_hint(const MicTip& tip);

// MY MIC read once, on the first call.
void read_my_mic_once(EditorState& state);
// Whether MY MIC is this source choice (type, model and setting alike).
[[nodiscard]] bool is_my_mic(const EditorState& state, const MicChoice& source);
// The button's caption and hover text.
[[nodiscard]] std::string_view my_mic_caption(bool mine) noexcept;
[[nodiscard]] std::string_view my_mic_hover(bool mine) noexcept;
// A click: forgets MY MIC while it is this choice, else saves this choice as MY MIC.
void my_mic_click(EditorState& state, const MicChoice& source);

}  // namespace keld
