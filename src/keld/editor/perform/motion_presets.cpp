/*
 * Orders the preset rows for display and applies a chosen one through the same parameter setter as
 * other edits. The order holds indexes into the table, so a row picked from the sorted list can be
 * passed straight to the apply function. Each accepted choice, NONE included, pushes one undo step
 * before the first parameter changes.
 */
#include "keld/editor/perform/motion_presets.h"

#include <algorithm>
#include <numeric>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/scene_bar_actions.h"
#include "keld/editor/core/undo_history.h"
#include "platform/text.h"

namespace keld {

std::array<std::size_t, MOTION_PRESETS.size()> motion_preset_order() noexcept {
    std::array<std::size_t, MOTION_PRESETS.size()> rows{};
    std::iota(rows.begin(), rows.end(), std::size_t{0});
    const auto lower_less = [](std::string_view a, std::string_view b) {
        return std::ranges::lexicographical_compare(
            a, b, [](char x, char y) { return platform::ascii_lower(x) < platform::ascii_lower(y); });
    };
    // Sorting starts at the second row to keep NONE on top; the result is 0, 7, 8, 9, 4, 6, 3, 1,
    // 10, 5, 2.
    std::stable_sort(rows.begin() + 1, rows.end(), [&](std::size_t a, std::size_t b) {
        return lower_less(MOTION_PRESETS[a].name, MOTION_PRESETS[b].name);
    });
    return rows;
}

void apply_motion_preset(EditorState& state, HostSetter& setter, std::size_t row) {
    if (row >= MOTION_PRESETS.size()) return;
    const MotionPreset& p = MOTION_PRESETS[row];
    push_undo_step(state);
    // Compared by row and not by shape: "Stop Motion" also has shape 0 but still switches MORPH on
    // and sets the centre.
    if (row == MOTION_NONE) {
        set_param_plain(setter, state, "mphmot", 0.0f);
        return;
    }
    if (!switch_on(state, "mphon")) {
        save_active_scene(state);
        set_param_plain(setter, state, "mphon", 1.0f);
    }
    set_param_plain(setter, state, "mphmot", p.shape);
    set_param_plain(setter, state, "mphsync", 1.0f);
    set_param_plain(setter, state, "mphdiv", p.division);
    set_param_plain(setter, state, "mphsize", p.size);
    set_param_plain(setter, state, "mphx", p.x);
    set_param_plain(setter, state, "mphy", p.y);
}

}  // namespace keld
