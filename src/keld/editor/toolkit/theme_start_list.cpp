#include "keld/editor/toolkit/theme_start_list.h"

#include <string>

#include <imgui.h>

#include "keld/editor/core/palette.h"

namespace keld {

namespace {

constexpr FitFont ROW_FONT{FontFamily::Proportional, 12.0f};
constexpr float ROW_ROUNDING = 4.0f;

std::string upper_case(std::string_view text) {
    std::string out{text};
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace

std::optional<std::size_t> theme_start_list(const Ui& ui, float width, std::size_t current) {
    const Theme palette = current_palette();
    const Painter painter = ui_painter(ui);
    std::optional<std::size_t> picked;
    const auto& themes = builtin_themes();
    for (std::size_t i = 0; i < themes.size(); ++i) {
        const ControlResponse r = allocate_response(width, THEME_START_ROW_HEIGHT, Sense::Click);
        if (r.hovered)
            painter.draw_list->AddRectFilled(ImVec2(r.rect.x0, r.rect.y0), ImVec2(r.rect.x1, r.rect.y1),
                                             im_color(palette[HOVER]), ROW_ROUNDING);
        painter_fit_text_owned(painter, r.rect.cx(), r.rect.cy(), {1, 1}, upper_case(themes[i].name),
                               ROW_FONT, i == current ? palette[ACCENT_3] : palette[TEXT]);
        if (r.clicked) picked = i;
    }
    return picked;
}

}  // namespace keld
