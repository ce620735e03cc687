#pragma once
// The editor's side of the user presets: the list read when the editor state is built, saving
// the current sound under a name, and the name the header's preset arrows step to. No Dear ImGui
// here. [editor-thread] for everything below.

#include <optional>
#include <string>
#include <string_view>

namespace keld {

struct EditorState;

// Fills `user_presets` from the file. A file that exists but does not read leaves the list empty
// and posts one assistant line saying so and where the file will be kept.
void load_user_presets(EditorState& state);

// Saves the current sound as a user preset: every parameter that belongs to a preset's sound (no
// section copies, no plug-in-wide controls) by its unmodulated plain value, the modulation only
// when it has a routing; replaces a preset of exactly that name, keeps the list sorted, writes the
// file and makes it the current preset ("preset-name"). A failed write is posted as an assistant
// line naming the file and the cause; the list keeps the preset for this session.
void save_user_preset(EditorState& state, std::string_view name);

// The name `step` (-1 or +1) away from the current preset in the list of every preset: factory
// presets in browsing order, then the user presets. A current name in neither counts as the last
// entry. None for an empty list or a broken "preset-name" lock.
[[nodiscard]] std::optional<std::string> step_preset_name(const EditorState& state, int step);

}  // namespace keld
