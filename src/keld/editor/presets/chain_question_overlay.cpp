#include "keld/editor/presets/chain_question_overlay.h"

#include <array>
#include <cfloat>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"

namespace keld {

namespace {

constexpr float PAD = 16.0f;
constexpr float TITLE_Y = 18.0f, TEXT_Y = 40.0f;
constexpr float TEXT_SIZE = 12.0f;
constexpr float GAP = 12.0f;
constexpr float TICK_SIZE = 16.0f, TICK_ROW_HEIGHT = 20.0f;
constexpr float BUTTON_HEIGHT = 30.0f, BUTTON_GAP = 8.0f;
constexpr float PANEL_RADIUS = 10.0f, PANEL_OUTLINE = 1.5f;

// The tick and its label; a click anywhere on the row flips it.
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
    painter_fit_text(ui_painter(ui), row.x0 + TICK_SIZE + 8, row.cy(), {0, 1}, "Don't ask me again",
                     {FontFamily::Proportional, 11.5f}, theme[TEXT]);
}

}  // namespace

std::optional<ChainChoice> keep_chain_dialog(const Ui& ui, float x, float y, const ChainQuestion& question,
                                             bool& never, float& height) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const float inner = KEEP_CHAIN_PANEL_WIDTH - 2 * PAD;
    draw_glow_text(painter, x + PAD, y + TITLE_Y, {0, 1}, "KEEP YOUR CHAIN?",
                   {FontFamily::Proportional, 16.0f}, theme[ACCENT_1]);

    // The body wraps to the panel; its height decides where the tick and the buttons go.
    const std::string text = keep_chain_text(question);
    ImFont* font = editor_font(ui.fonts, TEXT_SIZE).font;
    if (font == nullptr) font = ImGui::GetFont();
    const float size = TEXT_SIZE * ui.fonts.font_scale;
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, inner, text.data(), text.data() + text.size());
    ImGui::GetWindowDrawList()->AddText(font, size, v2(x + PAD, y + TEXT_Y), im_color(theme[TEXT]),
                                        text.data(), text.data() + text.size(), inner);

    const float tick_y = y + TEXT_Y + extent.y + GAP;
    never_tick(ui, {x + PAD, tick_y, x + PAD + inner, tick_y + TICK_ROW_HEIGHT}, never);

    const float by = tick_y + TICK_ROW_HEIGHT + GAP;
    const float half = (inner - BUTTON_GAP) / 2;
    std::optional<ChainChoice> choice;
    if (button_at(ui, {x + PAD, by, x + PAD + half, by + BUTTON_HEIGHT}, "KEEP MY CHAIN", false,
                  theme[ACCENT_1])
            .clicked)
        choice = ChainChoice::keep;
    if (button_at(ui, {x + PAD + half + BUTTON_GAP, by, x + PAD + inner, by + BUTTON_HEIGHT},
                  "STANDARD CHAIN", false, theme[ACCENT_2])
            .clicked)
        choice = ChainChoice::standard;
    height = by + BUTTON_HEIGHT + PAD - y;
    return choice;
}

void keep_chain_question(const Ui& ui, EditorState& state, float x, float y) {
    if (!state.chain_question) return;
    const Theme theme = current_palette();
    ImGui::SetNextWindowPos(v2(x, y));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, v2(0, 0));
    constexpr ImGuiWindowFlags FLAGS =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBackground;
    // The body's height is known only once it is laid out: last frame's size is kept per window.
    ImGuiStorage& memory = toolkit_memory();
    const ImGuiID height_key = combine_id(combine_id(0, "keep chain"), "height");
    const float last_height = memory.GetFloat(height_key, 200.0f);
    ImGui::SetNextWindowSize(v2(KEEP_CHAIN_PANEL_WIDTH, last_height));
    std::optional<ChainChoice> choice;
    if (ImGui::Begin("##keep your chain", nullptr, FLAGS)) {
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        ImDrawList& dl = *ImGui::GetWindowDrawList();
        // The panel first: its channel sits below the body painted after it.
        dl.ChannelsSplit(2);
        dl.ChannelsSetCurrent(1);
        float height = last_height;
        choice = keep_chain_dialog(ui, x, y, *state.chain_question, state.chain_question_never, height);
        dl.ChannelsSetCurrent(0);
        dl.AddRectFilled(v2(x, y), v2(x + KEEP_CHAIN_PANEL_WIDTH, y + height), im_color(theme[PANELS]),
                         PANEL_RADIUS);
        dl.AddRect(v2(x, y), v2(x + KEEP_CHAIN_PANEL_WIDTH, y + height), im_color(theme[ACCENT_1]),
                   PANEL_RADIUS, 0, PANEL_OUTLINE);
        dl.ChannelsMerge();
        memory.SetFloat(height_key, height);
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    if (!choice && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
        choice = ChainChoice::keep;
    if (choice) answer_chain_question(state, *choice);
}

}  // namespace keld
