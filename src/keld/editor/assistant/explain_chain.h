#pragma once
// "explain this preset": what the current sound does in plain words, one sentence per section
// that does something noticeable, after the factory preset's own description. Changes nothing.
// No Dear ImGui here. [editor-thread]

#include <string>

namespace keld {

struct EditorState;

// Never fails: everything off gives the clean-start sentence.
[[nodiscard]] std::string explain_chain_text(const EditorState& state);

}  // namespace keld
