#pragma once
// Artist profiles and the instance: the whole sound (the key and plug-in-wide controls included)
// with the four scenes saved under an artist's name, loaded back in one undo step, or deleted.
// artists.json is changed on the list it holds now, under its lock; a write that fails is said in
// the assistant's log with the file and the cause, and the editor's list keeps the change for the
// session. No Dear ImGui here. [editor-thread] for everything below.

#include <cstddef>
#include <string_view>

namespace keld {

struct EditorState;
class HostSetter;

// Saves the current sound as the profile named `typed` without surrounding white space (nothing
// for a blank name), replacing a profile of exactly that name; says so in the log.
void save_artist_profile(EditorState& state, std::string_view typed);

// Loads profile `index` of `state.artists`: one undo step, every stored value but "byp", "in"
// and locked sections as one gesture each, the four scenes replaced (locks notwithstanding),
// "preset-name" "Artist: <name>", the section presets' names forgotten, and a log line.
void load_artist_profile(EditorState& state, HostSetter& setter, std::size_t index);

// Removes profile `index` of `state.artists` at once, without a question.
void delete_artist_profile(EditorState& state, std::size_t index);

}  // namespace keld
