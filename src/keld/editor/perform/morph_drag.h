#pragma once
// Taking hold of the MORPH pad's dot: edits kept in the nearest scene, MORPH switched on, and the
// dot following the pointer under gestures on "mphx" and "mphy" held from press to release. Also
// the end of every gesture the PERFORM page holds open, for when it stops being drawn. No Dear
// ImGui here. [editor-thread]

namespace keld {

struct EditorState;
class HostSetter;

// The press: one undo step, edits saved into the nearest scene, gestures begun; MORPH off: the
// sound stored into the active scene and MORPH switched on.
void morph_drag_begin(EditorState& state, HostSetter& setter);
// The dot at (x, y), positions clamped to 0..1 (NaN as 0), inside the open gestures.
void morph_drag_move(EditorState& state, HostSetter& setter, float x, float y);
// The release: both gestures ended (nothing when none is open).
void morph_drag_end(EditorState& state, HostSetter& setter);

// The page is not drawn this frame (closed, another page, the window gone): a dot drag and the
// held pads end, the pads off.
void end_perform_gestures(EditorState& state, HostSetter& setter);

}  // namespace keld
