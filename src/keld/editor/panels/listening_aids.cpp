/*
 * Draws buttons that change what is heard by storing bytes in the shared state. The solo row
 * writes a band number or 0 into the byte its caller passes. The hold button sets or clears its
 * own bit in the compare mask and notes in holds_drawn that it was drawn. release_undrawn_holds
 * then keeps only the noted bits, so a hold whose button has gone from the screen is let go; it
 * belongs after a frame's hold buttons, because it also empties the note.
 */
#include "keld/editor/panels/listening_aids.h"

#include <array>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/toolkit/buttons.h"

namespace keld {

namespace {

constexpr std::array<std::string_view, 3> BAND_NAMES{"LOW", "MID", "HIGH"};
constexpr std::array<std::string_view, 3> BAND_NAMES_LOWER{"low", "mid", "high"};
constexpr FitFont HOLD_FONT{FontFamily::Proportional, 10.5f};

}  // namespace

void band_solo_buttons(const Ui& ui, EditorState& state, std::atomic<std::uint8_t>& solo,
                       const ControlRect& rect, std::string_view id_text) {
    // Two gaps of 4 points are taken off first: a width of 308 gives three buttons of 100.
    const float w = (rect.width() - 8.0f) / 3.0f;
    const Theme theme = current_palette();
    const ImGuiID base = combine_id(area_id(), id_text);
    for (std::uint8_t i = 0; i < 3; ++i) {
        const float x = rect.x0 + static_cast<float>(i) * (w + 4.0f);
        const std::uint8_t band = i + 1;
        // Read again for each button, so a click on an earlier one already counts for those drawn
        // after it. With 2 stored, a click on HIGH stores 3 and a click on MID stores 0.
        const std::uint8_t current = solo.load(std::memory_order_relaxed);
        const ControlResponse r =
            themed_button(ui, combine_id(base, i), {x, rect.y0, x + w, rect.y1},
                          fmt::format("SOLO {}", BAND_NAMES[i]), current == band, theme[HIGHLIGHT]);
        if (r.clicked) solo.store(current == band ? 0 : band, std::memory_order_relaxed);
        if (r.hovered)
            state.hint = fmt::format(
                "Solo the {} band of the {}: hear only that part of the sound, to judge what this band is "
                "doing. "
                "Click again to hear every band. For listening only: it is not saved and does not print.",
                BAND_NAMES_LOWER[i], id_text);
    }
}

void hold_to_bypass_button(const Ui& ui, EditorState& state, std::uint8_t bit, const ControlRect& rect,
                           std::string_view name) {
    const ImGuiID id = combine_id(area_id(), static_cast<std::int32_t>(bit));
    const ControlResponse r = control_response(id, rect, Sense::ClickAndDrag);
    // The active id stays with the pressed button when the pointer slides off it, so the hold goes
    // on until the mouse button is up.
    const bool held = ImGui::GetActiveID() == id && ImGui::IsMouseDown(ImGuiMouseButton_Left);
    std::atomic<std::uint8_t>& mask = state.shared->compare_mask;
    const std::uint8_t before = mask.load(std::memory_order_relaxed);
    // Only this button's bit changes: with mask 01 and bit 10, holding gives 11 and letting go
    // gives 01. The load and the store are separate steps, so no other thread may write the mask.
    const std::uint8_t after = held ? before | bit : before & static_cast<std::uint8_t>(~bit);
    if (after != before) mask.store(after, std::memory_order_relaxed);
    state.holds_drawn |= bit;

    const Theme theme = current_palette();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const Rgba fill = held        ? with_alpha(theme[HIGHLIGHT], 90)
                      : r.hovered ? theme[HOVER]
                                  : theme[PANELS_RAISED];
    draw->AddRectFilled({rect.x0, rect.y0}, {rect.x1, rect.y1}, im_color(fill), 5.0f);
    draw->AddRect({rect.x0, rect.y0}, {rect.x1, rect.y1}, im_color(held ? theme[HIGHLIGHT] : theme[EDGES]),
                  5.0f, 0, 1.0f);
    painter_fit_text(ui_painter(ui), rect.cx(), rect.cy(), {1, 1}, held ? "BYPASSED" : "HOLD = BYPASS",
                     HOLD_FONT, theme[TEXT]);
    if (r.hovered)
        state.hint = fmt::format(
            "Hold this button to hear the sound with the {} bypassed; let go to hear it working again. The "
            "quickest "
            "way to hear exactly what it does.",
            name);
}

void release_undrawn_holds(EditorState& state) noexcept {
    std::atomic<std::uint8_t>& mask = state.shared->compare_mask;
    const std::uint8_t before = mask.load(std::memory_order_relaxed);
    // With mask 11 and only bit 01 drawn, 01 remains. A second run with no drawing in between
    // would release every hold.
    const std::uint8_t after = before & state.holds_drawn;
    if (after != before) mask.store(after, std::memory_order_relaxed);
    state.holds_drawn = 0;
}

// A button that is still pressed sets its bit again the next time it is drawn.
void clear_listening_aids(EditorState& state) noexcept {
    SharedState& shared = *state.shared;
    shared.img_solo.store(0, std::memory_order_relaxed);
    shared.mb_solo.store(0, std::memory_order_relaxed);
    shared.compare_mask.store(0, std::memory_order_relaxed);
    state.holds_drawn = 0;
}

}  // namespace keld
