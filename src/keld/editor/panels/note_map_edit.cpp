/*
 * Works out new note states and writes whole maps into the host parameters. The two writers push
 * their undo step before the first parameter changes, so the step holds the values from before the
 * edit.
 */
#include "keld/editor/panels/note_map_edit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "keld/editor/core/editor_note_map.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"

namespace keld {

namespace {}  // namespace

std::uint8_t note_map_after_click(std::uint8_t state, bool secondary) noexcept {
    if (secondary) return state == NOTE_BYPASS ? NOTE_SNAP : NOTE_BYPASS;
    return state == NOTE_SNAP ? NOTE_OFF : state == NOTE_OFF ? NOTE_BYPASS : NOTE_SNAP;
}

NoteMap note_map_without_bypass(NoteMap map) noexcept {
    for (std::uint8_t& m : map)
        if (m == NOTE_BYPASS) m = NOTE_SNAP;
    return map;
}

void apply_custom_note_map(HostSetter& setter, EditorState& state, const NoteMap& map) {
    push_undo_step(state);
    // The notes go first, so the new map is already in place when "scale" switches to custom.
    for (std::size_t i = 0; i < map.size(); ++i) set_param_plain(setter, state, note_param_id(i), map[i]);
    set_param_plain(setter, state, "scale", CUSTOM_SCALE_VALUE);
    // Written only for the append; a broken lock leaves the name as it is.
    if (auto name = instance_fields(state).preset_name.write(); name && !name->ends_with('*')) *name += '*';
}

void note_map_back_to_key_scale(HostSetter& setter, EditorState& state) {
    // Returns before the push, so a click without effect leaves no empty undo step.
    if (!custom_scale_on(state)) return;
    push_undo_step(state);
    set_param_plain(setter, state, "scale", DEFAULT_SCALE_VALUE);
}

std::optional<std::uint8_t> pitch_class_of(float note) noexcept {
    if (!std::isfinite(note)) return std::nullopt;
    // fmod keeps the sign of its input, so negative notes need the extra 12: -1 becomes 11. 59.5
    // rounds to 60 and gives 0.
    const double r = std::fmod(std::round(static_cast<double>(note)), 12.0);
    return static_cast<std::uint8_t>(r < 0.0 ? r + 12.0 : r);
}

}  // namespace keld
