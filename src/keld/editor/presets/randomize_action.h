#pragma once
// RANDOMIZE carried out on the instance: a nudge of the current sound, or a new chain built for a
// genre from two of its factory presets. Each is one undo step, one host gesture per parameter it
// sets (locked sections stay), a changed "preset-name" and a line in the assistant's log; both
// draw from the editor state's `random_state`. No Dear ImGui here. [editor-thread]

#include <cstddef>

namespace keld {

struct EditorState;
class HostSetter;

// About thirty tone and space controls moved by up to ±0.15 each; the name gains a "*".
void randomize_nudge(EditorState& state, HostSetter& setter);

// Genre `genre` (above 16 counts as 16): each of the twelve sections from preset A or B of the
// genre, some controls jittered by up to ±0.06, named "Random <Genre>*"; the section presets'
// names are forgotten. Nothing at all when none of the genre's presets is found.
void randomize_genre_chain(EditorState& state, HostSetter& setter, std::size_t genre);

}  // namespace keld
