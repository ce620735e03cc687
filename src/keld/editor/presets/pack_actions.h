#pragma once
// The Packs tab's two actions: every user preset and artist profile exported into one pack, and a
// pack file merged into this installation (presets, artist profiles, chain presets and, while the
// instance has none of its own, the CHAIN MORPH pair). Each user file an import changes is
// rewritten on the list it holds now, under its lock; a write that fails gets a log line of its
// own naming the file and the cause (the editor's lists keep the merge for the session). No Dear
// ImGui here. [editor-thread] for everything below.

#include <filesystem>

namespace keld {

struct EditorState;

// Writes the pack named by `pack_name_text` (trimmed; "My ZT KELD Pack" when blank) into the
// packs folder, replacing a file of that name; says where or that it failed, and empties the field.
void export_user_pack(EditorState& state);

// Reads `file` whole as a pack and merges it; a file that does not read changes nothing and says
// "That pack file couldn't be read.". The summary line names the pack's own name and counts.
void import_pack_file(EditorState& state, const std::filesystem::path& file);

}  // namespace keld
