#pragma once
// What the CUSTOM COLORS page does to the instance and the user's files: the apply step that
// makes the edited look the instance's theme at once, and the writes of SAVE THEME and of a
// saved look's "x". No Dear ImGui here.

#include <cstddef>

namespace keld {

struct EditorState;

// The apply step, for the page's record (nothing without one): in SIMPLE mode the slots are
// derived from the base colours; "theme" := the custom value, then "theme-custom" := the look
// (named "Custom" when the name is blank), each under its own write lock; the look becomes the
// process-wide custom theme; settings.json gets "theme" and "custom"; the next frame rebuilds
// the editor style. A file that cannot be written is not reported. [editor-thread]
void apply_custom_colors(EditorState& state);

// SAVE THEME: the look joins the saved list under its name (see `save_look`) and themes.json is
// rewritten; the chat log says where to find it, or that it was not saved and why. The caller
// applies. [editor-thread]
void save_theme_clicked(EditorState& state);

// A saved look's "x": removed from the list and from themes.json, without a question; the
// applied look stays. [editor-thread]
void delete_theme_clicked(EditorState& state, std::size_t index);

}  // namespace keld
