#include "keld/editor/toolkit/wrapped_text.h"

#include <imgui.h>

#include "keld/editor/core/text_wrap.h"
#include "keld/editor/core/vec2.h"

namespace keld {

namespace {

struct LineFont {
    ImFont* font = nullptr;
    float pixels = 0.0f;
};

LineFont line_font(const Ui& ui, const FitFont& f) {
    ImFont* font = editor_font(ui.fonts, f.size, f.family == FontFamily::Monospace).font;
    return {font != nullptr ? font : ImGui::GetFont(), f.size * ui.fonts.font_scale};
}

}  // namespace

float wrapped_text_height(const Ui& ui, std::string_view text, const FitFont& font, float width) {
    if (text.empty()) return 0.0f;
    const LineFont f = line_font(ui, font);
    return static_cast<float>(wrap_at_spaces(*f.font, f.pixels, text, width).size()) * f.pixels;
}

void draw_wrapped_text(const Ui& ui, float x, float y, std::string_view text, const FitFont& font, Rgba color,
                       float width, float bottom) {
    if (text.empty()) return;
    const LineFont f = line_font(ui, font);
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    for (const std::string_view line : wrap_at_spaces(*f.font, f.pixels, text, width)) {
        if (y + f.pixels > bottom) break;
        if (!line.empty())
            dl.AddText(f.font, f.pixels, v2(x, y), im_color(color), line.data(), line.data() + line.size());
        y += f.pixels;
    }
}

}  // namespace keld
