#pragma once
// What the menu of one user preset does to the user's files: rename, export and delete. Each change is
// made on the lists the files hold now (other editors' changes stay) and the editor's lists take
// what the files hold afterwards; a line in the assistant's log says what happened, a success
// only after every file it needed was written, a failure with the file and the cause. No Dear
// ImGui here. [editor-thread] for everything below.

#include <cstdint>
#include <string_view>

namespace keld {

struct EditorState;

enum class RenameOutcome : std::uint8_t {
    unchanged,  // the new name is empty or the old one: nothing to do
    refused,    // the name is taken by a user or factory preset: nothing changed, ask again
    renamed,    // both files written
    failed,     // a file was not written (the log says which and why)
};

// Renames every user preset called exactly `old_name` to `typed` without surrounding white space,
// keeps the list sorted, renames the favourite and, when the current sound is `old_name` (with or
// without its "*" marks), "preset-name" to the new name without the marks. A name that a user
// preset has exactly, or a factory preset answers to ignoring ASCII case, is refused with a log
// line. When the presets file is not written nothing changes; when the favourites file is not,
// the presets keep their new name.
RenameOutcome rename_user_preset(EditorState& state, std::string_view old_name, std::string_view typed);

// Export as a file: the first user preset called exactly `name` alone in a pack of that name
// (no artists, no chains); "Exported "<name>" to <path>" or "Couldn't write the file (<cause>).".
// Nothing when no user preset has the name.
void export_user_preset(EditorState& state, std::string_view name);

// Removes every user preset called exactly `name` and the name from the favourites. True when both
// files were written.
bool delete_user_preset(EditorState& state, std::string_view name);

}  // namespace keld
