/*
 * Turns captions into draw calls: window_painter captures the current window's draw list, layer
 * and clip rectangle, the layout functions choose a font size and corner from these, and paint
 * adds the text. Measuring and painting both go through draw_font, so text is measured with the
 * same font and scale it is drawn with. A Painter holds plain pointers, so the fonts and the draw
 * list must outlive it.
 */
#include "keld/editor/core/fit_painters.h"

#include <cfloat>

#include <imgui.h>
#include <imgui_internal.h>

namespace keld {

namespace {

constexpr std::uint8_t MIDDLE_ORDER = 2;
constexpr std::uint8_t POPUP_ORDER = 3;
constexpr std::uint8_t TOOLTIP_ORDER = 4;

struct DrawFont {
    ImFont* font;
    float size;  // in ImGui units (points)
};

DrawFont draw_font(const EditorFonts& fonts, const FitFont& font) noexcept {
    ImFont* f = editor_font(fonts, font.size, font.family == FontFamily::Monospace).font;
    // Before the editor's set is built (a headless test): ImGui's current font.
    if (f == nullptr) f = ImGui::GetFont();
    // Requested sizes are unscaled points and get the scale here: 12 at a scale of 1.5 is drawn at
    // 18.
    return {f, font.size * fonts.font_scale};
}

// Flags are read from the root window, so a child shares its root's layer. The order of the tests
// matters: a popup that also has the no-front flag still gets the popup order.
FitLayer layer_of(const ImGuiWindow& window) noexcept {
    const ImGuiWindow& root = window.RootWindow != nullptr ? *window.RootWindow : window;
    std::uint8_t order = MIDDLE_ORDER;
    if ((root.Flags & ImGuiWindowFlags_Tooltip) != 0)
        order = TOOLTIP_ORDER;
    else if ((root.Flags & ImGuiWindowFlags_Popup) != 0)
        order = POPUP_ORDER;
    else if ((root.Flags & ImGuiWindowFlags_NoBringToFrontOnFocus) != 0)
        order = 0;
    return {order, root.ID};
}

void paint(const Painter& painter, const FitTextPlan& plan, std::string_view text, Rgba color) {
    if (text.empty() || painter.draw_list == nullptr) return;
    const DrawFont f = draw_font(painter.measure.fonts(), plan.font);
    // Passing the end pointer lets a view without a terminating zero be drawn.
    painter.draw_list->AddText(f.font, f.size, ImVec2(plan.x, plan.y), im_color(color), text.data(),
                               text.data() + text.size());
}

}  // namespace

TextSize EditorTextMeasure::measure(std::string_view text, const FitFont& font) const {
    const DrawFont f = draw_font(*fonts_, font);
    if (f.font == nullptr) return {};
    if (text.empty()) text = "";  // ImGui reads a null range as a C string
    const ImVec2 size = f.font->CalcTextSizeA(f.size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
    return {size.x, size.y};
}

Painter window_painter(const EditorFonts& fonts) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImDrawList* list = window->DrawList;
    // The rectangle is copied at this moment; after a clip rectangle is pushed or popped, a new
    // painter is needed to fit to it.
    const ImVec2 lo = list->GetClipRectMin();
    const ImVec2 hi = list->GetClipRectMax();
    return {list, FitPainter{layer_of(*window), FitRect{lo.x, lo.y, hi.x, hi.y}}, EditorTextMeasure(fonts)};
}

FitRect painter_fit_text(const Painter& painter, float x, float y, FitAnchor anchor, std::string_view text,
                         const FitFont& font, Rgba color) {
    const FitFont fitted = fit_text_layout(text, font, x, y, anchor, painter.fit, painter.measure);
    // Measured at the fitted font, which may differ from the requested one, so the corner keeps
    // the text on its anchor.
    const TextSize size = painter.measure.measure(text, fitted);
    const auto [cx, cy] = anchored_corner(x, y, anchor, size.w, size.h);
    const FitTextPlan plan{fitted, cx, cy, size.w, size.h};
    paint(painter, plan, text, color);
    return {cx, cy, cx + size.w, cy + size.h};
}

// AddText turns the text into vertices at once, so `text` need live only until this call returns.
FitRect painter_fit_text_owned(const Painter& painter, float x, float y, FitAnchor anchor, std::string text,
                               const FitFont& font, Rgba color) {
    return painter_fit_text(painter, x, y, anchor, std::string_view(text), font, color);
}

void draw_fit_text(const Painter& painter, float x, float y, FitAnchor anchor, std::string_view text,
                   const FitFont& font, Rgba color, float max_width) {
    paint(painter, plan_fit_text(text, font, x, y, anchor, painter.fit, painter.measure, max_width), text,
          color);
}

void draw_fit_text_owned(const Painter& painter, float x, float y, FitAnchor anchor, std::string text,
                         const FitFont& font, Rgba color, float max_width) {
    draw_fit_text(painter, x, y, anchor, std::string_view(text), font, color, max_width);
}

}  // namespace keld
