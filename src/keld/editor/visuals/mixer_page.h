#pragma once
// The MIXER page: every section as a channel strip in chain order between INPUT and OUTPUT (name,
// on/off switch, level meter, dry/wet fader, width and pan bars, SOLO), names that open their
// section on a click and move it in the chain on a drag, and the OUTPUT card below the strips.
// Changes go through the toolkit's controls (undo step and host gesture), the chain-order
// operation and the shared solo mask. [editor-thread], inside an ImGui window.

#include <cstddef>
#include <optional>
#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// The page over `page` for one frame; tells the audio side (visual selector 9) that it shows.
void mixer_page(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& page);

// A strip's segmented meter of history column `column` (none: an empty meter) over `rect`, at 35 %
// when not lit. Returns the level it shows in dB (-inf without a column).
float draw_level_meter(const Ui& ui, const EditorState& state, std::optional<std::size_t> column,
                       const ControlRect& rect, bool lit);

// The two readout lines under a meter whose row ends at `y`: the level ("-inf" at or below
// -90 dB), then `value` when given.
void draw_strip_readout(const Painter& painter, float left, float right, float y, float level_db,
                        std::optional<std::string_view> value);

}  // namespace keld
