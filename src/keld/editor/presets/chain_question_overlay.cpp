#include "keld/editor/presets/chain_question_overlay.h"

#include <array>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/floating_window.h"

namespace keld {

namespace {

constexpr float PAD = 16.0f;
constexpr float TITLE_Y = 20.0f, TITLE_SIZE = 15.0f;
constexpr float TEXT_Y = 40.0f, TEXT_SIZE = 12.5f;
constexpr float TEXT_WRAP = KEEP_CHAIN_PANEL_WIDTH - 2 * PAD;  // 408
constexpr float TICK_SIZE = 16.0f, TICK_GAP = 8.0f, TICK_TEXT_SIZE = 12.0f;
constexpr float TICK_ROW_WIDTH = 200.0f, TICK_ROW_HEIGHT = 22.0f, TICK_ROW_ABOVE_BOTTOM = 74.0f;
constexpr float BUTTON_WIDTH = 196.0f, BUTTON_HEIGHT = 30.0f, BUTTONS_ABOVE_BOTTOM = 42.0f;
constexpr float PANEL_RADIUS = 10.0f, PANEL_OUTLINE = 1.5f;

// The tick and its caption; a click anywhere on the row flips it.
void never_tick(const Ui& ui, const ControlRect& row, bool& never) {
    const ControlResponse r = control_response(combine_id(area_id(), "never"), row, Sense::Click);
    if (r.clicked) never = !never;
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const float y0 = row.cy() - TICK_SIZE / 2;
    const ImVec2 b0(row.x0, y0), b1(row.x0 + TICK_SIZE, y0 + TICK_SIZE);
    dl.AddRectFilled(b0, b1, im_color(never ? theme[ACCENT_1] : theme[r.hovered ? HOVER : PANELS_RAISED]),
                     3.0f);
    dl.AddRect(b0, b1, im_color(theme[never ? ACCENT_1 : EDGES]), 3.0f, 0, 1.0f);
    if (never) {
        const std::array<ImVec2, 3> check{v2(b0.x + 3.5f, b0.y + 8.5f), v2(b0.x + 6.5f, b0.y + 11.5f),
                                          v2(b0.x + 12.5f, b0.y + 4.5f)};
        dl.AddPolyline(check.data(), 3, im_color(theme[TEXT]), ImDrawFlags_None, 2.0f);
    }
    painter_fit_text(ui_painter(ui), row.x0 + TICK_SIZE + TICK_GAP, row.cy(), {0, 1}, "Don't ask me again",
                     {FontFamily::Proportional, TICK_TEXT_SIZE}, theme[TEXT]);
}

}  // namespace

std::optional<ChainChoice> keep_chain_dialog(const Ui& ui, float cx, float cy, const ChainQuestion& question,
                                             bool& never) {
    const Theme theme = current_palette();
    const float x = cx - KEEP_CHAIN_PANEL_WIDTH / 2, y = cy - KEEP_CHAIN_PANEL_HEIGHT / 2;
    const float right = x + KEEP_CHAIN_PANEL_WIDTH, bottom = y + KEEP_CHAIN_PANEL_HEIGHT;
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.AddRectFilled(v2(x, y), v2(right, bottom), im_color(theme[PANELS]), PANEL_RADIUS);
    dl.AddRect(v2(x, y), v2(right, bottom), im_color(theme[ACCENT_1]), PANEL_RADIUS, 0, PANEL_OUTLINE);

    draw_glow_text(ui_painter(ui), x + PAD, y + TITLE_Y, {0, 0}, "KEEP YOUR CHAIN?",
                   {FontFamily::Proportional, TITLE_SIZE}, theme[ACCENT_1]);
    const std::string text = keep_chain_text(question);
    ImFont* font = editor_font(ui.fonts, TEXT_SIZE).font;
    if (font == nullptr) font = ImGui::GetFont();
    dl.AddText(font, TEXT_SIZE * ui.fonts.font_scale, v2(x + PAD, y + TEXT_Y), im_color(theme[TEXT]),
               text.data(), text.data() + text.size(), TEXT_WRAP);

    const float tick_y = bottom - TICK_ROW_ABOVE_BOTTOM;
    never_tick(ui, {x + PAD, tick_y, x + PAD + TICK_ROW_WIDTH, tick_y + TICK_ROW_HEIGHT}, never);

    const float by = bottom - BUTTONS_ABOVE_BOTTOM;
    std::optional<ChainChoice> choice;
    if (button_at(ui, {x + PAD, by, x + PAD + BUTTON_WIDTH, by + BUTTON_HEIGHT}, "KEEP MY CHAIN", false,
                  theme[ACCENT_1])
            .clicked)
        choice = ChainChoice::keep;
    // The primary answer, in the accent style.
    if (button_at(ui, {right - PAD - BUTTON_WIDTH, by, right - PAD, by + BUTTON_HEIGHT}, "STANDARD CHAIN",
                  true, theme[ACCENT_1])
            .clicked)
        choice = ChainChoice::standard;
    return choice;
}

void keep_chain_question(const Ui& ui, EditorState& state, float cx, float cy) {
    if (!state.chain_question) return;
    const ControlRect box{cx - KEEP_CHAIN_PANEL_WIDTH / 2, cy - KEEP_CHAIN_PANEL_HEIGHT / 2,
                          cx + KEEP_CHAIN_PANEL_WIDTH / 2, cy + KEEP_CHAIN_PANEL_HEIGHT / 2};
    std::optional<ChainChoice> choice;
    floating_window("##keep your chain", box, [&] {
        choice = keep_chain_dialog(ui, cx, cy, *state.chain_question, state.chain_question_never);
    });
    if (!choice && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
        choice = ChainChoice::keep;
    if (choice) answer_chain_question(state, *choice);
}

}  // namespace keld
