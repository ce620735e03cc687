#pragma once
// Playing the eight FX pads of the PERFORM page by hand: HOLD (a pad sounds while the mouse holds
// it) or LATCH (a click switches it), ALL OFF, and each pad's texts (caption, value line, hover
// help). No Dear ImGui here.
//
// A held pad keeps one host gesture open on its "padN" from press to release; whoever stops
// drawing the pads (page closed, another page, window gone) ends it with release_held_pads.
// Shared data: "pad-cfg" is read under its read lock, for the copy only.
// [editor-thread] unless marked.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "keld/records/pad_config.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr std::array<std::string_view, 8> PAD_PARAM_IDS{"pad1", "pad2", "pad3", "pad4",
                                                               "pad5", "pad6", "pad7", "pad8"};

// The eight pads: "pad-cfg" as stored, the default board filling missing positions (all eight
// defaults on a broken lock).
[[nodiscard]] std::vector<PadConfig> current_pads(const EditorState& state);

[[nodiscard]] bool pad_on(const EditorState& state, std::size_t pad);
[[nodiscard]] bool any_pad_on(const EditorState& state);

// Every pad that is on switched off, one gesture each (a held pad's open gesture ended).
void switch_pads_off(EditorState& state, HostSetter& setter);

// MODE: LATCH <-> HOLD, stored in settings.json as "pad_latch" (write errors ignored), every pad
// that is on switched off.
void flip_pad_mode(EditorState& state, HostSetter& setter);

// LATCH: a click switches the pad to the opposite state.
void latch_pad_click(EditorState& state, HostSetter& setter, std::size_t pad);

// HOLD, every frame for every pad: `down` is whether the mouse button is down on this pad. A new
// press opens a gesture and switches the pad on; when it is no longer down, the pad goes off and
// the gesture ends.
void hold_pad(EditorState& state, HostSetter& setter, std::size_t pad, bool down);

// HOLD TO HEAR of the EDIT PADS board, every frame for the edited pad: as `hold_pad`, with flags
// of its own so the pad grid's presses do not end it.
void audition_pad(EditorState& state, HostSetter& setter, std::size_t pad, bool down);

// Every held or auditioned pad off and its gesture ended.
void release_held_pads(EditorState& state, HostSetter& setter);

// [SECTION] Texts

// The name of pad effect `effect` (0..8 the pad effects, 9.. the rack effects; past the last
// rack effect, the last). [thread-safe]
[[nodiscard]] std::string_view pad_effect_name(std::uint64_t effect) noexcept;
// The name of its knob `knob` (0..2); "-" when the effect has no such knob. [thread-safe]
[[nodiscard]] std::string_view pad_knob_name(std::uint64_t effect, std::size_t knob) noexcept;

// The pad's name, else its effect's name. [thread-safe]
[[nodiscard]] std::string pad_caption(const PadConfig& pad);
// THROW, STUTTER and rack effects: up to two "knob value" entries, else the effect's description;
// then "mix N%" below a mix of 0.995; joined by " · ". [thread-safe]
[[nodiscard]] std::string pad_value_line(const PadConfig& pad);
// What the pad does, for its hover text. [thread-safe]
[[nodiscard]] std::string pad_about(const PadConfig& pad);
// The hint line over pad `index` (0..7). [thread-safe]
[[nodiscard]] std::string pad_hint(const PadConfig& pad, std::size_t index, bool board_open);

}  // namespace keld
