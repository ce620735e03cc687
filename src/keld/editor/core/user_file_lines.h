#pragma once
// What the editor says in the assistant log about writes of the user's files: where an unreadable
// file was kept aside, and why a write did not happen (once per cause, so a setting changed again
// and again does not fill the log). No Dear ImGui here.

#include <expected>
#include <filesystem>
#include <string>

#include "keld/presets/user_list_file.h"
#include "keld/presets/user_settings.h"

namespace keld {

struct EditorState;

// "<file> could not be read: it is kept as <name>, and a new one was written." [editor-thread]
void say_file_kept(EditorState& state, const std::filesystem::path& kept_as);
// `cause` as it stands, unless this editor said it before. [editor-thread]
void say_file_not_written(EditorState& state, const std::string& cause);

// Either line for one write. [editor-thread]
void say_file_write(EditorState& state, const UserFileWrite& written);
template <class T>
void say_file_write(EditorState& state, const std::expected<UserListWrite<T>, std::string>& written) {
    if (!written)
        say_file_not_written(state, written.error());
    else if (written->kept_as)
        say_file_kept(state, *written->kept_as);
}

}  // namespace keld
