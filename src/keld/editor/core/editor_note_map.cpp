/*
 * Turns the scale, key and note parameters into one map entry per pitch class. The custom scale
 * reads each entry from its own parameter, while other scales pass key and scale to the tuner's
 * mask function. Values are looked up by id on each call, with a fallback for absent ones.
 */
#include "keld/editor/core/editor_note_map.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/stages/tuner/scale_notes.h"

namespace keld {

namespace {

std::int32_t plain_int(const EditorState& state, std::string_view id, std::int32_t fallback) {
    const auto param = find_param(state, id);
    if (!param) return fallback;
    const float v = param->param->plain_value();
    // Rounds to nearest, so 1.6 reads as 2; NaN and infinity are caught first because lround has
    // no defined result for them.
    return std::isfinite(v) ? static_cast<std::int32_t>(std::lround(v)) : fallback;
}

}  // namespace

std::string note_param_id(std::size_t i) {
    return fmt::format("n_{}", i + 1);
}

bool custom_scale_on(const EditorState& state) {
    return plain_int(state, "scale", static_cast<std::int32_t>(DEFAULT_SCALE_VALUE)) ==
           static_cast<std::int32_t>(CUSTOM_SCALE);
}

NoteMap editor_note_map(const EditorState& state) {
    if (custom_scale_on(state)) {
        // Clamping comes before the narrowing cast, which would otherwise wrap 256 to 0. A missing
        // note parameter reads as snap.
        NoteMap map{};
        for (std::size_t i = 0; i < map.size(); ++i)
            map[i] =
                static_cast<std::uint8_t>(std::clamp(plain_int(state, note_param_id(i), NOTE_SNAP),
                                                     std::int32_t{NOTE_SNAP}, std::int32_t{NOTE_BYPASS}));
        return map;
    }
    const std::int32_t scale = plain_int(state, "scale", static_cast<std::int32_t>(DEFAULT_SCALE_VALUE));
    // Negative keys become 0 below, as casting -1 to unsigned would give a huge key.
    const std::int32_t key = plain_int(state, "key", 0);
    // As the tuner does: a negative scale is past the table and snaps every class.
    return scale_note_mask(static_cast<std::uint64_t>(std::max(key, 0)),
                           scale < 0 ? SCALE_COUNT : static_cast<std::uint64_t>(scale));
}

}  // namespace keld
