#pragma once
// The texts of the HARMONY tab: interval names in scale steps or semitones, the listener's note
// name, the key box's short scale text and which ids a harmony snapshot holds. No Dear ImGui.
// [thread-safe] unless noted.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

struct EditorState;

// "Unison" for 0; else a sign and the step name ("+3rd", "-4th", "+Oct", "+13th"); beyond 12
// steps whole octaves and the rest ("+2 Oct", "+1 Oct+7th").
[[nodiscard]] std::string interval_name(std::int32_t steps);

// Whether harmony voice `voice` (0..6) counts its interval in scale steps: its "hsm" is In Scale,
// or it is not Fixed and "hmode" is on. [editor-thread]
[[nodiscard]] bool voice_counts_in_scale(const EditorState& state, std::size_t voice);

// The voice's interval as shown: `interval_name` in scale steps, else "+4 st", "-3 st", "+0 st".
// [editor-thread]
[[nodiscard]] std::string interval_label(const EditorState& state, std::size_t voice, std::int32_t interval);

// "LEAD" without a voice, else the detected pitch's note name and octave (57.4 gives "A3").
[[nodiscard]] std::string listener_label(bool voice_present, float pitch);

// The key box's scale text: "Maj", "Min", 9 or more characters cut to 7 and ".", else whole.
[[nodiscard]] std::string short_scale_text(std::string_view scale);

// Ids a harmony snapshot holds: voice parameters and "h_on" ("h" and a "_"), "hhum", "hmix",
// "hmode" and the backing style's "hb..." ids.
[[nodiscard]] bool is_harmony_snapshot_id(std::string_view id) noexcept;

}  // namespace keld
