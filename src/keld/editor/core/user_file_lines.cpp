/*
 * Turns the outcome of a file write into assistant log lines. An error is checked against the
 * causes already said, a file kept aside is reported each time, and a plain success adds nothing.
 */
#include "keld/editor/core/user_file_lines.h"

#include <algorithm>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"

namespace keld {

void say_file_kept(EditorState& state, const std::filesystem::path& kept_as) {
    const std::string kept = kept_as.filename().string();
    // Cuts at the first ".bad", so "themes.json.bad.1" gives "themes.json"; a name without it
    // stays whole.
    const std::string file = kept.substr(0, kept.find(".bad"));
    state.assist_log.push_back(
        {false,
         fmt::format("{} could not be read: it is kept as {}, and a new one was written.", file, kept)});
}

void say_file_not_written(EditorState& state, const std::string& cause) {
    if (std::ranges::find(state.file_problems_said, cause) != state.file_problems_said.end()) return;
    state.file_problems_said.push_back(cause);
    state.assist_log.push_back({false, cause});
}

void say_file_write(EditorState& state, const UserFileWrite& written) {
    if (!written)
        say_file_not_written(state, written.error());
    else if (written->kept_as)
        say_file_kept(state, *written->kept_as);
}

}  // namespace keld
