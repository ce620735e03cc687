#pragma once
// A paragraph drawn line by line, wrapped at spaces (text_wrap.h) in one of the editor's fonts
// (Dear ImGui's own font before the set exists). [editor-thread], inside an ImGui window.

#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

// The height of `text` wrapped at `width` points in `font`: its lines times the line height.
[[nodiscard]] float wrapped_text_height(const Ui& ui, std::string_view text, const FitFont& font,
                                        float width);

// Draws `text` wrapped at `width` points with its first line's top at (x, y); lines that would end
// below `bottom` are left out.
void draw_wrapped_text(const Ui& ui, float x, float y, std::string_view text, const FitFont& font, Rgba color,
                       float width, float bottom);

}  // namespace keld
