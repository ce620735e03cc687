#include "keld/editor/toolkit/sync_knob.h"

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/learnable.h"

namespace keld {

namespace {

constexpr std::uint8_t SYNCED_FILL_ALPHA = 70;
constexpr float PILL_RADIUS = SYNC_PILL_H / 2.0f;
constexpr std::string_view PILL_USAGE =
    " · click to switch between free Hz and tempo sync (1/4, 1/8D, 1 bar...)";

bool is_on(const ParamRef& p) noexcept {
    return p.param->unmodulated_normalized() >= 0.5f;
}

}  // namespace

void sync_knob(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& sync_switch,
               const ParamRef& free_rate, const ParamRef& division, std::string_view label, Rgba accent,
               float scale) {
    const bool synced = is_on(sync_switch);
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
    if (synced)
        int_knob(ui, setter, state, division, label, accent, scale);
    else
        knob(ui, setter, state, free_rate, label, accent, scale);

    const ControlResponse area = learnable_control(
        ui, allocate_response(SYNC_PILL_AREA_W, SYNC_PILL_AREA_H, Sense::Click), "Sync / ms");
    ImGui::PopStyleVar();
    ImGui::EndGroup();

    const Theme theme = current_palette();
    const ControlRect& a = area.rect;
    const ImVec2 p0(a.cx() - SYNC_PILL_W / 2, a.cy() - SYNC_PILL_H / 2);
    const ImVec2 p1(a.cx() + SYNC_PILL_W / 2, a.cy() + SYNC_PILL_H / 2);
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const Rgba fill =
        synced ? with_alpha(accent, SYNCED_FILL_ALPHA) : theme[area.hovered ? HOVER : PANELS_RAISED];
    dl.AddRectFilled(p0, p1, im_color(fill), PILL_RADIUS);
    dl.AddRect(p0, p1, im_color(synced ? accent : theme[EDGES]), PILL_RADIUS, 0, 1.0f);
    painter_fit_text(ui_painter(ui), a.cx(), a.cy(), {1, 1}, synced ? "SYNC" : "Hz",
                     {FontFamily::Proportional, 10.0f}, theme[TEXT]);

    if (area.hovered)
        state.hint = fmt::format("{}: {}{}", label, synced ? "synced to tempo" : "free rate", PILL_USAGE);
    if (area.clicked) {
        push_undo_step(state);
        set_param_normalized(setter, sync_switch, synced ? 0.0f : 1.0f);
    }
}

}  // namespace keld
