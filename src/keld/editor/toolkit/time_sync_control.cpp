#include "keld/editor/toolkit/time_sync_control.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/toolkit/midi_learn_button.h"
#include "keld/editor/toolkit/time_sync.h"
#include "keld/records/tempo_divisions.h"

namespace keld {

namespace {

constexpr float DIVISION_PER_POINT = 0.06f;

// The learn hook of a control this one handles whole; its right-click is the ms / sync switch,
// not the menu.
void learn_hook(const Ui& ui, EditorState& state, const ParamRef& param, const ControlRect& rect,
                ControlResponse r) {
    r.secondary_clicked = r.long_touched = false;
    midi_learn_button(ui, state, param, r, rect);
}

bool sync_control(const Ui& ui, EditorState& state, const ParamRef& param, Rgba accent,
                  const ControlRect& rect, const ControlResponse& r, std::size_t row) {
    if (row >= TIME_SYNC_PARAMS.size()) return false;
    std::int32_t d = time_sync_division(state, row);
    const float bpm = sync_tempo(tempo_sync(state));

    if (r.long_touched || r.secondary_clicked) {
        push_undo_step(state);
        if (d < 0)
            set_time_sync(state, row, nearest_sync_division(param.param->unmodulated_plain(), bpm));
        else
            set_time_sync(state, row, -1);
        if (d < 0) learn_hook(ui, state, param, rect, r);
        return d < 0;
    }
    if (d < 0) return false;
    learn_hook(ui, state, param, rect, r);

    ImGuiStorage& memory = toolkit_memory();
    const ImGuiID acc_key = combine_id(r.id, "acc");
    if (r.drag_started) {
        push_undo_step(state);
        memory.SetFloat(acc_key, static_cast<float>(d));
    }
    if (r.dragged) {
        const float acc =
            std::clamp(memory.GetFloat(acc_key, static_cast<float>(d)) + (r.dx - r.dy) * DIVISION_PER_POINT,
                       0.0f, LAST_SYNC_DIVISION);
        memory.SetFloat(acc_key, acc);
        const auto h = static_cast<std::int32_t>(std::round(acc));
        if (h != d) {
            set_time_sync(state, row, h);
            d = h;
        }
    }

    const TimeSyncParam& tp = TIME_SYNC_PARAMS[row];
    const std::string_view name = SYNC_DIVISIONS[static_cast<std::size_t>(std::min(d, 20))].name;
    const float ms = synced_ms(d, bpm);
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const bool lit = r.hovered || r.dragged;
    dl.AddRectFilled(ImVec2(rect.x0, rect.y0), ImVec2(rect.x1, rect.y1),
                     im_color(theme[lit ? HOVER : SCREENS]), 5.0f);
    dl.AddRect(ImVec2(rect.x0, rect.y0), ImVec2(rect.x1, rect.y1), im_color(accent), 5.0f, 0, 1.0f);
    painter_fit_text(ui_painter(ui), rect.cx(), rect.cy() - 1.0f, {1, 1}, name,
                     {FontFamily::Monospace, 11.5f}, ms > tp.max_ms + 0.01f ? theme[HIGHLIGHT] : accent);
    if (r.hovered)
        state.hint = fmt::format("{}: {} = {:.0f} ms at {:.0f} BPM · drag to change · right-click for ms",
                                 param.param->name(), name, std::clamp(ms, tp.min_ms, tp.max_ms), bpm);
    return true;
}

}  // namespace

bool time_sync_control(const Ui& ui, EditorState& state, const ParamRef& param, Rgba accent,
                       const ControlRect& rect, const ControlResponse& response, std::size_t row) {
    return sync_control(ui, state, param, accent, rect, response, row);
}

bool int_time_sync_control(const Ui& ui, EditorState& state, const ParamRef& param, Rgba accent,
                           const ControlRect& rect, const ControlResponse& response, std::size_t row) {
    return sync_control(ui, state, param, accent, rect, response, row);
}

}  // namespace keld
