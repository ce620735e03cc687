/*
 * Draws the harmony tab anew in each frame and turns clicks, drags and scrolls into parameter
 * changes. The view reads the voice parameters into a list of dots, which the stage field and the
 * side view both draw; a gesture on a dot is written back through find_param and
 * set_param_normalized, so the parameters stay the one source of the positions. The tabs, the
 * stage and the side view share state.selected_harmony_voice, which also decides what the left
 * column edits. The mirror rule runs at the end of the stage, after the gestures of the frame.
 */
#include "keld/editor/panels/harmony_panel.h"

// Index
// - [SECTION] Voices and helpers
// - [SECTION] Voice tabs
// - [SECTION] Side view
// - [SECTION] The stage
// - [SECTION] The tab

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/panels/harmony_actions.h"
#include "keld/editor/panels/harmony_texts.h"
#include "keld/editor/panels/voice_space_controls.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/child_area.h"

namespace keld {

namespace {

// [SECTION] Voices and helpers

constexpr float COLUMN_W = 236.0f, RIGHT_SIDE = 248.0f, SIDE_VIEW_W = 156.0f;
// The stored selection is clamped to this before it is used as an index: with seven voices a
// stored 9 is read as 6.
constexpr std::size_t LAST_VOICE = HARMONY_VOICES - 1;
constexpr FitFont HINT_FONT{FontFamily::Proportional, 9.5f};
constexpr FitFont SIDE_TITLE_FONT{FontFamily::Proportional, 10.0f};
constexpr FitFont SIDE_LABEL_FONT{FontFamily::Proportional, 8.5f};

constexpr std::string_view HARMONY_MIRROR_HINT_TAIL =
    ": harmony voices 1 & 2, 3 & 4 and 5 & 6 move as mirror images. Turning it on moves nothing; when you "
    "move "
    "one voice, its partner follows: pan opposite; same level, delay, formant, front / back and height. "
    "Voice 7 "
    "stays in the middle. LOCK a voice to keep it out of the mirror.";

// The bytes are added as int, so 255 + 201 = 456 does not wrap and gives 228. The result is opaque
// whatever the alpha of the inputs.
Rgba average(Rgba a, Rgba b) {
    const auto mid = [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>((x + y) / 2); };
    return {mid(a.r, b.r), mid(a.g, b.g), mid(a.b, b.b), 255};
}

// The first test asks whether the read gave a value, the second is the value itself; a read
// without a value counts as off.
bool harmony_mirror_on(const EditorState& state) {
    const auto on = instance_fields(state).harm_mirror.read();
    return on && *on;
}

// [SECTION] Voice tabs

void voice_tabs(const Ui& ui, HostSetter& setter, EditorState& state, float x2, float x1, float top) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    // Seven tabs have six gaps of 4 px, so one gap is added before dividing and taken off each
    // share: 346 px give 350 / 7 - 4 = 46, and 7 * 46 + 6 * 4 = 346. Beyond 106 px a tab stops
    // growing and the row ends early.
    const float w = std::min((x1 - x2 + 4) / 7 - 4, 106.0f);
    for (std::size_t j = 0; j < HARMONY_VOICES; ++j) {
        const float left = x2 + static_cast<float>(j) * (w + 4);
        const ControlRect rect{left, top, left + w, top + 28};
        // Here "hint" is the base name of the interval parameter and has nothing to do with the
        // text in state.hint.
        const auto interval = static_cast<std::int32_t>(
            std::lround(param_modulated_plain(state, numbered_param_id("hint", j))));
        const std::string label = fmt::format("{} {}", j + 1, interval_label(state, j, interval));
        // Read again for each tab, so the tabs after a clicked one already follow the new
        // selection.
        const std::size_t selected = std::min<std::size_t>(state.selected_harmony_voice, LAST_VOICE);
        const ControlResponse r = button_at(ui, rect, label, j == selected, harmony_voice_colour(j));
        const bool on = param_modulated_plain(state, numbered_param_id("hon", j)) > 0.5f;
        const bool locked = param_plain(state, numbered_param_id("hlock", j)) > 0.5f;
        if (!on)
            painter.draw_list->AddLine(v2(rect.x0 + 8, rect.cy()), v2(rect.x1 - 8, rect.cy()),
                                       im_color(theme[TEXT_DIM]), 1.0f);
        if (locked) draw_lock_glyph(painter, rect.x1 - 7, rect.y0 + 7, theme[HIGHLIGHT]);
        if (r.hovered)
            state.hint = fmt::format("Harmony voice {}{} \u00b7 click = select \u00b7 double-click = on/off",
                                     j + 1, locked ? " (locked: MIRROR leaves it alone)" : "");
        if (r.clicked) state.selected_harmony_voice = static_cast<std::uint8_t>(j);
        // This is no else branch: a double-click may select and switch in one go. The
        // strike-through above follows the modulated value, but the switch flips the unmodulated
        // one, so modulation does not decide the direction.
        if (r.double_clicked)
            if (const auto hon = find_param(state, numbered_param_id("hon", j)))
                set_param_normalized(setter, *hon, hon->param->unmodulated_plain() > 0.5f ? 0.0f : 1.0f);
    }
}

// [SECTION] Side view

void side_view(const Ui& ui, HostSetter& setter, EditorState& state, std::span<const StageVoice> voices,
               float x1, float ys, float y1) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const ControlRect box{x1 - 150, ys + 48, x1 - 4, y1 - 4};
    dl.AddRectFilled(v2(box.x0, box.y0), v2(box.x1, box.y1), im_color(theme[SCREENS]), 10.0f);
    painter_fit_text(painter, box.cx(), box.y0 + 12, {1, 1}, "HEIGHT  (side view)", SIDE_TITLE_FONT,
                     theme[ACCENT_1]);
    // The plot is always 114 px wide, but its height is the stage height less 114 and can reach
    // zero or below on a low stage; the drag code tests for that.
    const ControlRect plot{x1 - 128, ys + 74, x1 - 14, y1 - 40};
    const float pw = plot.width(), ph = plot.height(), cx = plot.cx(), cy = plot.cy();
    dl.AddRect(v2(plot.x0, plot.y0), v2(plot.x1, plot.y1), im_color(with_alpha(theme[EDGES], 120)), 4.0f, 0,
               1.0f);
    // Five lines each way at quarter steps. The outer ones lie on the frame and the stronger
    // middle ones mark height 0 and the border between front and behind.
    for (int i = -2; i <= 2; ++i) {
        const ImU32 line = im_color(with_alpha(theme[EDGES], i == 0 ? 140 : 55));
        const float y = cy - static_cast<float>(i) * ph / 4, x = cx + static_cast<float>(i) * pw / 4;
        dl.AddLine(v2(plot.x0, y), v2(plot.x1, y), line, 1.0f);
        dl.AddLine(v2(x, plot.y0), v2(x, plot.y1), line, 1.0f);
    }
    painter_fit_text(painter, plot.x0 - 4, plot.y0 + 6, {2, 1}, "UP", SIDE_LABEL_FONT, theme[TEXT_DIM]);
    painter_fit_text(painter, plot.x0 - 4, plot.y1 - 6, {2, 1}, "DN", SIDE_LABEL_FONT, theme[TEXT_DIM]);
    painter_fit_text(painter, plot.x0 + 2, plot.y1 + 10, {0, 1}, "FRONT", SIDE_LABEL_FONT, theme[TEXT_DIM]);
    painter_fit_text(painter, plot.x1 - 2, plot.y1 + 10, {2, 1}, "BEHIND", SIDE_LABEL_FONT, theme[TEXT_DIM]);
    dl.AddCircleFilled(v2(cx, cy), 7.0f, im_color(theme[PANELS]));
    dl.AddCircle(v2(cx, cy), 7.0f, im_color(theme[TEXT]), 0, 1.5f);

    const std::size_t selected = std::min<std::size_t>(state.selected_harmony_voice, LAST_VOICE);
    // The selected voice goes last so that its dot is drawn over the others: with voice index 2
    // selected the order is 0, 1, 3, 4, 5, 6, 2. A selection beyond the end of voices is left out,
    // so the indices in order are valid for voices.
    std::array<std::size_t, HARMONY_VOICES> order{};
    std::size_t count = 0;
    for (std::size_t j = 0; j < voices.size() && j < HARMONY_VOICES; ++j)
        if (j != selected) order[count++] = j;
    if (selected < voices.size()) order[count++] = selected;

    // A gesture is noted in the loop and applied after it, so at most one voice changes in a
    // frame; if two dots report one, the later in order wins. The height runs from -1 to 1 and is
    // not used for a reset.
    struct Change {
        std::size_t voice;
        bool reset;
        float height;
    };
    std::optional<Change> change;
    const ImGuiID base = combine_id(area_id(), "harmside");
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t j = order[i];
        const StageVoice& v = voices[j];
        const float r = 5.0f + 5.0f * std::clamp(v.size, 0.0f, 1.0f);
        // Both axes are subtracted: positive y is front, which is on the left here, and positive z
        // is up, while screen y grows downwards. The factor 0.45 keeps the dot's centre inside the
        // frame at full deflection.
        const ImVec2 dot = v2(cx - 0.45f * pw * std::clamp(v.y, -1.0f, 1.0f),
                              cy - 0.45f * ph * std::clamp(v.z, -1.0f, 1.0f));
        // The id comes from the voice and not from its place in the order. A drag selects the
        // voice and so moves it to the end of the order; an id built from i would change under the
        // mouse and drop the drag. The hit area reaches 3 px beyond the dot.
        const ControlResponse resp = control_response(
            combine_id(base, static_cast<std::int32_t>(j)),
            {dot.x - r - 3, dot.y - r - 3, dot.x + r + 3, dot.y + r + 3}, Sense::ClickAndDrag);
        const Rgba c = v.on ? v.colour : with_alpha(theme[TEXT_DIM], 90);
        dl.AddLine(v2(dot.x, cy), dot, im_color(with_alpha(c, 90)), 1.0f);
        dl.AddCircleFilled(dot, r, im_color(v.on ? v.colour : theme[PANELS]));
        if (j == selected)
            dl.AddCircle(dot, r, im_color(theme[TEXT]), 0, 2.0f);
        else
            dl.AddCircle(dot, r, im_color(c), 0, 1.0f);
        // The reset wins over a drag in the same frame. A drag inverts the placement above: with a
        // 200 px plot, 45 px over the middle is 45 / 90 = 0.5. The mouse position must be valid
        // because ImGui marks a lost mouse with a huge negative number, which would throw the
        // voice to the top.
        if (resp.double_clicked)
            change = Change{j, true, 0.0f};
        else if (resp.dragged && ImGui::IsMousePosValid() && ph > 0.0f)
            change =
                Change{j, false, std::clamp((cy - ImGui::GetIO().MousePos.y) / (0.45f * ph), -1.0f, 1.0f)};
        if (resp.hovered || resp.dragged) {
            // Rounded before the sign is chosen, so -0.003 shows as +0 and not as -0.
            const auto z = static_cast<std::int32_t>(std::lround(100.0f * v.z));
            state.hint = fmt::format(
                "Voice {}: height {}{} \u00b7 drag up / down to raise or lower it \u00b7 double-click = back "
                "to the "
                "preset's height",
                v.label, z < 0 ? "-" : "+", std::abs(z));
        }
    }
    if (!change) return;
    state.selected_harmony_voice = static_cast<std::uint8_t>(change->voice);
    const auto hz = find_param(state, numbered_param_id("hz", change->voice));
    if (!hz) return;
    // The step is pushed before the value is written. A drag passes here in each frame it moves
    // the dot, so pushing for it too would add a step per frame.
    if (change->reset) push_undo_step(state);
    // Both cases give a plain value, converted once below: a dragged height of 0.5 becomes 50, in
    // whole steps from -100 to 100.
    const float value = change->reset ? preset_base_value(state, *hz) : std::round(100.0f * change->height);
    set_param_normalized(setter, *hz, static_cast<float>(hz->param->plain_to_normalized(value)));
}

// [SECTION] The stage

void stage(const Ui& ui, HostSetter& setter, EditorState& state, float x2, float x1, float ys, float y1) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const bool three_d = param_modulated_plain(state, "harm3d") > 0.5f;
    // With 3D on, the side view takes the right 156 px and the field ends at xr; the controls
    // above still use the full width to x1.
    const float xr = three_d ? x1 - SIDE_VIEW_W : x1;
    // Starts at voice 0, so an index in this list is also the voice number, which the side view
    // and the gesture code rely on. It is taken before the gestures and is not rebuilt after them
    // in this frame.
    const std::vector<StageVoice> voices = harmony_stage_voices(state, 0, HARMONY_VOICES, 0);
    // state.shared may be null; the label is then built with present false and pitch 0. Relaxed
    // order is enough, as the flag only picks the label and guards no other data.
    const bool present = state.shared && state.shared->status_flags[1].load(std::memory_order_relaxed) != 0;
    const std::string lead = listener_label(present, state.shared ? state.shared->tuner_pitch.load() : 0.0f);

    // The background has to be filled before the side view draws its box on top of it.
    if (three_d) {
        painter.draw_list->AddRectFilled(v2(x2, ys), v2(x1, y1), im_color(theme[SCREENS]), 10.0f);
        side_view(ui, setter, state, voices, x1, ys, y1);
    }
    const auto shape = static_cast<std::int64_t>(std::lround(param_modulated_plain(state, "hroom")));
    // Read after the side view has run, so a dot grabbed there is already the selected one in the
    // field.
    const std::size_t selected = std::min<std::size_t>(state.selected_harmony_voice, LAST_VOICE);
    if (const auto g = voice_stage_field(ui, {x2, ys, xr, y1}, "harm", voices, selected, lead, shape)) {
        state.selected_harmony_voice = static_cast<std::uint8_t>(g->index);
        const std::size_t j = g->index;
        const auto on = find_param(state, numbered_param_id("hon", j)),
                   pan = find_param(state, numbered_param_id("hpan", j));
        const auto lev = find_param(state, numbered_param_id("hlev", j)),
                   back = find_param(state, numbered_param_id("hback", j));
        const auto fb = find_param(state, numbered_param_id("hfb", j)),
                   z = find_param(state, numbered_param_id("hz", j));
        // The gesture needs the six parameters together; if one is not found, it still selects the
        // voice but changes no value.
        if (on && pan && lev && back && fb && z)
            apply_stage_gesture(setter, state, *g, {*on, *pan, *lev, *back, *fb, *z});
    }
    // The right edge of this text is kept because the second hint gets what is left, less a 12 px
    // gap: xr = 800 and max_x = 300 leave 478 px.
    const FitRect drag_hint =
        painter_fit_text(painter, x2 + 10, y1 - 12, {0, 1},
                         "drag: X = left / right \u00b7 Y = front / behind", HINT_FONT, theme[TEXT_DIM]);
    // The two hints share the line: the second is drawn smaller where the stage is too narrow for both.
    draw_fit_text(
        painter, xr - 10, y1 - 12, {2, 1},
        three_d ? "scroll = louder / quieter \u00b7 right-click = off \u00b7 double-click = preset spot"
                : "scroll on a dot = louder / quieter \u00b7 click = on \u00b7 right-click = off \u00b7 "
                  "double-click = preset spot",
        HINT_FONT, theme[TEXT_DIM], xr - 10 - drag_hint.max_x - 12);

    // The controls in this row have fixed places 6 px apart, so one whose parameter is not found
    // leaves its space empty and the others do not move.
    if (const auto d3 = find_param(state, "harm3d"))
        headphones_3d_button(ui, setter, state, *d3, {x2 + 8, ys + 22, x2 + 82, ys + 42});
    if (const auto room = find_param(state, "hroom"))
        room_picker(ui, setter, state, *room, find_param(state, "hrsize"),
                    {x2 + 88, ys + 22, x2 + 284, ys + 42});
    const auto motion = find_param(state, "hmotion"), rate = find_param(state, "hmrate");
    if (motion && rate) {
        // Ends 8 px before x1: a stage 700 px wide gives 402, and 290 + 402 = 692. From 448 px
        // down the width stays at 150.
        const float w = std::max(x1 - x2 - 298, 150.0f);
        motion_pickers(ui, setter, state, *motion, *rate, find_param(state, "hmsize"),
                       {x2 + 290, ys + 22, x2 + 290 + w, ys + 42});
        // Asks for the next frame without delay while a motion is set, so that the dots go on
        // moving when there is no input.
        if (motion->param->unmodulated_plain() > 0.0f) request_repaint(state, std::chrono::milliseconds{0});
    }

    const bool mirror = harmony_mirror_on(state);
    const ControlResponse r =
        button_at(ui, {x1 - 98, ys + 1, x1 - 8, ys + 19}, "MIRROR L/R", mirror, theme[ACCENT_3]);
    if (r.hovered)
        state.hint = std::string{"Mirror "} + (mirror ? "ON" : "OFF") + std::string{HARMONY_MIRROR_HINT_TAIL};
    // The switch changes only if write() gives access. The handle lives just for this if, so it is
    // released before the mirror rule below runs.
    if (r.clicked)
        if (auto w = instance_fields(state).harm_mirror.write()) *w = !mirror;
    // Called in each frame, also with the mirror off. It is told whether the user is acting or
    // typing a value and whether the switch was clicked in this frame.
    harmony_mirror_rule(setter, state, user_acting() || state.value_entry.text.has_value(), r.clicked);
}

}  // namespace

// [SECTION] The tab

Rgba harmony_voice_colour(std::size_t voice) {
    const Theme t = current_palette();
    // The first four voices take theme colours as they are, the later ones mixes of two. An index
    // from 6 up falls into the default, so no index is out of range.
    switch (voice) {
        case 0:
            return t[ACCENT_1];
        case 1:
            return t[ACCENT_2];
        case 2:
            return t[HIGHLIGHT];
        case 3:
            return t[ACCENT_3];
        case 4:
            return average(t[ACCENT_1], t[ACCENT_2]);
        case 5:
            return average(t[ACCENT_3], t[HIGHLIGHT]);
        default:
            return average(t[ACCENT_2], t[TEXT]);
    }
}

// Covers voices first up to but not including end, cut off at HARMONY_VOICES; an empty range gives
// an empty list. Entry k belongs to voice first + k, so a caller with first above 0 has to add it
// back.
std::vector<StageVoice> harmony_stage_voices(const EditorState& state, std::size_t first, std::size_t end,
                                             std::size_t first_motion) {
    std::vector<StageVoice> voices;
    const bool moving = param_modulated_plain(state, "hmotion") > 0.0f;
    for (std::size_t j = first; j < end && j < HARMONY_VOICES; ++j) {
        const auto value = [&](std::string_view base) {
            return param_modulated_plain(state, numbered_param_id(base, j));
        };
        const auto interval = static_cast<std::int32_t>(std::lround(value("hint")));
        // The size maps a level of -30 to 0 and +6 to 1, so -12 gives 18 / 36 = 0.5; levels
        // outside are clamped.
        StageVoice v{.label = interval_label(state, j, interval),
                     .size = std::clamp((value("hlev") + 30.0f) / 36.0f, 0.0f, 1.0f),
                     .colour = harmony_voice_colour(j),
                     .on = value("hon") > 0.5f};
        // Motion slots count from first_motion and not from the voice number: with first 2 and
        // first_motion 5, voice 4 gets slot 7. Without motion no slot is passed on.
        const std::size_t slot = first_motion + (j - first);
        place_stage_voice(v, state, moving ? std::optional{slot} : std::nullopt, value("hpan"),
                          value("hback") > 0.5f, value("hfb"), value("hz"));
        voices.push_back(std::move(v));
    }
    return voices;
}

// Stacks the right part in bands 6 px apart: mode row 0 to 34, tabs 40 to 68, header 74 to 102,
// then the stage from 108 to the bottom. The column's 236 px and a 12 px gap make up RIGHT_SIDE.
void voices_stage_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area) {
    const float x0 = area.x0, y0 = area.y0, x1 = area.x1, y1 = area.y1, x2 = x0 + RIGHT_SIDE;
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    painter.draw_list->AddRectFilled(v2(x0, y0), v2(x0 + COLUMN_W, y1),
                                     im_color(with_alpha(theme[SCREENS], 150)), 10.0f);
    // Read before the tabs and the stage handle their input, so a voice selected there appears in
    // the column one frame later.
    const std::size_t selected = std::min<std::size_t>(state.selected_harmony_voice, LAST_VOICE);
    child_area(combine_id(area_id(), "harmcol"), {x0 + 8, y0 + 8, x0 + COLUMN_W - 8, y1 - 8},
               [&] { harmony_voice_column(ui, setter, state, selected); });
    child_area(combine_id(area_id(), "harmmode"), {x2, y0, x1 - 6, y0 + 34},
               [&] { harmony_mode_row(ui, setter, state); });
    voice_tabs(ui, setter, state, x2, x1, y0 + 40);
    child_area(combine_id(area_id(), "harmhead"), {x2, y0 + 74, x1 - 6, y0 + 102}, [&] {
        harmony_voices_header(ui, setter, state, {x2, y0 + 74, x1 - 6, y0 + 102});
    });
    stage(ui, setter, state, x2, x1, y0 + 108, y1);
    // The items are placed by position: the layout gets the whole tab as one item.
    ImGui::SetCursorScreenPos(v2(x0, y0));
    ImGui::Dummy(v2(area.width(), area.height()));
}

}  // namespace keld
