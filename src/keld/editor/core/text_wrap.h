#pragma once
// Wrapped text broken only where a reader expects it: at spaces and line breaks, never before a
// comma or inside a word (Dear ImGui's own wrap also breaks at punctuation, which at some sizes
// starts a line with ","). [editor-thread]

#include <string_view>
#include <vector>

struct ImFont;

namespace keld {

// The lines of `text` at `size` points no wider than `width`: broken at the last space that
// fits, the spaces at the break dropped; a word wider than `width` on its own is broken after
// the last character that fits (at least one). Each line views `text`.
[[nodiscard]] std::vector<std::string_view> wrap_at_spaces(const ImFont& font, float size,
                                                           std::string_view text, float width);

}  // namespace keld
