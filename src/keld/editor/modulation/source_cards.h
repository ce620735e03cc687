#pragma once
// The LFO and step-sequencer cards of the MODULATION page's SOURCES pages: the card frame and
// switch with a live view of the wave or the steps and the controls that shape them. Both edit the
// page's working configuration in place and ask for the GRAPH EDITOR through
// `pending_graph_request`. [editor-thread], inside an ImGui window.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
struct ModConfig;

// The names of the divisions, as the editors' pickers list them.
[[nodiscard]] const std::vector<std::string>& mod_division_names();

// The SHAPE picker's order: the built-in shapes, then "Custom" last.
[[nodiscard]] std::size_t shape_picker_position(std::uint8_t shape) noexcept;

// LFO `lfo` (0..15): the running mini wave, SHAPE, DRAW, SYNC / FREE (Hz), RATE, START and RETRIG.
void lfo_source_card(const Ui& ui, EditorState& state, const ControlRect& card, std::uint8_t lfo,
                     ModConfig& work, std::size_t route_count);

// Step sequencer `seq` (0..7): its steps with the playing one, STEP and "EDIT {N} STEPS".
void seq_source_card(const Ui& ui, EditorState& state, const ControlRect& card, std::uint8_t seq,
                     ModConfig& work);

}  // namespace keld
