#pragma once
// The chain a typed request asks for ("build me a radio chain"), as the assistant's dispatcher
// takes it: the PRO chains joined into one, applied as the ASSIST chain (one undo step, "ASSIST
// built a chain"). No Dear ImGui here. [editor-thread]

#include <optional>
#include <string_view>

#include "keld/editor/assistant/assist_request.h"

namespace keld {

// None unless the request asks to build a chain; the descriptions are the parts put together
// ("order: Tune First", "Serial Compression", ...), the copies those the chain adds.
[[nodiscard]] std::optional<ChainBuild> find_assist_chain(const EditorState& state, std::string_view request);

}  // namespace keld
