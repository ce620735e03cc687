#include "keld/editor/frame/cpu_meter.h"

#include <array>

#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/frame/cpu_meter_bars.h"

namespace keld {
namespace {

constexpr float BAR_GAP = 6.0f;
constexpr float BAR_ROUNDING = 4.0f;

}  // namespace

void cpu_meter(const Ui& ui, EditorState& state, const ControlRect& rect) {
    // Cell 1 of the shared CPU cells is the whole chain, cells 2..12 the groups (cell 0 is the
    // pitch strip's).
    std::array<float, CPU_GROUP_COUNT> shares{};
    float total = 0.0f;
    if (state.shared) {
        state.shared->cpu_probe.store(1, std::memory_order_relaxed);
        total = state.shared->section_cpu[1].load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < CPU_GROUP_COUNT; ++i)
            shares[i] = state.shared->section_cpu[i + 2].load(std::memory_order_relaxed);
    }

    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const FitFont heading{FontFamily::Proportional, 11.0f};
    painter_fit_text(painter, rect.x0, rect.y0 + 8, {0, 1}, "CPU (share of real time, one core)", heading,
                     theme[ACCENT_1]);
    painter_fit_text_owned(painter, rect.x1, rect.y0 + 8, {2, 1}, fmt::format("total {:.1f}%", total),
                           heading, theme[ACCENT_2]);

    const float scale = cpu_meter_scale(shares);
    const float w = (rect.width() - BAR_GAP * (CPU_GROUP_COUNT - 1)) / CPU_GROUP_COUNT;
    const float top = rect.y0 + 22, bottom = rect.y1 - 18;
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i < CPU_GROUP_COUNT; ++i) {
        const float x = rect.x0 + static_cast<float>(i) * (w + BAR_GAP);
        const float cx = x + w * 0.5f;
        dl.AddRectFilled(v2(x, top), v2(x + w, bottom), im_color(theme[SCREENS]), BAR_ROUNDING);
        const float fill = cpu_bar_fill(shares[i], scale);
        if (fill > 0.0f)
            dl.AddRectFilled(v2(x, bottom - (bottom - top) * fill), v2(x + w, bottom),
                             im_color(theme[ACCENT_3]), BAR_ROUNDING);
        painter_fit_text_owned(painter, cx, rect.y0 + 30, {1, 1}, fmt::format("{:.1f}", shares[i]),
                               {FontFamily::Proportional, 9.0f}, theme[TEXT]);
        painter_fit_text(painter, cx, rect.y1 - 9, {1, 1}, CPU_GROUP_CAPTIONS[i],
                         {FontFamily::Proportional, 8.5f}, theme[TEXT_DIM]);
    }
}

}  // namespace keld
