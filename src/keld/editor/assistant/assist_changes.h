#pragma once
// Applying one clause's changes: into a stored scene (no undo step, no live value moves) or on
// the live sound (one undo step per request, renamed by each clause), with a line per value
// whose text changed. No Dear ImGui here. [editor-thread] for everything below.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/assistant/param_change.h"

namespace keld {

struct EditorState;
class HostSetter;

struct ClauseRoute {
    bool scene_routed = false;
    std::uint8_t target_scene = 0;
    std::size_t current_scene = 0;
};

struct AppliedClause {
    std::string reply;
    std::vector<std::string> change_lines;  // "name: before -> after"
};

// The label the fixes from listening carry: applying them again starts from the values before.
inline constexpr std::string_view LISTEN_FIX_LABEL = "applied the fixes from listening";

// Applies `changes` (ids find_param does not find are skipped) and replies with the label.
// `undo_taken` says whether this request already has its undo step; it is set once one is.
[[nodiscard]] AppliedClause apply_clause_changes(EditorState& state, HostSetter& setter,
                                                 const ClauseRoute& route,
                                                 std::vector<OwnedParamChange> changes,
                                                 const std::string& label, bool& undo_taken);

// The values from before the last automatic setup, taken (the field is emptied): put back on
// every parameter, with no further undo step this frame. None when nothing was stored, an undo
// step is selected, or the history's length moved since.
[[nodiscard]] std::optional<std::vector<float>> take_last_setup_base(EditorState& state, HostSetter& setter);

}  // namespace keld
