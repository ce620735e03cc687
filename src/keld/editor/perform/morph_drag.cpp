/*
 * Turns a drag into one open gesture on "mphx" and "mphy". `morph_dragging` ties the calls
 * together: begin sets it, moves count only while it is set, and end clears it, so a second end
 * does nothing.
 */
#include "keld/editor/perform/morph_drag.h"

#include <algorithm>
#include <cmath>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/scene_bar_actions.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/perform/pad_playing.h"

namespace keld {

namespace {

void set_in_gesture(EditorState& state, HostSetter& setter, std::string_view id, float plain) {
    const auto ref = find_param(state, id);
    if (!ref) return;
    // 1.3 becomes 1, and NaN or infinity becomes 0, so no invalid position reaches the host.
    const float v = std::isfinite(plain) ? std::clamp(plain, 0.0f, 1.0f) : 0.0f;
    setter.set_normalized(*ref, static_cast<float>(ref->param->plain_to_normalized(v)));
}

void each_axis(EditorState& state, auto&& f) {
    for (const std::string_view id : {"mphx", "mphy"})
        if (const auto ref = find_param(state, id)) f(*ref);
}

}  // namespace

void morph_drag_begin(EditorState& state, HostSetter& setter) {
    // Closes a drag still open, so each `begin_set` gets its `end_set`.
    if (state.morph_dragging) morph_drag_end(state, setter);
    push_undo_step(state);
    save_edits_to_nearest_scene(state);
    each_axis(state, [&](const ParamRef& ref) { setter.begin_set(ref); });
    state.morph_dragging = true;
    if (!switch_on(state, "mphon")) {
        // Has to run while "mphon" is still off; the switch follows.
        save_active_scene(state);
        set_param_plain(setter, state, "mphon", 1.0f);
    }
}

void morph_drag_move(EditorState& state, HostSetter& setter, float x, float y) {
    if (!state.morph_dragging) return;
    set_in_gesture(state, setter, "mphx", x);
    set_in_gesture(state, setter, "mphy", y);
}

void morph_drag_end(EditorState& state, HostSetter& setter) {
    if (!state.morph_dragging) return;
    state.morph_dragging = false;
    each_axis(state, [&](const ParamRef& ref) { setter.end_set(ref); });
}

// Ends both kinds of held input; harmless when no drag is open.
void end_perform_gestures(EditorState& state, HostSetter& setter) {
    morph_drag_end(state, setter);
    release_held_pads(state, setter);
}

}  // namespace keld
