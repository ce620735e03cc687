#pragma once
// Changing many values at once from the editor: a list of normalised values as host gestures,
// the harmony voices of a preset or style placed on the voices' stage, and whether a section copy
// is frozen. No drawing here. [editor-thread] for everything below.

#include <cstddef>
#include <cstdint>
#include <span>

#include "keld/records/mod_config.h"
#include "keld/records/param_snapshot.h"

namespace keld {

struct EditorState;
class HostSetter;

// Each (id, normalised value) in order as one complete gesture, clamped to 0..1; plug-in-wide
// ids, ids of locked sections or voices, "scn_on", "scene" and unknown ids are left alone.
void queue_param_values(EditorState& state, HostSetter& setter, std::span<const ParamValue> values);

// An independent copy of a modulation configuration (the record owns all its lists).
[[nodiscard]] inline ModConfig clone_mod_config(const ModConfig& config) {
    return config;
}

// Whether harmony voice `a` (0-based) sorts before voice `b` by pan: the pan is the last
// "hpan_<n>" of `values` (plain), else the parameter's current (`use_current`) or default plain
// value, else 0; compared in the floats' total order.
[[nodiscard]] bool harmony_pan_less(std::span<const ParamValue> values, const EditorState& state,
                                    bool use_current, std::size_t a, std::size_t b);

// Places the switched-on, unlocked harmony voices of `values` (plain values) on the stage of its
// "hroom": ranked by pan, each voice's front/back and height (and pan, on the shapes that place
// by position) set as one gesture each and "behind" cleared. A voice whose stage position the
// list itself gives is left as the list sets it but keeps its rank. An id the list lacks counts
// with its current (`use_current`) or default value.
void apply_harmony_values(HostSetter& setter, EditorState& state, std::span<const ParamValue> values,
                          bool use_current);

// True when copy `slot` of copy section `section` is in "copy-frozen"; false on a broken lock.
[[nodiscard]] bool is_copy_frozen(const EditorState& state, std::uint8_t section, std::uint8_t slot);

}  // namespace keld
