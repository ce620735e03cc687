#include "keld/editor/panels/throw_strip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/panels/duck_sources.h"
#include "keld/editor/panels/throw_actions.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/child_area.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/toolkit/floating_window.h"
#include "keld/editor/toolkit/param_menu.h"
#include "keld/editor/toolkit/pickers.h"

// Index
// - [SECTION] Helpers
// - [SECTION] THROW button
// - [SECTION] Strip
// - [SECTION] AUTO THROW dropdown and popup

namespace keld {

namespace {

constexpr FitFont THROW_FONT{FontFamily::Proportional, 12.0f};
constexpr FitFont THROW_LABEL_FONT{FontFamily::Proportional, 10.0f};
constexpr FitFont THROW_HEADING_FONT{FontFamily::Proportional, 10.5f};
constexpr float ROW_HEIGHT = 28.0f;
constexpr float THROW_POPUP_GAP = 4.0f, SCREEN_MARGIN = 6.0f;
constexpr float POPUP_ROW_STEP = 24.0f, POPUP_ROW_HEIGHT = 21.0f, POPUP_INSET = 8.0f;
constexpr float HEADING_STEP = 22.0f;

constexpr std::string_view THROW_HINT =
    "Hold to throw the vocal into the delays (automate the Throw parameter in your DAW for exact words)";
constexpr std::string_view TAP_HINT = "Tap tempo: click in time (3+ taps) to set the echo time in ms";

struct ModeRow {
    std::string_view label;
    std::int64_t auto_throw;
    bool hold;
    std::string_view hint;
};
constexpr std::array MODE_ROWS{
    ModeRow{"OFF", 0, false, "No throws: the echoes get the whole vocal (as set by the Delay section)."},
    ModeRow{"HOLD (THROW button)", 0, true,
            "The echoes only get your vocal while THROW is held, or where you automate Throw in your DAW."},
    ModeRow{
        "AUTO: ECHO", 1, false,
        "ZT KELD finds the last word of each phrase and throws it into an echo that lands on the beat (the "
        "Delay's note value)."},
    ModeRow{"AUTO: WASH", 2, false,
            "The last word of each phrase blooms into a huge reverb wash in the pause."},
    ModeRow{"AUTO: ECHO + WASH", 3, false, "Both: the last word echoes on the beat and washes out."}};

struct PhraseRow {
    std::string_view label;
    std::string_view phrase;
};
constexpr std::array PHRASE_ROWS{
    PhraseRow{"Every phrase", "every phrase"},
    PhraseRow{"Every 2nd", "every 2nd phrase (e.g. the end of each couplet)"},
    PhraseRow{"Every 4th", "every 4th phrase (e.g. the end of a verse section)"}};
constexpr std::array<std::string_view, 3> AUTO_PHRASES{"an echo", "a big wash", "an echo and a wash"};

// [SECTION] Helpers

void next_item() {
    ImGui::SameLine();
}

// A caption laid out as a row item, centred on the row's height.
void row_label(const Ui& ui, std::string_view text) {
    const Painter painter = ui_painter(ui);
    const ControlRect r = take_rect(painter.measure.measure(text, THROW_LABEL_FONT).w, ROW_HEIGHT);
    painter_fit_text(painter, r.x0, r.cy(), {0, 1}, text, THROW_LABEL_FONT, current_palette()[TEXT_DIM]);
}

void drag_value(const Ui& ui, HostSetter& setter, EditorState& state, std::string_view id, float width,
                ThemeSlot accent) {
    const auto ref = find_param(state, id);
    if (!ref) return;
    const Rgba color = current_palette()[accent];
    if (ref->kind() == fw::ParamKind::Int)
        int_vertical_drag_value(ui, setter, state, *ref, width, color);
    else
        vertical_drag_value(ui, setter, state, *ref, width, color);
}

// [SECTION] THROW button

// Lists the button for MIDI MAP while the overlay is on: the part of it that is shown, linked to
// the "throw" switch.
void add_map_target(EditorState& state, const ControlRect& rect, const ParamRef& ref) {
    const auto& entries = state.param_list.entries;
    const auto position = ref.index < entries.size() && entries[ref.index].ref == ref
                              ? std::optional<std::size_t>(ref.index)
                              : state.param_list.position(ref.param->name());
    const ImVec2 lo = ImGui::GetWindowDrawList()->GetClipRectMin(),
                 hi = ImGui::GetWindowDrawList()->GetClipRectMax();
    const ControlRect shown{std::max(rect.x0, lo.x), std::max(rect.y0, lo.y), std::min(rect.x1, hi.x),
                            std::min(rect.y1, hi.y)};
    if (!position || shown.width() <= 2 || shown.height() <= 2 ||
        state.midi_map_targets.size() >= MIDI_MAP_TARGETS_MAX)
        return;
    state.midi_map_targets.push_back(
        {shown.x0, shown.y0, shown.x1, shown.y1, static_cast<std::uint32_t>(*position)});
}

// "throw" is written only when the button is pressed (1) and when it is let go (0): in between
// the host's automation of the switch is left alone instead of being overwritten every frame.
void throw_button(const Ui& ui, HostSetter& setter, EditorState& state) {
    const ControlRect rect = take_rect(84.0f, ROW_HEIGHT);
    const ImGuiID id = combine_id(area_id(), "throwbtn");
    const ControlResponse r = control_response(id, rect, Sense::ClickAndDrag);
    const auto thr = find_param(state, "throw");
    if (!thr) return;
    if (state.midi_map_on) add_map_target(state, rect, *thr);
    note_touched_param(state, *thr, rect);

    const bool on = param_switch_on(thr);
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const Rgba fill = on ? theme[ACCENT_2] : r.hovered ? theme[HOVER] : theme[PANELS_RAISED];
    dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(fill), 6.0f);
    dl.AddRect(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(theme[ACCENT_2]), 6.0f, 0, 1.0f);
    painter_fit_text(ui_painter(ui), rect.cx(), rect.cy(), {1, 1}, "THROW", THROW_FONT,
                     theme[on ? SCREENS : TEXT]);

    const bool held = ImGui::GetActiveID() == id && ImGui::IsMouseDown(ImGuiMouseButton_Left);
    ImGuiStorage& memory = toolkit_memory();
    const ImGuiID held_key = combine_id(id, "held");
    const bool was_held = memory.GetBool(held_key, false);
    if (held && !was_held) {
        set_param_plain(setter, *thr, 1.0f);
        if (const auto mode = find_param(state, "thrmode"); mode && !param_switch_on(mode))
            set_param_plain(setter, *mode, 1.0f);
    } else if (!held && was_held) {
        set_param_plain(setter, *thr, 0.0f);
    }
    memory.SetBool(held_key, held);
    if (r.hovered) state.hint = THROW_HINT;
}

// [SECTION] Strip

void echo_controls(const Ui& ui, HostSetter& setter, EditorState& state) {
    const Theme theme = current_palette();
    const auto ms = find_param(state, "echoms");
    const bool in_ms = param_switch_on(ms);
    next_item();
    const ControlRect mode = take_rect(64.0f, ROW_HEIGHT);
    if (button_at(ui, mode, in_ms ? "ECHO ms" : "ECHO SYNC", in_ms, theme[ACCENT_1]).clicked && ms)
        set_param_plain(setter, *ms, in_ms ? 0.0f : 1.0f);
    next_item();
    drag_value(ui, setter, state, "echot", 70.0f, ACCENT_1);
    next_item();
    const ControlResponse tap = button_at(ui, take_rect(54.0f, ROW_HEIGHT), "TAP", false, theme[ACCENT_1]);
    if (tap.hovered) state.hint = TAP_HINT;
    if (!tap.clicked) return;
    const auto echo_ms = echo_tap_ms(state.tap_times, ImGui::GetTime());
    const auto time = find_param(state, "echot");
    if (!echo_ms || !time) return;
    set_param_plain(setter, *time, *echo_ms);
    if (ms && !in_ms) set_param_plain(setter, *ms, 1.0f);
}

}  // namespace

void throw_strip_row(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area) {
    child_area(combine_id(area_id(), "throwstrip"), area, [&] { throw_strip(ui, setter, state); });
}

void throw_strip(const Ui& ui, HostSetter& setter, EditorState& state) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, v2(4.0f, 0.0f));
    throw_panel(ui, setter, state, take_rect(104.0f, ROW_HEIGHT));
    next_item();
    throw_button(ui, setter, state);
    ImGui::SameLine(0.0f, 4.0f + 10.0f);
    echo_controls(ui, setter, state);
    ImGui::SameLine(0.0f, 4.0f + 6.0f);
    row_label(ui, "DRIVE");
    next_item();
    drag_value(ui, setter, state, "echodrv", 46.0f, ACCENT_2);
    next_item();
    row_label(ui, "SWEEP");
    next_item();
    drag_value(ui, setter, state, "sweepd", 48.0f, ACCENT_3);
    next_item();
    drag_value(ui, setter, state, "sweepr", 52.0f, ACCENT_3);
    next_item();
    row_label(ui, "PITCH");
    next_item();
    drag_value(ui, setter, state, "echoptc", 46.0f, ACCENT_1);
    ImGui::SameLine(0.0f, 4.0f + 4.0f);
    ImGui::BeginGroup();
    sidechain_hint(ui, setter, state, 0.0f, ImGui::GetTime());
    ImGui::EndGroup();
    ImGui::PopStyleVar();
}

// [SECTION] AUTO THROW dropdown and popup

ControlRect auto_throw_popup_rect(const ControlRect& dropdown, float screen_bottom) noexcept {
    float top = dropdown.y1 + THROW_POPUP_GAP;
    if (top + AUTO_THROW_POPUP_H > screen_bottom - SCREEN_MARGIN)
        top = dropdown.y0 - THROW_POPUP_GAP - AUTO_THROW_POPUP_H;
    return {dropdown.x0, top, dropdown.x0 + AUTO_THROW_POPUP_W, top + AUTO_THROW_POPUP_H};
}

namespace {

std::string auto_throw_hint(const EditorState& state, std::int64_t auto_throw, bool hold_mode) {
    if (auto_throw <= 0)
        return hold_mode ? "THROW: HOLD. The echoes only get your vocal while THROW is held (or automated in "
                           "your DAW). Click for AUTO THROW: the last word of each phrase, done for you."
                         : "Throws: echo the last word of a line. HOLD = only while you hold THROW (or "
                           "automate it); AUTO = ZT KELD finds the last word of each phrase for you, live.";
    const auto every = find_param(state, "athrowev");
    const auto level = find_param(state, "athrowlv");
    return fmt::format(
        "AUTO THROW is on ({}): ZT KELD hears where each phrase ends and throws its last word into {}, on "
        "the beat. Level at {:.0f}%. Click to change.",
        every ? value_text(*every, every->param->unmodulated_normalized(), false) : std::string{},
        AUTO_PHRASES[static_cast<std::size_t>(std::min<std::int64_t>(auto_throw, 3) - 1)],
        level ? level->param->unmodulated_plain() : 0.0f);
}

void popup_window(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& popup, ImGuiID key,
                  std::int64_t auto_throw, bool hold_mode, bool& close) {
    const std::string name = fmt::format("##autothrow{:08x}", key);
    floating_window(name.c_str(), popup,
                    [&] { auto_throw_popup(ui, setter, state, popup, auto_throw, hold_mode, close); });
}

}  // namespace

void throw_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const auto athrow = find_param(state, "athrow");
    const auto mode = find_param(state, "thrmode");
    const std::int64_t a = athrow ? std::lround(athrow->param->unmodulated_plain()) : 0;
    const bool hold_mode = param_switch_on(mode);

    ImGuiStorage& memory = toolkit_memory();
    const ImGuiID open_key = combine_id(area_id(), "autothrow-open");
    const bool was_open = memory.GetBool(open_key, false);
    bool open = was_open;
    const ControlResponse r = dropdown_button(ui, rect, throw_panel_label(a, hold_mode), open);
    if (a >= 1) {
        const bool active = state.shared->status_flags[0].load(std::memory_order_relaxed) != 0;
        ImGui::GetWindowDrawList()->AddCircleFilled(
            v2(rect.x1 - 6.0f, rect.y0 + 6.0f), 2.5f,
            im_color(current_palette()[active ? ACCENT_2 : TEXT_DIM]));
    }
    if (r.hovered) state.hint = auto_throw_hint(state, a, hold_mode);
    if (r.clicked) open = !open;

    if (was_open) {
        const ImGuiViewport* screen = ImGui::GetMainViewport();
        const ControlRect popup = auto_throw_popup_rect(rect, screen->WorkPos.y + screen->WorkSize.y);
        bool close = false;
        popup_window(ui, setter, state, popup, open_key, a, hold_mode, close);
        const ImVec2 pointer = ImGui::GetIO().MousePos;
        const bool outside_click = ImGui::IsMouseClicked(ImGuiMouseButton_Left) && ImGui::IsMousePosValid() &&
                                   !rect.contains(pointer) && !popup.contains(pointer);
        if (close || outside_click) open = false;
    }
    memory.SetBool(open_key, open);
}

void auto_throw_popup(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& popup,
                      std::int64_t auto_throw, bool hold_mode, bool& close) {
    const float l = popup.x0, t = popup.y0, r = popup.x1;
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.PushClipRectFullScreen();  // the shadow reaches below the popup's own area
    dl.AddRectFilled(v2(l, t + 5.0f), v2(r, popup.y1 + 5.0f), im_color(Rgba{0, 0, 0, 150}), 10.0f);
    dl.PopClipRect();
    dl.AddRectFilled(v2(l, t), v2(r, popup.y1), im_color(theme[PANELS]), 10.0f);
    dl.AddRect(v2(l, t), v2(r, popup.y1), im_color(theme[ACCENT_2]), 10.0f, 0, 1.5f);

    const auto athrow = find_param(state, "athrow");
    const auto mode = find_param(state, "thrmode");
    float y = t + POPUP_INSET;
    for (const ModeRow& row : MODE_ROWS) {
        const bool lit = auto_throw == row.auto_throw && (row.auto_throw > 0 || hold_mode == row.hold);
        const ControlResponse b = button_at(ui, {l + POPUP_INSET, y, r - POPUP_INSET, y + POPUP_ROW_HEIGHT},
                                            row.label, lit, theme[ACCENT_2]);
        if (b.hovered) state.hint = row.hint;
        if (b.clicked && athrow && mode) {
            push_undo_step(state);
            set_param_plain(setter, *mode, row.hold ? 1.0f : 0.0f);
            set_param_plain(setter, *athrow, static_cast<float>(row.auto_throw));
            if (row.auto_throw == 0) close = true;
        }
        y += POPUP_ROW_STEP;
    }

    painter_fit_text(painter, l + 12.0f, y + 9.0f, {0, 1}, "AUTO THROW ON", THROW_HEADING_FONT,
                     theme[ACCENT_1]);
    y += HEADING_STEP;
    const auto every = find_param(state, "athrowev");
    const std::int64_t current = every ? std::lround(every->param->unmodulated_plain()) : 0;
    for (std::size_t i = 0; i < PHRASE_ROWS.size(); ++i) {
        const ControlResponse b =
            button_at(ui, {l + POPUP_INSET, y, r - POPUP_INSET, y + POPUP_ROW_HEIGHT}, PHRASE_ROWS[i].label,
                      current == static_cast<std::int64_t>(i), theme[ACCENT_1]);
        if (b.hovered) state.hint = fmt::format("Throw the last word of {}.", PHRASE_ROWS[i].phrase);
        if (b.clicked && every) set_param_plain(setter, *every, static_cast<float>(i));
        y += POPUP_ROW_STEP;
    }

    painter_fit_text(painter, l + 12.0f, y + 9.0f, {0, 1}, "LEVEL", THROW_HEADING_FONT, theme[ACCENT_1]);
    y += HEADING_STEP;
    throw_level_row(ui, setter, state, {l + POPUP_INSET, y, r - POPUP_INSET, y + ROW_HEIGHT});
}

void throw_level_row(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area) {
    const ImVec2 restore = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(v2(area.x0, area.y0));
    if (ImGui::BeginChild(combine_id(area_id(), "throwlevel"), v2(area.width(), area.height()), false,
                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground))
        throw_level_controls(ui, setter, state);
    ImGui::EndChild();
    ImGui::SetCursorScreenPos(restore);
}

void throw_level_controls(const Ui& ui, HostSetter& setter, EditorState& state) {
    drag_value(ui, setter, state, "athrowlv", 80.0f, ACCENT_2);
    next_item();
    row_label(ui, "how loud the throws are");
}

}  // namespace keld
