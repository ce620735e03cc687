#pragma once
// "what does the de-esser do": the parameter whose display name best matches the asked name,
// among those with a help text, and the reply that explains it. No Dear ImGui here.
// [editor-thread]

#include <string>
#include <string_view>

namespace keld {

struct EditorState;

// "Name: help text" of the best match, or the not-found reply naming `name`.
[[nodiscard]] std::string control_search_reply(const EditorState& state, std::string_view name);

}  // namespace keld
