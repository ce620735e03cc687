// The ASSIST page, drawn in this order each frame:
//   [SECTION] Chat: background, title, CLOSE, the log with its scrollbar, the request row, chips
//   [SECTION] Right column: LISTEN & DIAGNOSE, FIX IT, COACH, LAST CHANGES
// A control's text is sent once the page is drawn, so the whole frame shows one state.
#include "keld/editor/frame/assist_panel.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/assistant/coach_steps.h"
#include "keld/assistant/listen_diagnosis.h"
#include "keld/editor/assistant/assist_chain_build.h"
#include "keld/editor/assistant/assist_page_model.h"
#include "keld/editor/assistant/assist_request.h"
#include "keld/editor/assistant/listen_run.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/frame/pitch_strip.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/learnable.h"

namespace keld {
namespace {

constexpr std::string_view SUBTITLE =
    "Ask for any change, ask what anything does, let me listen to your vocal, or let me coach you. Works "
    "offline.";
constexpr std::string_view PLACEHOLDER = "Say hi, or try one of the buttons below.";
constexpr InputFieldLook PAGE_INPUT{
    .id = "assist_ask",
    .hint = "Ask anything: \"darker and less reverb on the hook\", \"what does upward do?\"",
    .font = {FontFamily::Proportional, 14.0f},
    .pad_x = 10,
    .pad_y = 8};
constexpr LogLineFonts PAGE_LOG_FONTS{.user = {FontFamily::Proportional, 13.5f},
                                      .reply = {FontFamily::Proportional, 14.0f}};

constexpr std::uint8_t TRACK_ALPHA = 120;
constexpr std::uint8_t CHIP_OUTLINE_ALPHA = 180;
constexpr std::uint8_t CARD_OUTLINE_ALPHA = 160;
constexpr std::uint8_t PROGRESS_ALPHA = 160;
// Width limit shared by the right column's draw_fit_text calls.
constexpr float CARD_TEXT_WIDTH = 226.0f;
// Widens the scrollbar's hit area on both sides of the drawn track, which is thin to grab.
constexpr float BAR_HIT_MARGIN = 4.0f;

const FitFont HEADING{FontFamily::Proportional, 12.5f};
const FitFont SMALL{FontFamily::Proportional, 11.0f};

void outline(const ControlRect& r, Rgba color, float radius) {
    ImGui::GetWindowDrawList()->AddRect(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(color), radius, 0, 1.0f);
}
// Paints the background of a right column card, so it has to be called before the card's texts and
// buttons. The outline follows the fill, or the fill would cover its inner half.
void card(const ControlRect& r, Rgba edge) {
    const Theme theme = current_palette();
    fill_rounded(r, theme[SCREENS], 10.0f);
    outline(r, with_alpha(edge, CARD_OUTLINE_ALPHA), 10.0f);
}

// [SECTION] Chat

void chat_log(const Ui& ui, EditorState& state, const AssistPageLayout& l) {
    const Theme theme = current_palette();
    const ControlRect& view = l.text_area;
    const float wrap = view.width() - 12;
    // The whole log is laid out each frame, hidden lines included, because the offsets and the
    // content height need every line's height.
    std::vector<LogLineLayout> lines;
    lines.reserve(state.assist_log.size());
    std::vector<float> heights;
    heights.reserve(state.assist_log.size());
    for (const AssistLine& line : state.assist_log) {
        lines.push_back(layout_log_line(ui, line, wrap, PAGE_LOG_FONTS));
        heights.push_back(lines.back().height);
    }
    const std::vector<float> offsets = log_line_offsets(heights, ASSIST_PAGE_LOG_GAP);
    // Offsets are line tops, so the last top plus the last height is the full content height. The
    // empty case is split off because back() needs an element.
    const float content = lines.empty() ? 0.0f : offsets.back() + heights.back();
    const float max_scroll = log_max_scroll(content, view.height());

    // Comes before the wheel and the clamp, so a scroll position set here is still brought into
    // range below.
    follow_new_log_lines(state.assist_log, state.log_len_seen, state.log_scroll, offsets);
    if (control_response(combine_id(area_id(), "assist_log"), view, Sense::Hover).hovered)
        state.log_scroll -= wheel_points();
    // Applies without wheel movement too: when the log gets shorter or the view taller, an old
    // position past the new end is pulled back, and to 0 when everything fits.
    state.log_scroll = std::clamp(state.log_scroll, 0.0f, max_scroll);

    if (max_scroll > 0.0f) {
        const ControlRect& track = l.track;
        const ControlRect hit{track.x0 - BAR_HIT_MARGIN, track.y0, track.x1 + BAR_HIT_MARGIN, track.y1};
        const ControlResponse bar =
            control_response(combine_id(area_id(), "assist_bar"), hit, Sense::ClickAndDrag);
        // The thumb is measured twice: here for the free travel that turns pointer movement into
        // scroll, and again after the drag so that it is drawn at this frame's position.
        const LogThumb before = log_thumb(track, view.height(), content, state.log_scroll);
        if (bar.dragged)
            state.log_scroll = log_drag_scroll(state.log_scroll, bar.dy, max_scroll, before.free_travel);
        fill_rounded(track, with_alpha(theme[METER_TRACK], TRACK_ALPHA), 2.0f);
        const LogThumb thumb = log_thumb(track, view.height(), content, state.log_scroll);
        fill_rounded({track.x0, thumb.top, track.x1, thumb.top + thumb.height}, theme[ACCENT_1], 2.0f);
    }

    if (lines.empty()) {
        painter_fit_text(ui_painter(ui), view.cx(), view.cy(), {1, 1}, PLACEHOLDER,
                         {FontFamily::Proportional, 14.0f}, theme[TEXT_DIM]);
        return;
    }
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    // Lines partly outside the view are still drawn and cut here. The last argument intersects
    // this rectangle with the current clip, so the log cannot paint outside its window either.
    dl.PushClipRect(v2(view.x0, view.y0), v2(view.x1, view.y1), true);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const float top = view.y0 + offsets[k] - state.log_scroll;
        // Skips lines wholly outside the view. With a view from 100 to 400, a line at 70 of height
        // 20 ends at 90 and is skipped; one at 90 ends at 110 and is drawn.
        if (top > view.y1 || top + lines[k].height < view.y0) continue;
        draw_log_line(ui, view.x0, top, lines[k], view);
    }
    dl.PopClipRect();
}

// The text of the chip clicked this frame, if any.
std::optional<std::string_view> chips(const Ui& ui, const AssistPageLayout& l) {
    const Theme theme = current_palette();
    const ImGuiID base = combine_id(area_id(), "achip");
    std::optional<std::string_view> clicked;
    // The layout's chip count indexes ASSIST_PAGE_CHIPS, so the table needs at least that many
    // entries. Each control's ID comes from its text, so the texts have to differ.
    for (std::size_t k = 0; k < l.chips.size(); ++k) {
        const std::string_view text = ASSIST_PAGE_CHIPS[k];
        const ControlRect& r = l.chips[k];
        const ControlResponse resp =
            learnable_control(ui, control_response(combine_id(base, text), r, Sense::Click), text);
        fill_rounded(r, theme[resp.hovered ? HOVER : PANELS_RAISED], 10.0f);
        outline(r, with_alpha(theme[ACCENT_3], CHIP_OUTLINE_ALPHA), 10.0f);
        painter_fit_text(ui_painter(ui), r.cx(), r.cy(), {1, 1}, text, {FontFamily::Proportional, 11.5f},
                         theme[TEXT]);
        if (resp.clicked) clicked = text;
    }
    return clicked;
}

// Shorthand for buttons that share the same last two arguments. FIX IT calls button_at itself
// because it passes true and the highlight colour.
bool plain_button(const Ui& ui, const ControlRect& r, std::string_view caption) {
    return button_at(ui, r, caption, false, Rgba{}).clicked;
}

// [SECTION] Right column

void listen_card(const Ui& ui, EditorState& state, const AssistPageLayout& l,
                 std::optional<std::string>& send) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const ControlRect& c = l.listen_card;
    card(c, theme[ACCENT_1]);
    painter_fit_text(painter, c.x0 + 12, c.y0 + 14, {0, 1}, "LISTEN & DIAGNOSE", HEADING, theme[ACCENT_1]);
    draw_fit_text(painter, c.x0 + 12, c.y0 + 34, {0, 1}, "Sing ~8 s: I check level, mud,", SMALL,
                  theme[TEXT_DIM], CARD_TEXT_WIDTH);
    draw_fit_text(painter, c.x0 + 12, c.y0 + 48, {0, 1}, "harshness, S, noise and room.", SMALL,
                  theme[TEXT_DIM], CARD_TEXT_WIDTH);

    const ControlRect& row = l.action_row;
    // The action row has two forms: a LISTEN button while idle, and during a run a progress bar
    // that is itself the cancel button.
    if (!state.diagnose_running) {
        if (plain_button(ui, row, "LISTEN")) send = "listen";
        return;
    }
    const float seconds = listen_seconds(state);
    fill_rounded(row, theme[METER_TRACK], 6.0f);
    // Halfway through the run this is 0.5 and half the row is filled. The clamp keeps the bar
    // inside the row when the seconds pass the run length.
    const float done = std::clamp(seconds / LISTEN_RUN_SECONDS, 0.0f, 1.0f);
    if (done > 0.0f)
        fill_rounded({row.x0, row.y0, row.x0 + done * row.width(), row.y1},
                     with_alpha(theme[ACCENT_1], PROGRESS_ALPHA), 6.0f);
    painter_fit_text_owned(painter, row.cx(), row.cy(), {1, 1},
                           fmt::format("LISTENING\u2026 {:.0f} / {:.0f} s", seconds, LISTEN_RUN_SECONDS),
                           {FontFamily::Proportional, 12.0f}, theme[TEXT]);
    const ControlResponse cancel = learnable_control(
        ui, control_response(combine_id(area_id(), "diag_cancel"), row, Sense::Click), "Cancel");
    // Cancelling acts at once and does not go through `send`, unlike LISTEN.
    if (cancel.clicked) cancel_listen_diagnosis(state);
    // The bar moves with the voice heard, not with the pointer.
    request_repaint(state, std::chrono::milliseconds{0});
}

void coach_card(const Ui& ui, EditorState& state, const CoachCardLayout& l,
                std::optional<std::string>& send) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const ControlRect& c = l.card;
    card(c, theme[ACCENT_3]);
    painter_fit_text(painter, c.x0 + 12, c.y0 + 14, {0, 1}, "COACH", HEADING, theme[ACCENT_3]);
    if (!state.coach_step) {
        painter_fit_text(painter, c.x0 + 12, c.y0 + 34, {0, 1}, "Step by step through a chain.", SMALL,
                         theme[TEXT_DIM]);
        if (plain_button(ui, l.coach_me, "COACH ME")) send = "coach me";
        return;
    }
    // Called before the step is read, so the card shows the step this call leaves. It has to leave
    // coach_step set, since the next line dereferences it.
    follow_coach_step(state);
    // Steps count from 0 and a stored step past the end shows the last one. The label adds 1, so
    // index 0 reads as step 1.
    const std::size_t s = std::min<std::size_t>(*state.coach_step, COACH_STEP_COUNT - 1);
    const CoachStep& step = coach_steps[s];
    painter_fit_text_owned(painter, c.x0 + 12, c.y0 + 34, {0, 1},
                           fmt::format("Step {} of {}", s + 1, COACH_STEP_COUNT), SMALL, theme[TEXT_DIM]);
    draw_fit_text(painter, c.x0 + 12, c.y0 + 52, {0, 1}, step.title, {FontFamily::Proportional, 14.0f},
                  theme[TEXT], CARD_TEXT_WIDTH);
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    // One dot per step, 14 apart, lit up to and including the current one: at index 2 the first
    // three are lit.
    for (std::size_t i = 0; i < COACH_STEP_COUNT; ++i)
        dl.AddCircleFilled(v2(c.x0 + 16 + 14 * static_cast<float>(i), c.y0 + 72), 4.0f,
                           im_color(theme[i <= s ? ACCENT_3 : METER_TRACK]));

    if (plain_button(ui, l.main, coach_main_caption(s, state.diagnose_running))) {
        // LISTENING… sends nothing while the run goes on.
        if (!step.listen_step)
            send = "fix it";
        else if (!state.diagnose_running)
            send = "listen";
    }
    // The button comes first in the condition so that it is drawn on the first step as well; there
    // a click sends nothing. Testing s first would make BACK vanish.
    if (plain_button(ui, l.back, "BACK") && s > 0) send = "back";
    if (plain_button(ui, l.next, coach_next_caption(s))) send = "next";
    if (plain_button(ui, l.stop, "STOP COACHING")) send = "stop coaching";
}

void last_changes_card(const Ui& ui, const EditorState& state, const AssistPageLayout& l, float bottom,
                       std::optional<std::string>& send) {
    // The layout decides whether this card exists. It has to supply `undo` whenever it supplies
    // `last_changes`, because the button below dereferences it without a check.
    if (!l.last_changes) return;
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const ControlRect& c = *l.last_changes;
    card(c, theme[ACCENT_2]);
    painter_fit_text(painter, c.x0 + 12, c.y0 + 14, {0, 1}, "LAST CHANGES", HEADING, theme[ACCENT_2]);
    if (state.last_changes.empty())
        painter_fit_text(painter, c.x0 + 12, c.y0 + 34, {0, 1}, "nothing yet", SMALL, theme[TEXT_DIM]);
    float y = c.y0 + 34;
    for (const std::string& line : state.last_changes) {
        // Tested before each line is drawn, so a list too long for the card loses its tail and
        // keeps its first entries.
        if (y > last_changes_lowest_line(bottom)) break;
        draw_fit_text(painter, c.x0 + 12, y, {0, 1}, line, SMALL, theme[TEXT], CARD_TEXT_WIDTH);
        y += LAST_CHANGES_LINE_STEP;
    }
    // Stays available with an empty list: "nothing yet" replaces only the lines.
    if (plain_button(ui, *l.undo, "UNDO")) send = "undo";
}

}  // namespace

void assist_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    // Runs before the layout is computed, so whatever it changes in the state already counts for
    // this frame's page.
    finish_listen_diagnosis(state);
    // Paired with the PopID after the last card; a return between the two would leave ImGui's ID
    // stack unbalanced.
    ImGui::PushID("assist_page");
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    // Pending fixes and an active coach step both shape the layout, which is computed once and
    // shared by every part of the page.
    const AssistPageLayout l =
        assist_page_layout(rect, !state.pending_fixes.empty(), state.coach_step.has_value());
    // Holds one request per frame. The parts below write to it in drawing order, so a later
    // control's text replaces an earlier one.
    std::optional<std::string> send;

    draw_raised_panel(painter, rect, theme[PANELS], 14);
    draw_glow_text(painter, rect.x0 + 18, rect.y0 + 24, {0, 1}, "KELD ASSIST",
                   {FontFamily::Proportional, 20.0f}, theme[TEXT]);
    draw_fit_text(painter, rect.x0 + 150, rect.y0 + 25, {0, 1}, SUBTITLE, {FontFamily::Proportional, 11.5f},
                  theme[TEXT_DIM], rect.width() - 280);
    // Only clears the flag; the rest of the page is still drawn in this frame.
    if (plain_button(ui, l.close, "CLOSE")) state.assist_open = false;

    fill_rounded(l.log_box, theme[SCREENS], 10.0f);
    chat_log(ui, state, l);

    // Set either by the input field, which takes it by reference, or by the SEND button, so both
    // lead to the same step below.
    bool submit = false;
    assist_input_field(ui, state.assist_input, l.input, submit, PAGE_INPUT);
    if (plain_button(ui, l.send, "SEND")) submit = true;
    // The request leaves the field whatever it holds; the dispatcher ignores a blank one.
    if (submit) send = std::exchange(state.assist_input, {});
    // The chip's view is copied into a string, since `send` owns its text and is moved into the
    // dispatcher.
    if (const auto chip = chips(ui, l)) send = std::string(*chip);

    listen_card(ui, state, l, send);
    // The button exists only when the layout has a place for it, and its caption counts the
    // pending fixes: three give "FIX IT (3 changes)".
    if (l.fix_it && button_at(ui, *l.fix_it, fmt::format("FIX IT ({} changes)", state.pending_fixes.size()),
                              true, theme[HIGHLIGHT])
                        .clicked)
        send = "fix it";
    coach_card(ui, state, l.coach, send);
    last_changes_card(ui, state, l, rect.y1, send);
    ImGui::PopID();

    // Typed text, chips and buttons all arrive here as plain words, so typing "undo" takes the
    // same path as the UNDO button. A new button therefore needs a text the dispatcher
    // understands.
    if (send) assist_handle_request(state, setter, std::move(*send), find_assist_chain);
}

}  // namespace keld
