#include "keld/editor/frame/editor_style.h"

#include <imgui.h>

#include "keld/editor/core/palette.h"

namespace keld {

namespace {

ImVec4 color(Rgba c) noexcept {
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
            static_cast<float>(c.b) / 255.0f, static_cast<float>(c.a) / 255.0f};
}

// The dark base: panels and windows, the non-interactive, active and open states.
constexpr Rgba BASE_FILL{27, 27, 27, 255};
constexpr Rgba BASE_OUTLINE{60, 60, 60, 255};
constexpr Rgba WEAK_HOVER_FILL{70, 70, 70, 255};
constexpr Rgba ACTIVE_FILL{55, 55, 55, 255};
constexpr Rgba OPEN_WEAK_FILL{45, 45, 45, 255};
constexpr Rgba IDLE_STROKE{180, 180, 180, 255};
constexpr Rgba HOVER_STROKE{240, 240, 240, 255};
constexpr Rgba WHITE{255, 255, 255, 255};
constexpr Rgba DISABLED_TEXT{140, 140, 140, 255};
constexpr Rgba MODAL_SHADE{0, 0, 0, 96};

constexpr int SELECTION_ALPHA = 140;
constexpr float WINDOW_ROUNDING = 6.0f;
constexpr float WIDGET_ROUNDING = 2.0f;

}  // namespace

void apply_editor_style(ImGuiStyle& style) noexcept {
    // Fresh dark colours: nothing of an earlier theme survives.
    ImGui::StyleColorsDark(&style);
    ImVec4* c = style.Colors;
    c[ImGuiCol_WindowBg] = color(BASE_FILL);
    c[ImGuiCol_ChildBg] = color(BASE_FILL);
    c[ImGuiCol_PopupBg] = color(BASE_FILL);
    c[ImGuiCol_MenuBarBg] = color(BASE_FILL);
    c[ImGuiCol_TitleBg] = color(BASE_FILL);
    c[ImGuiCol_TitleBgActive] = color(BASE_FILL);
    c[ImGuiCol_TitleBgCollapsed] = color(BASE_FILL);
    c[ImGuiCol_Separator] = color(BASE_OUTLINE);
    c[ImGuiCol_TextDisabled] = color(DISABLED_TEXT);
    c[ImGuiCol_ScrollbarBg] = color(BASE_FILL);
    c[ImGuiCol_ScrollbarGrab] = color(BASE_OUTLINE);
    c[ImGuiCol_ScrollbarGrabHovered] = color(WEAK_HOVER_FILL);
    c[ImGuiCol_ScrollbarGrabActive] = color(ACTIVE_FILL);
    c[ImGuiCol_ButtonActive] = color(ACTIVE_FILL);
    c[ImGuiCol_FrameBgActive] = color(ACTIVE_FILL);
    c[ImGuiCol_HeaderActive] = color(ACTIVE_FILL);
    c[ImGuiCol_Header] = color(OPEN_WEAK_FILL);  // an open drop-down's selected row
    c[ImGuiCol_CheckMark] = color(HOVER_STROKE);
    c[ImGuiCol_SliderGrab] = color(IDLE_STROKE);
    c[ImGuiCol_SliderGrabActive] = color(WHITE);
    c[ImGuiCol_SeparatorHovered] = color(HOVER_STROKE);
    c[ImGuiCol_SeparatorActive] = color(WHITE);
    c[ImGuiCol_ResizeGrip] = color(BASE_OUTLINE);
    c[ImGuiCol_ResizeGripHovered] = color(HOVER_STROKE);
    c[ImGuiCol_ResizeGripActive] = color(WHITE);
    c[ImGuiCol_ModalWindowDimBg] = color(MODAL_SHADE);
    style.WindowRounding = WINDOW_ROUNDING;
    style.PopupRounding = WINDOW_ROUNDING;
    style.ChildRounding = WINDOW_ROUNDING;
    style.FrameRounding = WIDGET_ROUNDING;
    style.GrabRounding = WIDGET_ROUNDING;
    style.WindowBorderSize = 1.0f;
    style.PopupBorderSize = 1.0f;
    style.FrameBorderSize = 1.0f;

    // The theme's part.
    const Theme theme = current_palette();
    c[ImGuiCol_Text] = color(theme[TEXT]);
    c[ImGuiCol_Button] = color(theme[PANELS_RAISED]);
    c[ImGuiCol_Border] = color(theme[EDGES]);
    c[ImGuiCol_ButtonHovered] = color(theme[HOVER]);
    c[ImGuiCol_FrameBgHovered] = color(theme[HOVER]);
    c[ImGuiCol_HeaderHovered] = color(theme[HOVER]);
    // ImGui blends with straight alpha: the slot's colour at alpha 140 as it stands.
    c[ImGuiCol_TextSelectedBg] = color(with_alpha(theme[ACCENT_3], SELECTION_ALPHA));
    // Its keyboard-focus frame is the nearest ImGui has to an outline for the selection.
    c[ImGuiCol_NavHighlight] = color(theme[ACCENT_1]);
    c[ImGuiCol_FrameBg] = color(theme[SCREENS]);
    style.ItemSpacing = ImVec2(EDITOR_ITEM_SPACING, EDITOR_ITEM_SPACING);
}

}  // namespace keld
