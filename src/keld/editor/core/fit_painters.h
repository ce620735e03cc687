#pragma once
// The painters widgets and panels draw their captions with: each fits its text (text_fit.h) and
// paints it with Dear ImGui. `painter_fit_text` returns the painted rectangle;
// `draw_fit_text` can also shrink a text to a maximum width. Each comes in three forms: a text
// that is only read, a text the call takes over, and any value with a text form ({fmt}).
//
// Layers are Dear ImGui windows: the main panel (a root window that never comes to the front)
// and its child windows are the background layer (order 0); other root windows order 2, popups
// 3, tooltips 4; the layer id is the root window's id.

#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "keld/editor/core/editor_fonts.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/text_fit.h"

struct ImDrawList;
using ImU32 = unsigned int;

namespace keld {

// A palette colour as Dear ImGui's packed colour (straight alpha, as its painter blends).
// [thread-safe]
[[nodiscard]] constexpr ImU32 im_color(Rgba c) noexcept {
    return static_cast<ImU32>(c.r) | static_cast<ImU32>(c.g) << 8 | static_cast<ImU32>(c.b) << 16 |
           static_cast<ImU32>(c.a) << 24;
}
// The colour at `alpha` instead of its own. [thread-safe]
[[nodiscard]] constexpr ImU32 im_color(Rgba c, std::uint8_t alpha) noexcept {
    return im_color(with_alpha(c, alpha));
}

// One-line text sizes in the editor's fonts: `size` points drawn at size x the font scale.
class EditorTextMeasure final : public TextMeasure {
  public:
    explicit EditorTextMeasure(const EditorFonts& fonts) noexcept : fonts_(&fonts) {}
    [[nodiscard]] TextSize measure(std::string_view text, const FitFont& font) const override;
    [[nodiscard]] const EditorFonts& fonts() const noexcept { return *fonts_; }

  private:
    const EditorFonts* fonts_;
};

// Where captions go: a draw list, its layer and clip rectangle, and the fonts.
struct Painter {
    ImDrawList* draw_list = nullptr;
    FitPainter fit;
    EditorTextMeasure measure;
};

// The painter of the window being drawn: its draw list, its layer and the draw list's current
// clip rectangle. [editor-thread, between Begin and End of a window]
[[nodiscard]] Painter window_painter(const EditorFonts& fonts);

// Fits and paints the text anchored at (x, y) (nothing painted for an empty text) and returns
// the rectangle of the painted text (corner, full width and height). [editor-thread]
FitRect painter_fit_text(const Painter& painter, float x, float y, FitAnchor anchor, std::string_view text,
                         const FitFont& font, Rgba color);
FitRect painter_fit_text_owned(const Painter& painter, float x, float y, FitAnchor anchor, std::string text,
                               const FitFont& font, Rgba color);
template <class T>
FitRect painter_fit_text_display(const Painter& painter, float x, float y, FitAnchor anchor, const T& value,
                                 const FitFont& font, Rgba color) {
    return painter_fit_text_owned(painter, x, y, anchor, fmt::format("{}", value), font, color);
}

// Fits and paints the text; wider than `max_width` (when above 4) it is drawn smaller, down to
// 6.5 points. [editor-thread]
void draw_fit_text(const Painter& painter, float x, float y, FitAnchor anchor, std::string_view text,
                   const FitFont& font, Rgba color, float max_width);
void draw_fit_text_owned(const Painter& painter, float x, float y, FitAnchor anchor, std::string text,
                         const FitFont& font, Rgba color, float max_width);
template <class T>
void draw_fit_text_display(const Painter& painter, float x, float y, FitAnchor anchor, const T& value,
                           const FitFont& font, Rgba color, float max_width) {
    draw_fit_text_owned(painter, x, y, anchor, fmt::format("{}", value), font, color, max_width);
}

}  // namespace keld
