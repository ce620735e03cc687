#include "keld/editor/panels/section_panel_frame.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/chain_order_edit.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/section_copy_labels.h"
#include "keld/editor/core/section_panel_frame_versions.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/panels/section_dry_wet.h"
#include "keld/editor/panels/section_panel_body.h"
#include "keld/editor/presets/section_lock_toggle.h"
#include "keld/editor/presets/section_preset_picker.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/visuals/visual_panel.h"

namespace keld {

// [SECTION] Texts and rules

namespace {

constexpr std::string_view STEP_SEPARATOR = " \u00b7 ";
constexpr std::array<std::string_view, 4> OVERSAMPLING_NAMES{"AUTO", "OFF", "2x", "4x"};

std::uint8_t oversampling_value(float value) noexcept {
    return std::isfinite(value) ? static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 3L)) : 0;
}

}  // namespace

std::string section_description(std::uint8_t tab, const ChainOrder& order) {
    if (tab >= TAB_COUNT) return {};
    std::string_view kept = SECTION_FRAME_ROWS[tab].description;
    if (const auto split = kept.find(STEP_SEPARATOR);
        split != std::string_view::npos && kept.substr(0, split).starts_with("Step"))
        kept.remove_prefix(split + STEP_SEPARATOR.size());
    const auto place = order_position(normalize_order(order), SECTION_TABS[tab].chain_section);
    if (!place) return std::string{kept};
    return fmt::format("Step {}{}{}", *place + 1, STEP_SEPARATOR, kept);
}

std::uint8_t oversampling_step(float value, bool backward) noexcept {
    return static_cast<std::uint8_t>((oversampling_value(value) + (backward ? 3 : 1)) % 4);
}

std::string_view oversampling_name(float value) noexcept {
    return OVERSAMPLING_NAMES[oversampling_value(value)];
}

// [SECTION] Drawing

namespace {

constexpr float PANEL_RADIUS = 14.0f;
constexpr float INSET = 14.0f;
constexpr FitFont TITLE_FONT{FontFamily::Proportional, 20.0f};
constexpr FitFont BANNER_FONT{FontFamily::Proportional, 10.5f};
constexpr Rgba BANNER_FILL{20, 40, 60, 230};
constexpr Rgba BANNER_INK{150, 215, 255, 255};
constexpr std::uint8_t SOLO_RING_ALPHA = 120;

ControlRect rect_at(float x, float y, float w, float h) noexcept {
    return {x, y, x + w, y + h};
}

// The title of the instance drawn: the copy's own name in its copy view, "REVERB 2" for a copy
// drawn elsewhere, else the tab title.
std::string frame_title(const EditorState& state, const SectionTab& tab) {
    if (!state.drawing_copy) return std::string{tab.title};
    if (state.copy_view && state.copy_view->slot == *state.drawing_copy)
        return copy_display_name(state, state.copy_view->section, *state.drawing_copy).name;
    return fmt::format("{} {}", tab.title, *state.drawing_copy + 2);
}

void solo_button(const Ui& ui, EditorState& state, std::uint8_t tab, const ControlRect& r) {
    const Theme theme = current_palette();
    const bool lit = (state.shared->solo_mask.load(std::memory_order_relaxed) & tab_solo_bit(tab)) != 0;
    const ControlResponse b = button_at(ui, r, "SOLO", lit, theme[HIGHLIGHT]);
    if (lit)
        ImGui::GetWindowDrawList()->AddRect(v2(r.x0 - 2, r.y0 - 2), v2(r.x1 + 2, r.y1 + 2),
                                            im_color(with_alpha(theme[HIGHLIGHT], SOLO_RING_ALPHA)), 8.0f, 0,
                                            1.5f);
    if (b.hovered) {
        state.hint = fmt::format("SOLO: {}", SOLO_HELP);
        state.hover_help = HoverHelp{"Solo", lit ? "ON" : "OFF", SOLO_HELP, SOLO_KEYS};
    }
    if (b.clicked) toggle_solo(ui, state, tab);
}

void version_buttons(const Ui& ui, HostSetter& setter, EditorState& state, std::string_view section, float x,
                     float top) {
    const Theme theme = current_palette();
    const auto found = state.section_versions.find(section_versions_key(state.copy_prefix, section));
    const std::uint8_t current = found != state.section_versions.end() ? found->second.current : 0;
    const bool b_exists = found != state.section_versions.end() && found->second.has_b();
    constexpr std::array<std::string_view, 2> LABELS{"A", "B"};
    const std::array<Rgba, 2> lit{theme[ACCENT_1], theme[ACCENT_2]};
    for (std::uint8_t v = 0; v < 2; ++v) {
        const ControlRect r = rect_at(x + 25.0f * v, top, 23, 22);
        const ControlResponse b = button_at(ui, r, LABELS[v], current == v, lit[v]);
        if (b.hovered) {
            const std::string_view what =
                v == 1 && !b_exists ? "click B to start a second version (it begins as a copy of A), change "
                                      "it, then flip between them"
                                    : "click to switch to that version (your changes to each are kept)";
            state.hint = fmt::format(
                "A / B for this section only: {} \u00b7 the rest of your chain stays as it is", what);
        }
        if (b.clicked && v != current) switch_section_version(state, setter, section, v);
    }
}

void oversampling_button(const Ui& ui, HostSetter& setter, EditorState& state, std::uint8_t tab,
                         const ControlRect& r) {
    const auto param = find_param(state, tab == TONE_TAB ? "os_tone" : "os_fx");
    if (!param) return;
    const float value = param->param->unmodulated_plain();
    const ControlResponse b = button_at(ui, r, fmt::format("OS {}", oversampling_name(value)),
                                        oversampling_value(value) >= 2, current_palette()[ACCENT_1]);
    if (b.clicked || b.secondary_clicked) {
        push_undo_step(state);
        const std::uint8_t next = oversampling_step(value, !b.clicked);
        set_param_normalized(setter, *param, static_cast<float>(param->param->plain_to_normalized(next)));
    }
    if (b.hovered) {
        const auto quality = state.param_list.find("os");
        state.hint = fmt::format(
            "Oversampling for this section (click = next, right-click = back). AUTO follows QUALITY in "
            "Settings "
            "(now {}). OFF = fastest. 2x = smoother highs. 4x = the cleanest drive and distortion, adds 8 "
            "samples "
            "of latency (the DAW lines it up)",
            param_switch_on(quality) ? "2x" : "OFF");
    }
}

// The banner over a frozen copy, on a layer above the panels.
void frozen_banner(const Ui& ui, float cx, float top) {
    const ControlRect r = rect_at(cx - 135, top + 60 - 10, 270, 20);
    ImGui::SetNextWindowPos(v2(r.x0, r.y0));
    ImGui::SetNextWindowSize(v2(r.width(), r.height()));
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                       ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, v2(0, 0));
    if (ImGui::Begin("frozen_banner", nullptr, FLAGS)) {
        const Painter painter = ui_painter(ui);
        painter.draw_list->AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(BANNER_FILL), 10.0f);
        painter.draw_list->AddRect(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(BANNER_INK), 10.0f, 0, 1.0f);
        painter_fit_text(painter, r.cx(), r.cy(), {1, 1}, "FROZEN \u00b7 right-click the tab to unfreeze",
                         BANNER_FONT, BANNER_INK);
    }
    ImGui::End();
    ImGui::PopStyleVar();
}

// The visual panel starts 8 points below what the body used; on the tabs whose bodies leave their
// own room free it never starts above the room's top + 6.
float visual_top(std::uint8_t tab, float body_used, float room_top) noexcept {
    constexpr std::array<std::uint8_t, 6> KEEPS_ROOM{1, 4, 7,
                                                     8, 9, 11};  // EQ HARMONY RACK DOUBLER DELAY IMAGER
    const float top = body_used + 8;
    return std::ranges::find(KEEPS_ROOM, tab) != KEEPS_ROOM.end() ? std::max(top, room_top + 6) : top;
}

// The child area is the panel grown by 1 point, so strokes on the panel's edge are not cut.
void visual_panel_area(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    if (!(rect.height() >= VISUAL_PANEL_MIN_HEIGHT) || !(rect.width() > 0)) return;
    ImGui::SetCursorScreenPos(v2(rect.x0 - 1, rect.y0 - 1));
    constexpr ImGuiWindowFlags FLAGS =
        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, v2(0, 0));
    if (ImGui::BeginChild("visual", v2(rect.width() + 2, rect.height() + 2), false, FLAGS))
        visual_panel(ui, setter, state, rect);
    ImGui::EndChild();
    ImGui::PopStyleVar();
}

}  // namespace

void section_panel_frame(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const std::uint8_t tab = std::min<std::uint8_t>(state.selected_tab, TAB_COUNT - 1);
    const SectionTab& t = SECTION_TABS[tab];
    const SectionFrameRow& row = SECTION_FRAME_ROWS[tab];
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const float l = rect.x0, top = rect.y0, r = rect.x1, b = rect.y1;
    const bool pitch_edit = tab == PITCH_EDIT_TAB;

    draw_raised_panel(painter, rect, theme[PANELS], static_cast<std::uint8_t>(PANEL_RADIUS));

    const std::optional<ParamRef> on_off = find_param(state, t.on_off_id);
    // Child areas of the frame start at their corner: no window padding.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, v2(0, 0));
    if (on_off) {
        ImGui::SetCursorScreenPos(v2(l + INSET, top + 10));
        if (ImGui::BeginChild("onoff", v2(30, 30), false,
                              ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground))
            power_switch(ui, setter, state, *on_off);
        ImGui::EndChild();
    }
    ImGui::PopStyleVar();

    const std::string title = frame_title(state, t);
    const float title_len = static_cast<float>(title.size());
    fit_text(painter, l + 50, top + 25, {0, 1}, title, TITLE_FONT, theme[TEXT], 6 + 14 * title_len);

    const float solo_left = l + 60 + 14 * title_len;
    solo_button(ui, state, tab, rect_at(solo_left, top + 14, 48, 22));

    float x = solo_left + 58;
    if (!row.width_id.empty()) {
        if (const auto width = find_param(state, row.width_id))
            pan_width_drag(ui, setter, state, *width, rect_at(x, top + 15, 52, 20), theme[ACCENT_1], true,
                           t.section);
        if (const auto pan = find_param(state, row.pan_id))
            pan_width_drag(ui, setter, state, *pan, rect_at(x + 56, top + 15, 52, 20), theme[ACCENT_3], true,
                           t.section);
        x += 118;
    }

    const float content_right = r - INSET;
    const float presets_left = content_right - 220 - (row.dry_wet_id.empty() ? 0 : 238);
    if (!pitch_edit && x + 52 < presets_left) version_buttons(ui, setter, state, t.title, x, top + 14);

    const ControlResponse title_area = control_response(
        combine_id(area_id(), "title"), {l + 46, top + 10, solo_left, top + 40}, Sense::Hover);
    if (title_area.hovered)
        state.hint = fmt::format("{}: {}", t.title, section_description(tab, current_chain_order(state)));

    if ((tab == TONE_TAB || tab == FX_TAB) && !state.drawing_copy && presets_left > x + 122)
        oversampling_button(ui, setter, state, tab, rect_at(x + 54, top + 14, 66, 22));

    if (!row.preset_name.empty())
        section_preset_picker(ui, setter, state, {presets_left, top + 12, presets_left + 196, top + 38},
                              row.preset_name);
    section_lock_toggle(ui, state, {presets_left + 202, top + 12, presets_left + 226, top + 38},
                        row.lock_name);

    if (!row.dry_wet_id.empty())
        if (const auto mix = find_param(state, row.dry_wet_id))
            section_dry_wet(ui, setter, state, *mix, {content_right - 230, top + 8, content_right, top + 40});

    const float visual = row.visual_height > 0 ? row.visual_height : NO_VISUAL_GAP;
    const ControlRect body{l + INSET, top + 46, r - INSET, b - visual};
    const bool frozen = state.drawing_copy.has_value() && state.copy_frozen;
    float body_used = body.y0;
    if (body.width() > 0 && body.height() > 0) {
        ImGui::SetCursorScreenPos(v2(body.x0, body.y0));
        const std::string id = fmt::format("body{}{}", state.copy_prefix, tab);
        constexpr ImGuiWindowFlags BODY_FLAGS =
            ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground;
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, v2(0, 0));
        if (ImGui::BeginChild(id.c_str(), v2(body.width(), body.height()), false, BODY_FLAGS)) {
            section_panel_body(ui, setter, state, param_switch_on(on_off), frozen);
            body_used = ImGui::GetCurrentWindow()->DC.CursorMaxPos.y;
        }
        ImGui::EndChild();
        ImGui::PopStyleVar();
    }
    if (visual_selector_for_tab(tab))
        visual_panel_area(ui, setter, state,
                          {l + INSET, visual_top(tab, body_used, b - visual), r - INSET, b - 8});

    if (frozen) frozen_banner(ui, (l + r) / 2, top);
}

}  // namespace keld
