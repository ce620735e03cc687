#include "keld/editor/panels/imager_panel.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/panels/listening_aids.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/sync_knob.h"

namespace keld {

namespace {

constexpr FitFont HEADING_FONT{FontFamily::Proportional, 11.0f};
constexpr FitFont CAPTION_FONT{FontFamily::Proportional, 9.5f};
constexpr float BODY_HEIGHT = 284.0f;
constexpr float WIDTH_BAR_W = 64.0f, WIDTH_BAR_H = 6.0f;
constexpr float CAPTION_HEIGHT = CAPTION_FONT.size + 2.0f;
constexpr float CELL_SPACING = 2.0f;  // between the parts of a cell, top to bottom

std::string freq_text(float hz) {
    return hz >= 1000.0f ? fmt::format("{:.1f}k", hz / 1000.0f) : fmt::format("{:.0f}", hz);
}

// A cell's items start where a knob of scale 1 centred in the cell would: half that knob's width
// further is the cell's middle.
float cell_middle_offset() {
    return knob_size(1.0f).x * 0.5f;
}

// A caption under a control, centred in the cell, as part of its layout.
void cell_caption(const Ui& ui, const std::string& text) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    painter_fit_text(ui_painter(ui), at.x + cell_middle_offset(), at.y, {1, 0}, text, CAPTION_FONT,
                     current_palette()[TEXT_DIM]);
    ImGui::Dummy(ImVec2(2.0f * cell_middle_offset(), CAPTION_HEIGHT));
}

struct ImagerKnob {
    const char* id;
    const char* caption;
    ThemeSlot accent;
    float scale;
    const char* under = nullptr;  // caption under the knob
    int width_band = -1;          // band of the width bar and range caption
    // A rate that can follow the tempo: its sync switch and note division.
    const char* sync = nullptr;
    const char* division = nullptr;
};

constexpr std::array<ImagerKnob, 6> ROW_1{
    ImagerKnob{"spread", "Spread", ACCENT_2, 1.0f, "adds stereo (more dots)"},
    ImagerKnob{"wlow", "Low Width", ACCENT_1, 1.0f, nullptr, 0},
    ImagerKnob{"wmid", "Mid Width", ACCENT_1, 1.0f, nullptr, 1},
    ImagerKnob{"whigh", "High Width", ACCENT_1, 1.0f, nullptr, 2},
    ImagerKnob{"xlow", "Low | Mid Split", ACCENT_3, 1.0f},
    ImagerKnob{"xhigh", "Mid | High Split", ACCENT_3, 1.0f}};
constexpr std::array<ImagerKnob, 6> ROW_2{
    ImagerKnob{"mslc", "Side Low Cut", ACCENT_3, 0.86f, "lows stay center"},
    ImagerKnob{"msair", "Side Air", ACCENT_2, 0.86f},
    ImagerKnob{"mspres", "Mid Presence", ACCENT_1, 0.86f},
    ImagerKnob{"haas", "Haas", ACCENT_2, 0.86f},
    ImagerKnob{"apd", "Auto-Pan", ACCENT_3, 0.86f},
    ImagerKnob{.id = "apr",
               .caption = "Pan Rate",
               .accent = ACCENT_3,
               .scale = 0.86f,
               .sync = "apsync",
               .division = "apdiv"}};

float plain_of(const EditorState& state, std::string_view id) {
    const auto ref = find_param(state, id);
    return ref ? ref->param->plain_value() : 0.0f;
}

void knob_row(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& row,
              const std::array<ImagerKnob, 6>& cells, const std::array<std::string, 3>& ranges) {
    const Theme theme = current_palette();
    for (int i = 0; i < 6; ++i) {
        const ImagerKnob& c = cells[static_cast<std::size_t>(i)];
        imager_cell(ui, row, i, [&] {
            const auto ref = find_param(state, c.id);
            if (c.sync) {
                const auto sync = find_param(state, c.sync);
                const auto division = find_param(state, c.division);
                if (ref && sync && division)
                    sync_knob(ui, setter, state, *sync, *ref, *division, c.caption, theme[c.accent], c.scale);
            } else if (ref) {
                knob(ui, setter, state, *ref, c.caption, theme[c.accent], c.scale);
            }
            if (c.width_band >= 0) {
                ImGui::SetCursorPosX(ImGui::GetCursorPosX() + cell_middle_offset() - WIDTH_BAR_W * 0.5f);
                band_width_meter(ui, state, c.width_band);
                cell_caption(ui, ranges[static_cast<std::size_t>(c.width_band)]);
            }
            if (c.under) cell_caption(ui, c.under);
        });
    }
}

}  // namespace

std::array<std::string, 3> imager_band_captions(float low_split, float high_split) {
    const std::string lo = freq_text(low_split), hi = freq_text(high_split);
    return {fmt::format("below {} Hz", lo), fmt::format("{} - {} Hz", lo, hi),
            fmt::format("above {} Hz", hi)};
}

void imager_cell(const Ui&, const ControlRect& row, int column, const std::function<void()>& draw) {
    const float w = row.width() / 6.0f;
    const float x0 = row.x0 + static_cast<float>(column) * w;
    const ImVec2 restore = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(x0, row.y0));
    // Keyed by the row too: two rows' cells of one column are two areas, not one drawn twice.
    const ImGuiID id = combine_id(combine_id(area_id(), saturating_i32(row.y0)), column);
    if (ImGui::BeginChild(id, ImVec2(w, row.height()), false,
                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground)) {
        // Centred: each item starts where an item of the cell's widest kind (a knob) would.
        const float knob_w = knob_size(1.0f).x;
        ImGui::SetCursorPosX(std::max((w - knob_w) * 0.5f, 0.0f));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, CELL_SPACING));
        ImGui::BeginGroup();
        draw();
        ImGui::EndGroup();
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();
    ImGui::SetCursorScreenPos(restore);
}

void band_width_meter(const Ui&, EditorState& state, int band) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(WIDTH_BAR_W, WIDTH_BAR_H));
    const float reading = state.shared->imager_bands[static_cast<std::size_t>(std::clamp(band, 0, 2))].load(
        std::memory_order_relaxed);
    const float fill = std::isfinite(reading) ? std::clamp(reading, 0.0f, 1.0f) : 0.0f;
    const Theme theme = current_palette();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(at, ImVec2(at.x + WIDTH_BAR_W, at.y + WIDTH_BAR_H), im_color(theme[METER_TRACK]),
                        2.0f);
    if (fill > 0.0f)
        draw->AddRectFilled(at, ImVec2(at.x + WIDTH_BAR_W * fill, at.y + WIDTH_BAR_H),
                            im_color(theme[ACCENT_1]), 2.0f);
}

void imager_width_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area) {
    const float l = area.x0, t = area.y0, r = area.x1;
    const Painter painter = ui_painter(ui);
    const Theme theme = current_palette();
    painter_fit_text(painter, l + 4, t + 8, {0, 1}, "WIDTH BY FREQUENCY", HEADING_FONT, theme[ACCENT_1]);
    band_solo_buttons(ui, state, state.shared->img_solo, {r - 392, t - 2, r - 122, t + 16}, "imager");
    hold_to_bypass_button(ui, state, IMAGER_HOLD_BIT, {r - 112, t - 2, r - 4, t + 16}, "imager");

    const auto ranges = imager_band_captions(plain_of(state, "xlow"), plain_of(state, "xhigh"));
    // Tall enough for a width knob with its live bar and range caption under it, which 104
    // points (the knob alone) would cut off.
    const float row_1_bottom =
        std::max(t + 120, t + 16 + knob_size(1.0f).y + WIDTH_BAR_H + CAPTION_HEIGHT + 2 * CELL_SPACING);
    knob_row(ui, setter, state, {l, t + 16, r, row_1_bottom}, ROW_1, ranges);
    painter_fit_text(painter, l + 4, t + 142, {0, 1}, "M/S TONE \u00b7 MOVEMENT", HEADING_FONT,
                     theme[ACCENT_1]);
    // Tall enough for Pan Rate's knob and the Hz / SYNC pill under it, which 102 points would cut.
    const float row_2_bottom =
        std::max(t + 252, t + 150 + knob_size(0.86f).y + SYNC_PILL_AREA_H + CELL_SPACING);
    knob_row(ui, setter, state, {l, t + 150, r, row_2_bottom}, ROW_2, ranges);
    painter_fit_text(
        painter, (l + r) * 0.5f, t + 274, {1, 1},
        "Above 100% a width knob also spreads a mono vocal (mono-safe). The bar under it shows how wide "
        "that band is now. Keep Low Width near 0-60% so the low end stays solid.",
        HEADING_FONT, theme[TEXT_DIM]);
    ImGui::SetCursorScreenPos(ImVec2(l, t));
    ImGui::Dummy(ImVec2(std::max(r - l, 0.0f), BODY_HEIGHT));
}

}  // namespace keld
