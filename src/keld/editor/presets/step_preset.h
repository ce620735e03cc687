#pragma once
// The header's preset arrows: load the previous or next preset of the list of every preset
// (factory presets in browsing order, then the user's). [editor-thread]

namespace keld {

struct EditorState;
class HostSetter;

// Loads the preset `step` (-1 or +1) away from the current one, wrapping at both ends; a current
// name in no list counts as the last entry. Nothing when there is no name to step to (an empty
// list or an unreadable current name). The first step keeps the sound from before it for the
// TRYING bar.
void step_preset(EditorState& state, HostSetter& setter, int step);

}  // namespace keld
