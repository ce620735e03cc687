/*
 * Holds one snapshot of the parameter values and preset name in the editor state, puts it back on
 * request, and estimates where the bar's second text starts.
 */
#include "keld/editor/presets/preset_audition.h"

#include <string>
#include <utility>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"

namespace keld {

namespace {

// The TRYING text's start, its estimated width per byte at 12.5 points, and the room for
// "TRYING: " and a gap (in bytes).
constexpr float TEXT_INSET = 14.0f, POINTS_PER_BYTE = 9.0f * 0.82f, PREFIX_BYTES = 9.0f;

}  // namespace

void start_audition(EditorState& state) {
    if (state.audition) return;
    AuditionSnapshot snapshot;
    snapshot.values.reserve(state.param_list.size());
    for (const auto& entry : state.param_list.entries)
        snapshot.values.push_back(entry.ref.param->unmodulated_normalized());
    if (const auto name = instance_fields(state).preset_name.read()) snapshot.preset_name = *name;
    state.audition = std::move(snapshot);
}

void back_to_mine(EditorState& state, HostSetter& setter) {
    if (!state.audition) return;
    // Moved out before anything is applied, so the state holds no snapshot while the parameters
    // are being set.
    const AuditionSnapshot snapshot = *std::exchange(state.audition, std::nullopt);
    // Values are matched by position, so the parameter list must keep the order it had when the
    // snapshot was taken.
    apply_param_values(state, setter, snapshot.values);
    if (auto name = instance_fields(state).preset_name.write()) *name = snapshot.preset_name;
}

float audition_compare_x(float x0, std::string_view name) noexcept {
    // A name of 10 bytes gives 14 + 19 x 7.38, about 154 points past x0.
    return x0 + TEXT_INSET + (static_cast<float>(name.size()) + PREFIX_BYTES) * POINTS_PER_BYTE;
}

}  // namespace keld
