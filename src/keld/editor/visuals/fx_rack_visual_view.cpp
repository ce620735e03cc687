/*
 * Draws two tab pages, each a pair of panels side by side. Both entry functions split the given
 * rectangle at one x, draw their own card on one side and hand the other side to
 * before_after_scope. The FX card takes its rows from whats_moving_rows and gives a row a
 * travelling wave, a flat bar or only its texts. The rack card loads each slot's level from the
 * shared take, folds the levels into the hold kept in the editor state and draws the bars from
 * that hold, so the update has to come before the bars.
 */
#include "keld/editor/visuals/fx_rack_visual_view.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/visuals/before_after_scope.h"
#include "keld/editor/visuals/fx_rack_model.h"
#include "keld/editor/visuals/plot_painters.h"
#include "keld/editor/visuals/visual_params.h"
#include "keld/params/enum_text.h"

namespace keld {

namespace {

constexpr Rgba PINK{255, 100, 170, 255};
constexpr Rgba VIOLET{150, 90, 255, 255};
constexpr std::uint8_t IDLE_ALPHA = 90;

void whats_moving(const Painter& painter, const Theme& theme, const EditorState& state,
                  const ControlRect& rect, float m) {
    const ControlRect card{m + 8, rect.y0, rect.x1, rect.y1};
    draw_plot_card(painter, card, "WHAT'S MOVING", {});
    // With the effects off the card keeps its frame and title, and one centred message takes the
    // place of the rows.
    if (!visual_on(state, "f_on")) {
        painter_fit_text(painter, card.cx(), card.cy(), {1, 1}, "FX is off",
                         {FontFamily::Proportional, 11.0f}, theme[TEXT_DIM]);
        return;
    }
    const double t = ImGui::GetTime();
    const auto rows = whats_moving_rows(state, visual_tempo(state));
    const std::array<Rgba, FX_ROW_COUNT> colors{theme[HIGHLIGHT], theme[ACCENT_3], theme[ACCENT_1],
                                                theme[ACCENT_2], PINK};
    // The rows share what is left after 22 points above the first and 2 below the last: a card 124
    // points tall with five rows gives each 20.
    const float q = (rect.height() - 24.0f) / static_cast<float>(FX_ROW_COUNT);
    const float a0 = m + 84, a1 = rect.x1 - 52;
    for (std::size_t k = 0; k < FX_ROW_COUNT; ++k) {
        const FxRow& row = rows[k];
        const float r = rect.y0 + 22 + static_cast<float>(k) * q, c = r + q / 2;
        const bool moving = row.moving();
        const Rgba color = moving ? colors[k] : with_alpha(theme[TEXT_DIM], IDLE_ALPHA);
        painter_fit_text(painter, m + 18, c, {0, 1}, row.name, {FontFamily::Proportional, 9.5f}, color);
        // A moving row without a rate falls through to the bar below, whose length is the amount's
        // share of the track from a0 to a1. An idle row gets neither and shows only its dimmed
        // name and "off".
        if (moving && row.rate > 0.0f) {
            const float band_mid = (r + 2 + r + q - 2) / 2, band_h = q - 4;
            std::array<ImVec2, FX_WAVE_POINTS> pts{};
            // Dividing by 60 puts point 60 exactly on a1, so this number and FX_WAVE_POINTS have
            // to change together.
            for (std::size_t i = 0; i < FX_WAVE_POINTS; ++i)
                pts[i] = v2(a0 + (a1 - a0) * static_cast<float>(i) / 60.0f,
                            band_mid + fx_wave_offset(row, i, t, band_h));
            draw_gapped_line(painter, pts, 1.5f, color);
        } else if (moving) {
            painter.draw_list->AddRectFilled(v2(a0, c - 3), v2(a0 + row.amount * (a1 - a0), c + 3),
                                             im_color(color), 3.0f);
        }
        painter_fit_text_owned(painter, rect.x1 - 8, c, {2, 1},
                               moving ? fmt::format("{:.0f}%", row.amount * 100.0f) : std::string{"off"},
                               {FontFamily::Monospace, 9.0f}, color);
    }
}

}  // namespace

void fx_visual_view(const Ui& ui, HostSetter&, EditorState& state, const ControlRect& rect) {
    // The split lies 60 points right of the centre. For a rectangle from 0 to 600, m is 360 and
    // the card, which starts 8 points further on, is 232 wide.
    const float m = rect.cx() + 60;
    before_after_scope(ui, state, {rect.x0, rect.y0, m, rect.y1}, "FX WAVEFORM");
    whats_moving(ui_painter(ui), current_palette(), state, rect, m);
}

void rack_visual_view(const Ui& ui, HostSetter&, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const float s = rect.x0 + rect.width() * 0.62f;
    draw_plot_card(painter, {rect.x0, rect.y0, s, rect.y1},
                   "RACK ACTIVITY \u00b7 how hard each slot is working", {});

    std::array<float, RACK_SLOTS> levels{};
    // Relaxed loads set no order between the slots, so the levels may come from slightly different
    // moments, which is enough for bars.
    for (std::size_t k = 0; k < RACK_SLOTS; ++k)
        levels[k] = state.shared->take->rack_activity[k].load(std::memory_order_relaxed);
    // Runs for every slot, active or not, so the hold keeps following a slot whose bar is not
    // drawn.
    rack_hold_update(state.rack_activity_hold, levels);

    const std::array<Rgba, RACK_SLOTS> colors{theme[ACCENT_1],  theme[ACCENT_2], theme[ACCENT_3],
                                              theme[HIGHLIGHT], VIOLET,          PINK};
    // The 20 points taken off h keep a full bar clear of the slot's number: at n = 1 the bar ends
    // at top + 20, while the number is centred on top + 9.
    const float top = rect.y0 + 22, bottom = rect.y1 - 8, h = bottom - top - 20;
    const float w = (s - rect.x0 - 20) / static_cast<float>(RACK_SLOTS);
    for (std::size_t k = 0; k < RACK_SLOTS; ++k) {
        const float x0 = rect.x0 + 10 + static_cast<float>(k) * w, x1 = x0 + w - 6, mid = (x0 + x1) / 2;
        const bool active = rack_slot_active(state, k);
        dl.AddRectFilled(v2(x0, top), v2(x1, bottom), im_color(with_alpha(theme[EDGES], 30)), 6.0f);
        if (active) {
            const float n = rack_bar_fill(state.rack_activity_hold[k]);
            if (n > 0.0f) {
                // A louder slot is also more opaque: n = 0.5 gives 70 + 60 = 130 and n = 1 gives
                // 190. The outer limit keeps the sum within a byte, since converting a float
                // beyond that range is undefined.
                const auto alpha = static_cast<std::uint8_t>(
                    std::min(70.0f + std::min(std::max(n * 120.0f, 0.0f), 255.0f), 255.0f));
                dl.AddRectFilled(v2(x0, bottom - n * h), v2(x1, bottom),
                                 im_color(with_alpha(colors[k], alpha)), 6.0f);
            }
        }
        painter_fit_text_display(painter, mid, top + 9, {1, 1}, k + 1, {FontFamily::Proportional, 9.0f},
                                 theme[TEXT_DIM]);
        // Kind 0 is an empty slot and is caught before rack_effect_text is asked for a name. The
        // brightness of the text follows the active flag, not the kind.
        const std::uint64_t kind = rack_visual_kind(state, k);
        painter_fit_text_owned(
            painter, mid, (top + bottom) / 2, {1, 1},
            kind == 0 ? std::string{"empty"} : rack_effect_text(static_cast<std::int32_t>(kind)),
            {FontFamily::Proportional, 9.0f}, active ? theme[TEXT] : theme[TEXT_DIM]);
    }
    before_after_scope(ui, state, {s + 8, rect.y0, rect.x1, rect.y1}, "RACK IN/OUT");
}

}  // namespace keld
