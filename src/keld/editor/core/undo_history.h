#pragma once
// The editor's undo history: whole-sound steps (every parameter's value, the chain order and the
// non-parameter settings one click can change), at most 50, per instance, kept while the window
// is closed and never saved. Jumping back and then editing keeps the later steps: only the
// oldest steps beyond 50 are dropped. No Dear ImGui here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "keld/params/persisted_fields.h"
#include "keld/records/ab_state.h"
#include "keld/records/chain_side.h"
#include "keld/records/mod_config.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr std::size_t UNDO_STEP_LIMIT = 50;

// What an A / B slot held before a merge replaced it: slot 0 (A) or 1 (B), its values and extras.
struct AbSlotKeep {
    std::uint64_t slot = 0;
    ParamSnapshot values;
    std::optional<AbExtra> extra;
    bool operator==(const AbSlotKeep&) const = default;
};

// The non-parameter part of a step: copies of six persisted fields, the scenes of a step whose
// action rewrote them (BUILD HOOK) and the A / B slot a merge replaced (none otherwise). Equal when every
// field is equal (floats as numbers, so a NaN is never equal; texts byte by byte).
struct UndoExtra {
    ModConfig mod_cfg;
    std::vector<SectionCopy> section_copies;
    std::vector<SectionCopyAt> section_copies_at;
    std::vector<SectionCopyOpt> section_copies_opts;
    std::vector<SectionCopyName> section_copies_names;
    std::vector<SectionOpt> section_opts;
    std::optional<SceneSet> scenes;
    std::optional<AbSlotKeep> ab_slot;
    bool operator==(const UndoExtra&) const = default;
};

struct UndoHistory {
    std::vector<std::vector<float>> steps;  // value vectors, oldest first
    std::vector<std::string> names;         // one per step; empty until named
    std::vector<UndoExtra> extras;          // one per step
    std::size_t position = 0;               // the step applied while browsing
    bool browsing = false;                  // after a jump to a step but the newest
    std::uint64_t last_push_frame = 0;      // the frame count of the last recorded step
};

// The live non-parameter part: each field copied under its own read lock, one at a time; a
// broken lock gives the field's default. [editor-thread]
[[nodiscard]] UndoExtra capture_extra_state(const EditorState& state);

// Records the live state as the newest step, before a control changes something. At most one
// step per editor frame (unless browsing or empty); nothing when the live state equals the newest
// step. Ends browsing. [editor-thread]
void push_undo_step(EditorState& state);

// Jumps to step `target` (beyond the newest counts as the newest). Before the first jump the live
// state is stored as a step so it can be returned to; reaching that step again removes it and
// ends browsing. Restores the parameters, the chain order, a scene switch and the changed fields
// (a step's kept scenes too, which also stops a pending HOOK store);
// a shown section copy the restored step lacks gives way to the main section. [editor-thread]
void undo_redo(EditorState& state, HostSetter& setter, std::size_t target);

// Drops the oldest steps beyond 50; the position follows. [editor-thread]
void trim_undo_history(EditorState& state);

// Names the newest step ("Preset: Airy Pop"); dropped when the history is empty. [editor-thread]
void set_undo_label(EditorState& state, std::string label);

}  // namespace keld
