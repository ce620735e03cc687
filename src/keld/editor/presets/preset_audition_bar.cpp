/*
 * Shows the bar while an audition snapshot exists and turns its two buttons into actions on that
 * snapshot. The public function checks for the snapshot and opens the window; bar_body paints the
 * shadow, panel, outline, texts and buttons in it. Clicks are handled after all drawing: KEEP
 * drops the snapshot and leaves the sound alone, while BACK TO MINE passes control to
 * back_to_mine.
 */
#include "keld/editor/presets/preset_audition_bar.h"

#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/presets/preset_audition.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/floating_window.h"

namespace keld {

namespace {

constexpr float RADIUS = 9.0f, OUTLINE = 1.5f, SHADOW_DROP = 3.0f;
constexpr std::uint8_t SHADOW_ALPHA = 140;
// BAR_TEXT_INSET equals the inset used inside audition_compare_x; changing only one of them shifts
// the two texts against each other.
constexpr float BAR_TEXT_INSET = 14.0f, BUTTON_INSET = 4.0f;
constexpr FitFont NAME_FONT{FontFamily::Proportional, 12.5f};
constexpr FitFont COMPARE_FONT{FontFamily::Proportional, 10.5f};

void bar_body(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    // Later shapes cover earlier ones, so the shadow goes first; being 3 lower than the panel, it
    // shows along the bottom.
    dl.AddRectFilled(v2(rect.x0, rect.y0 + SHADOW_DROP), v2(rect.x1, rect.y1 + SHADOW_DROP),
                     im_color(Rgba{0, 0, 0, SHADOW_ALPHA}), RADIUS);
    dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(theme[PANELS_RAISED]), RADIUS);
    dl.AddRect(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(theme[ACCENT_1]), RADIUS, 0, OUTLINE);

    // Copied out inside the if, so the read handle is gone before drawing starts. The name stays
    // empty when it cannot be read.
    std::string name;
    if (const auto shown = instance_fields(state).preset_name.read()) name = *shown;
    const Painter painter = ui_painter(ui);
    painter_fit_text_owned(painter, rect.x0 + BAR_TEXT_INSET, rect.cy(), {0, 1},
                           fmt::format("TRYING: {}", name), NAME_FONT, theme[TEXT]);
    painter_fit_text(painter, audition_compare_x(rect.x0, name), rect.cy(), {0, 1},
                     "\u00b7 click other presets to compare", COMPARE_FONT, theme[TEXT_DIM]);

    // Both buttons are placed from the right edge: KEEP is 100 wide, then a gap of 6, then BACK TO
    // MINE, 116 wide and ending 8 short of the edge.
    const ControlResponse keep =
        button_at(ui, {rect.x1 - 230.0f, rect.y0 + BUTTON_INSET, rect.x1 - 130.0f, rect.y1 - BUTTON_INSET},
                  "KEEP", true, theme[ACCENT_1]);
    if (keep.hovered) state.hint = "Keep this sound";
    const ControlResponse mine =
        button_at(ui, {rect.x1 - 124.0f, rect.y0 + BUTTON_INSET, rect.x1 - 8.0f, rect.y1 - BUTTON_INSET},
                  "BACK TO MINE", false, {});
    if (mine.hovered) state.hint = "Go back to exactly what you had before you started trying presets";
    // Either click leaves the state without a snapshot, so the bar is not drawn on the next call.
    if (keep.clicked) state.audition.reset();
    if (mine.clicked) back_to_mine(state, setter);
}

}  // namespace

void preset_audition_bar(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    if (!state.audition) return;
    // A window of its own: the section panels' child windows would cover the frame's draw list.
    floating_window("##trying bar", {rect.x0, rect.y0, rect.x1, rect.y1 + SHADOW_DROP},
                    [&] { bar_body(ui, setter, state, rect); });
}

}  // namespace keld
