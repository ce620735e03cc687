#pragma once
// A name too long for its place, shortened at a word and ended with "…". [editor-thread]

#include <string>
#include <string_view>

struct ImFont;

namespace tarn {

// `text` when it is at most `width` wide at `size` points; else its longest start that ends at
// a word (before a space) and is still at most `width` wide with "…" after it, or, when not
// even the first word fits, as many whole characters as do. `font` null measures with ImGui's
// current font.
[[nodiscard]] std::string elide_at_word(ImFont* font, float size, std::string_view text, float width);

}  // namespace tarn
