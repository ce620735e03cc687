#pragma once
// Chain presets and the live instance: the live layout captured as a chain preset, and a chain
// preset loaded into the instance (order, copy lists, copy settings) as one undo step. No Dear
// ImGui here. [editor-thread] for everything below.

#include <string>
#include <vector>

#include "framework/persisted.h"
#include "keld/editor/core/param_ref.h"
#include "keld/presets/chain_preset.h"

namespace keld {

struct EditorState;

// The list a persisted field holds, read under its lock; empty when the lock is broken.
template <class T>
[[nodiscard]] std::vector<T> read_persisted_list(const fw::Persisted<std::vector<T>>& field) {
    const auto reader = field.read();
    return reader ? *reader : std::vector<T>{};
}

// The live order, the four copy lists (each read under its lock; a broken lock reads empty) and,
// per copy, the plain value of every parameter of the copy's section ("x2_" .. "x5_"; slots
// above 3 use "x5_"). desc empty, order_only false.
[[nodiscard]] ChainPreset capture_current_chain(const EditorState& state, std::string name);

// Loads `chain`: the level-match mark of a sound change, one undo step ("Chain: <name>" without
// "PRO: ", or "ASSIST built a chain"), the order (normalised; the order lock does not stop it);
// unless order_only: the four copy lists replaced, and when vals is not empty each copy of slot
// 0..3 reset to its defaults and switched on, then its values set (unknown ids, slots above 3 and
// non-finite values skipped); a copy view the chain lacks is left. Logs "Chain "<name>" loaded."
// except for the assistant's chain.
void apply_chain_preset(EditorState& state, HostSetter& setter, const ChainPreset& chain);

}  // namespace keld
