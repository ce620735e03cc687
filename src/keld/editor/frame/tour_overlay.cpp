/*
 * Draws one step of a guided tour over the whole editor: a dark layer with a hole at the
 * spotlight, a card with text and buttons, and a control behind them that takes the remaining
 * clicks. draw_tour finds the running step, applies its tab action and hands the card's inputs to
 * tour_card, which opens a window the size of the screen. The navigation buttons don't act where
 * they are drawn; they set fields in TourCardActions, which apply_tour_outcome receives together
 * with the keys once drawing is over. The tour-at-start setting stands apart: its two switches
 * read and write it directly.
 */
#include "keld/editor/frame/tour_overlay.h"

#include <array>
#include <string>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/assistant/tour_card_layout.h"
#include "keld/editor/assistant/tour_files.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/text_wrap.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"

namespace keld {

namespace {

constexpr std::uint8_t DIM_ALPHA = 170, TOUR_SHADOW_ALPHA = 160;
constexpr float SPOT_GROW = 4.0f, SPOT_RADIUS = 10.0f, SPOT_STROKE = 2.0f;
constexpr float CARD_RADIUS = 12.0f, CARD_OUTLINE = 1.5f, SHADOW_DROP = 6.0f;
constexpr float PAD = TOUR_CARD_PADDING;
constexpr float BODY_SIZE = 12.5f;
constexpr float BUTTON_ROW = 38.0f;  // the bottom button row's top stands this far above the card's bottom
constexpr std::string_view CHECKBOX_CAPTION = "Show this tour when ZT KELD opens";
constexpr std::string_view TOUR_AT_START_HINT =
    "Show the tour each time ZT KELD opens. Click to turn it on or off";

// Font and pixel size travel together because wrapping, line height and drawing must use the same
// pair; otherwise lines would be wrapped for one width and drawn at another.
struct BodyFont {
    ImFont* font = nullptr;
    float pixels = 0.0f;
};
// Falls back to ImGui's current font when the editor's font is missing, so card can dereference
// the pointer. The size is scaled to match: at a font_scale of 2 the body is 25 pixels high.
BodyFont body_font(const Ui& ui) {
    ImFont* font = editor_font(ui.fonts, BODY_SIZE).font;
    return {font != nullptr ? font : ImGui::GetFont(), BODY_SIZE * ui.fonts.font_scale};
}

// Skips empty and inverted rectangles, which dim produces when the hole reaches past the screen: a
// spotlight starting at x = 2 grows to -2, and the strip from 0 to -2 must not be painted.
void fill(ImDrawList& dl, float x0, float y0, float x1, float y1, ImU32 colour) {
    if (x1 > x0 && y1 > y0) dl.AddRectFilled(v2(x0, y0), v2(x1, y1), colour);
}

// Black at alpha 170 over the screen, with the spotlight grown by 4 points left clear and outlined.
void dim(ImDrawList& dl, const ControlRect& w, const std::optional<ControlRect>& spot, Rgba outline) {
    const ImU32 black = IM_COL32(0, 0, 0, DIM_ALPHA);
    if (!spot) {
        fill(dl, w.x0, w.y0, w.x1, w.y1, black);
        return;
    }
    const ControlRect g{spot->x0 - SPOT_GROW, spot->y0 - SPOT_GROW, spot->x1 + SPOT_GROW,
                        spot->y1 + SPOT_GROW};
    // Four strips surround the hole. The upper and lower ones span the full width and the side
    // ones only the hole's height, so they don't overlap; the black is translucent, and an overlap
    // would show as a darker band.
    fill(dl, w.x0, w.y0, w.x1, g.y0, black);
    fill(dl, w.x0, g.y1, w.x1, w.y1, black);
    fill(dl, w.x0, g.y0, g.x0, g.y1, black);
    fill(dl, g.x1, g.y0, w.x1, g.y1, black);
    dl.AddRect(v2(g.x0, g.y0), v2(g.x1, g.y1), im_color(outline), SPOT_RADIUS, 0, SPOT_STROKE);
}

// The welcome step's tour-at-start row: the box with its tick and the caption; a click flips the
// file, which is read again every frame.
void tour_at_start_checkbox(const Ui& ui, const Theme& theme, float x, float t) {
    // The click area takes in the caption's side as well as the box, so a click beside the box
    // flips the setting too.
    const ControlRect row{x + PAD, t + 2, x + 244, t + 24};
    const ControlResponse r = control_response(combine_id(area_id(), "tour_at_start"), row, Sense::Click);
    // The click below writes the opposite of the value shown in this frame, and the tick follows
    // when the setting is read again in the next one.
    const bool on = tour_at_start_enabled();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const float m = t + 13;
    const ControlRect box{x + 14, m - 8, x + 30, m + 8};
    dl.AddRect(v2(box.x0, box.y0), v2(box.x1, box.y1), im_color(theme[r.hovered ? ACCENT_1 : TEXT_DIM]), 3.0f,
               0, 1.5f);
    if (on) {
        // Left end, low corner and right end of the tick. In a box from 0 to 16 these are (3.5,
        // 8), (7, 12) and (13, 3.5).
        const std::array<ImVec2, 3> tick{v2(box.x0 + 3.5f, box.cy()), v2(box.cx() - 1, box.y1 - 4),
                                         v2(box.x1 - 3, box.y0 + 3.5f)};
        dl.AddPolyline(tick.data(), 3, im_color(theme[ACCENT_1]), ImDrawFlags_None, 2.0f);
    }
    painter_fit_text(ui_painter(ui), box.x1 + 8, m, {0, 1}, CHECKBOX_CAPTION,
                     {FontFamily::Proportional, 11.5f}, theme[TEXT]);
    if (r.clicked) set_tour_at_start(!on);
}

void chapter_row(const Ui& ui, const Theme& theme, const TourCardInputs& in, const ControlRect& card, float t,
                 TourCardActions& actions) {
    // A missing neighbour chapter is tested before its name is used, so at either end of the tour
    // that button is neither drawn nor dereferenced. A click asks for a jump to the first step of
    // the chapter it names.
    const TourChapterRow row = tour_chapter_row(in.steps, in.index);
    if (row.previous && button_at(ui, {card.x0 + PAD, t - 30, card.x0 + 124, t - 8},
                                  fmt::format("\u25c0 {}", row.previous->name), false, theme[ACCENT_1])
                            .clicked)
        actions.jump = row.previous->first;
    painter_fit_text(ui_painter(ui), card.cx(), t - 19, {1, 1}, row.current.name,
                     {FontFamily::Proportional, 11.0f}, theme[ACCENT_2]);
    if (row.next && button_at(ui, {card.x1 - 124, t - 30, card.x1 - PAD, t - 8},
                              fmt::format("{} \u25b6", row.next->name), false, theme[ACCENT_1])
                        .clicked)
        actions.jump = row.next->first;
}

void card_buttons(const Ui& ui, const Theme& theme, const TourCardInputs& in, const ControlRect& card,
                  float t, TourCardActions& actions) {
    const float x = card.x0, r = card.x1;
    // The first step offers a choice instead of navigation: it returns early, so NEXT, BACK and
    // the key-like SKIP of later steps aren't drawn. Its own SKIP closes the tour in the same way.
    if (in.first) {
        if (button_at(ui, {x + PAD, t - 52, x + 209, t - 22}, "QUICK TOUR \u00b7 1 min", false,
                      theme[ACCENT_1])
                .clicked)
            actions.choice = TourChoice::Quick;
        const float half = x + card.width() / 2;
        if (button_at(ui, {half + 6, t - 52, half + 201, t - 22}, "FULL TOUR \u00b7 everything", true,
                      theme[ACCENT_1])
                .clicked)
            actions.choice = TourChoice::Full;
        tour_at_start_checkbox(ui, theme, x, t);
        if (button_at(ui, {r - 84, t, r - PAD, t + 26}, "SKIP", false, theme[ACCENT_1]).clicked)
            actions.close = true;
        return;
    }
    // Adding to the index instead of subtracting from the size avoids unsigned wrap-around when
    // there are no steps. With 5 steps, index 4 gives 5 >= 5 and is the last.
    const bool last = in.index + 1 >= in.steps.size();
    // DONE reports the same action as NEXT, so ending the tour after the last step is left to
    // whoever handles the actions.
    if (button_at(ui, {r - 96, t, r - PAD, t + 26}, last ? "DONE" : "NEXT", true, theme[ACCENT_1]).clicked)
        actions.next = true;
    if (button_at(ui, {r - 184, t, r - 104, t + 26}, "BACK", false, theme[ACCENT_1]).clicked)
        actions.back = true;
    if (!last && button_at(ui, {x + PAD, t, x + 84, t + 26}, "SKIP", false, theme[ACCENT_1]).clicked)
        actions.close = true;
}

void card(const Ui& ui, const TourCardInputs& in, TourCardActions& actions) {
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dim(dl, in.screen, in.spotlight, theme[ACCENT_1]);

    const float width = in.first ? TOUR_CARD_WIDTH_FIRST : TOUR_CARD_WIDTH;
    const BodyFont f = body_font(ui);
    // The text is wrapped before the card is placed, because the number of lines sets the body
    // height, that sets the card's size, and the size sets its rectangle. The positions below are
    // measured from that rectangle.
    const std::vector<std::string_view> lines = wrap_at_spaces(*f.font, f.pixels, in.text, width - 2 * PAD);
    // One line takes exactly the font's pixel size, so 4 lines at 12.5 need 50. The drawing loop
    // below steps by the same amount; change both together or the text won't fit the height
    // reserved for it.
    const float body_height = static_cast<float>(lines.size()) * f.pixels;
    const ControlRect c =
        tour_card_rect(in.screen, in.spotlight, tour_card_size(body_height, in.first, in.full));
    // The top of the bottom button row. The chapter row and the choice buttons sit at negative
    // offsets from it, so they follow the card's bottom edge however long the text is.
    const float t = c.y1 - BUTTON_ROW;

    dl.AddRectFilled(v2(c.x0, c.y0 + SHADOW_DROP), v2(c.x1, c.y1 + SHADOW_DROP),
                     IM_COL32(0, 0, 0, TOUR_SHADOW_ALPHA), CARD_RADIUS);
    dl.AddRectFilled(v2(c.x0, c.y0), v2(c.x1, c.y1), im_color(theme[PANELS]), CARD_RADIUS);
    dl.AddRect(v2(c.x0, c.y0), v2(c.x1, c.y1), im_color(theme[ACCENT_1]), CARD_RADIUS, 0, CARD_OUTLINE);
    const Painter painter = ui_painter(ui);
    painter_fit_text(painter, c.x0 + PAD, c.y0 + 18, {0, 1}, in.title, {FontFamily::Proportional, 14.0f},
                     theme[ACCENT_1]);
    painter_fit_text_owned(painter, c.x1 - PAD, c.y0 + 18, {2, 1},
                           fmt::format("{} / {}", in.index + 1, in.steps.size()),
                           {FontFamily::Proportional, 10.5f}, theme[TEXT_DIM]);
    float top = c.y0 + 36;
    // An empty line draws nothing but still moves top down, which keeps blank lines between
    // paragraphs. The end pointer is passed because a string_view need not end in a null
    // character.
    for (const std::string_view line : lines) {
        if (!line.empty())
            dl.AddText(f.font, f.pixels, v2(c.x0 + PAD, top), im_color(theme[TEXT]), line.data(),
                       line.data() + line.size());
        top += f.pixels;
    }
    // Left out on the first step, where the choice buttons reach down to t - 22 and would overlap
    // the chapter row, which starts at t - 30.
    if (in.full && !in.first) chapter_row(ui, theme, in, c, t, actions);
    card_buttons(ui, theme, in, c, t, actions);
}

TourKeys tour_keys() {
    // The false turns key repeat off, so holding an arrow key moves one step and doesn't race
    // through the tour.
    const auto pressed = [](ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); };
    return {.next = pressed(ImGuiKey_RightArrow) || pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter),
            .back = pressed(ImGuiKey_LeftArrow),
            .close = pressed(ImGuiKey_Escape)};
}

}  // namespace

void tour_card(const Ui& ui, const TourCardInputs& in, TourCardActions& actions) {
    const ControlRect& w = in.screen;
    ImGui::SetNextWindowPos(v2(w.x0, w.y0));
    ImGui::SetNextWindowSize(v2(w.width(), w.height()));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, v2(0, 0));
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav |
                                       ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse;
    if (ImGui::Begin("##tour", nullptr, FLAGS)) {
        // Repeated each frame, since other windows such as the tempo popup also bring themselves
        // to the front and the last call wins.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        card(ui, in, actions);
        // Last, so the card's buttons keep the pointer: everything else under the overlay is
        // claimed here and does nothing.
        (void)control_response(combine_id(area_id(), "tour overlay"), w, Sense::ClickAndDrag);
    }
    ImGui::End();
    // Must match the two style variables and one colour pushed above. The pops stand outside the
    // if, because the pushes happen whether or not Begin returns true.
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
}

void draw_tour(const Ui& ui, EditorState& state, const ControlRect& screen) {
    if (!tour_step_index(state)) return;
    apply_tour_tab_action(state);
    const std::size_t i = *tour_step_index(state);
    const std::span<const TourStep> steps = tour_steps_of(state);
    const TourStep& step = steps[i];
    TourCardActions actions;
    tour_card(ui,
              {.screen = screen,
               .spotlight = tour_spotlight(step, tour_areas(state)),
               .first = i == 0,
               .title = step.title,
               .text = step.text,
               .full = state.tour_full,
               .index = i,
               .steps = steps},
              actions);
    // Applied after drawing, so one step is shown for the whole frame and a change of step appears
    // in the next. The keys are read here, apart from the card's controls, so they don't depend on
    // where the pointer is.
    apply_tour_outcome(state, actions, tour_keys());
}

void tour_at_start_button(const Ui& ui, EditorState& state, const ControlRect& rect) {
    // Read anew each frame instead of being kept in the state, so this switch and the card's
    // checkbox show the same setting.
    const bool on = tour_at_start_enabled();
    const ControlResponse r =
        button_at(ui, rect, on ? "TOUR AT START: ON" : "TOUR AT START: OFF", on, current_palette()[ACCENT_3]);
    if (r.hovered) state.hint = TOUR_AT_START_HINT;
    if (r.clicked) set_tour_at_start(!on);
}

}  // namespace keld
