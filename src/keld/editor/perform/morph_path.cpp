/*
 * Turns a dragged outline into the stored loop that the morph motion walks. One call arms or
 * cancels recording, each frame of the drag appends a point to the path buffer, and the release
 * resamples that buffer, swaps it into the instance field and sets the motion shape. A release
 * with too few points changes nothing, so the user can simply draw again.
 */
#include "keld/editor/perform/morph_path.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/scene_bar_actions.h"
#include "keld/editor/core/undo_history.h"

namespace keld {

namespace {

constexpr float YOUR_PATH_SHAPE = 6.0f;  // "mphmot"

// Infinity becomes 0 here, like NaN, and not 1.
float unit(float v) noexcept {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

std::vector<MorphPoint> resample_path(std::span<const MorphPoint> drawn) {
    const std::size_t n = drawn.size();
    if (n < 2) return {drawn.begin(), drawn.end()};
    std::vector<float> length(n, 0.0f);  // c(k): the length walked up to point k
    for (std::size_t k = 1; k < n; ++k) {
        const auto [x0, y0] = drawn[k - 1];
        const auto [x1, y1] = drawn[k];
        length[k] = length[k - 1] + std::hypot(x1 - x0, y1 - y0);
    }
    const float total = length[n - 1];
    // Written as a negated comparison so that a NaN length also returns the points as drawn.
    if (!(total >= PATH_MIN_LENGTH)) return {drawn.begin(), drawn.end()};

    std::vector<MorphPoint> path;
    path.reserve(PATH_POINTS);
    std::size_t k = 0;
    for (std::size_t i = 0; i < PATH_POINTS; ++i) {
        // With a total of 4.0 the targets are 0.0625 apart and the last is 3.9375, so the end
        // point is never reached.
        const float a = static_cast<float>(i) * total / static_cast<float>(PATH_POINTS);
        while (k + 2 < n && length[k + 1] <= a) ++k;  // the last k with c(k) <= a, at most n - 2
        const float span = length[k + 1] - length[k];
        // Repeated points give a segment of no length; 0 avoids dividing by it.
        const float t = span > 0.0f ? (a - length[k]) / span : 0.0f;
        const auto [x0, y0] = drawn[k];
        const auto [x1, y1] = drawn[k + 1];
        path.emplace_back(x0 + t * (x1 - x0), y0 + t * (y1 - y0));
    }
    return path;
}

void toggle_path_recording(EditorState& state) {
    state.path_recording = !state.path_recording;
    state.path_buffer.clear();
}

void record_path_point(EditorState& state, float x, float y, bool starts) {
    if (starts) state.path_buffer.clear();
    state.path_buffer.emplace_back(unit(x), unit(y));
}

bool finish_path_recording(EditorState& state, HostSetter& setter) {
    if (state.path_buffer.size() <= PATH_TOO_FEW) return false;
    std::vector<MorphPoint> path = resample_path(state.path_buffer);
    // Swapped under the lock: the old path is freed after it.
    if (auto stored = instance_fields(state).morph_path.write()) stored->swap(path);
    state.path_recording = false;
    state.path_buffer.clear();
    push_undo_step(state);
    // The scene is saved while MORPH is still off, before the switch changes what is heard.
    if (!switch_on(state, "mphon")) {
        save_active_scene(state);
        set_param_plain(setter, state, "mphon", 1.0f);
    }
    set_param_plain(setter, state, "mphmot", YOUR_PATH_SHAPE);
    state.assist_log.push_back({false, std::string(PATH_RECORDED)});
    return true;
}

}  // namespace keld
