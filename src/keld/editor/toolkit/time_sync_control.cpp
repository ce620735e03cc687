#include "keld/editor/toolkit/time_sync_control.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/toolkit/time_sync.h"
#include "keld/plugin/synced_times.h"

namespace keld {

namespace {

constexpr float DIVISION_PER_POINT = 0.06f;
constexpr float LAST_DIVISION = 20.0f;
constexpr float MIN_TARGET_SIZE = 2.0f;

// Lists the control for the MIDI MAP overlay: its rectangle clipped to what is shown.
void list_for_midi_map(EditorState& state, const ParamRef& param, const ControlRect& rect) {
    if (!state.midi_map_on || state.midi_map_targets.size() >= MIDI_MAP_TARGETS_MAX) return;
    const auto& entries = state.param_list.entries;
    if (param.index >= entries.size() || !(entries[param.index].ref == param)) return;
    const ImRect clip = ImGui::GetCurrentWindow()->ClipRect;
    const MidiMapTarget t{std::max(rect.x0, clip.Min.x), std::max(rect.y0, clip.Min.y),
                          std::min(rect.x1, clip.Max.x), std::min(rect.y1, clip.Max.y), param.index};
    if (t.x1 - t.x0 > MIN_TARGET_SIZE && t.y1 - t.y0 > MIN_TARGET_SIZE) state.midi_map_targets.push_back(t);
}

bool sync_control(const Ui& ui, EditorState& state, const ParamRef& param, Rgba accent,
                  const ControlRect& rect, const ControlResponse& r, std::size_t row) {
    if (row >= TIME_SYNC_PARAMS.size()) return false;
    list_for_midi_map(state, param, rect);
    std::int32_t d = time_sync_division(state, row);
    const float bpm = sync_tempo(*state.shared);

    if (r.long_touched || r.secondary_clicked) {
        push_undo_step(state);
        if (d < 0)
            set_time_sync(state, row, nearest_sync_division(param.param->unmodulated_plain(), bpm));
        else
            set_time_sync(state, row, -1);
        return d < 0;
    }
    if (d < 0) return false;

    ImGuiStorage& memory = toolkit_memory();
    const ImGuiID acc_key = combine_id(r.id, "acc");
    if (r.drag_started) {
        push_undo_step(state);
        memory.SetFloat(acc_key, static_cast<float>(d));
    }
    if (r.dragged) {
        const float acc =
            std::clamp(memory.GetFloat(acc_key, static_cast<float>(d)) + (r.dx - r.dy) * DIVISION_PER_POINT,
                       0.0f, LAST_DIVISION);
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
