#include "keld/editor/frame/main_frame.h"

#include <imgui.h>

#include <cmath>
#include <utility>

#include "keld/editor/assistant/listen_run.h"
#include "keld/editor/assistant/tour.h"
#include "keld/editor/assistant/tour_files.h"
#include "keld/editor/core/control_registry.h"
#include "keld/editor/core/live_capture.h"
#include "keld/editor/core/midi_map_edit.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/text_fit.h"
#include "keld/editor/frame/footer.h"
#include "keld/editor/frame/full_view.h"
#include "keld/editor/frame/header.h"
#include "keld/editor/frame/header_layout.h"
#include "keld/editor/frame/overlays.h"
#include "keld/editor/frame/page_model.h"
#include "keld/editor/frame/tour_overlay.h"
#include "keld/editor/modulation/macro_linking_bar.h"
#include "keld/editor/modulation/midi_map_panel.h"
#include "keld/editor/modulation/modulate_with_menu.h"
#include "keld/editor/panels/hold_bits.h"
#include "keld/editor/panels/input_panel.h"
#include "keld/editor/panels/key_detect.h"
#include "keld/editor/panels/mic_modeler_window.h"
#include "keld/editor/panels/output_panel.h"
#include "keld/editor/presets/preset_audition_bar.h"
#include "keld/editor/presets/preset_base.h"
#include "keld/editor/toolkit/button_learn_popup.h"
#include "keld/editor/toolkit/learnable.h"

namespace keld {

namespace {

constexpr std::uint8_t BACKGROUND_LINE_ALPHA = 10;

// A vertical gradient from Background top to Background bottom, with thin lines of Accent 2
// at y1 - 4 i^1.6.
void paint_background(ImDrawList& draw, const ControlRect& w) {
    const Theme theme = current_palette();
    const ImU32 top = im_color(theme[BACKGROUND_TOP]), bottom = im_color(theme[BACKGROUND_BOTTOM]);
    draw.AddRectFilledMultiColor(ImVec2(w.x0, w.y0), ImVec2(w.x1, w.y1), top, top, bottom, bottom);
    const ImU32 line = im_color(with_alpha(theme[ACCENT_2], BACKGROUND_LINE_ALPHA));
    for (int i = 0; i < BACKGROUND_LINE_COUNT; ++i) {
        const float y = w.y1 - 4.0f * std::pow(static_cast<float>(i), 1.6f);
        draw.AddLine(ImVec2(w.x0, y), ImVec2(w.x1, y), line, 1.0f);
    }
}

void set_fit_area(FitRegistry& fit, const ControlRect& r) noexcept {
    fit.region = FitRect{r.x0, r.y0, r.x1, r.y1};
}

void start_frame(const Ui& ui, EditorState& state, const ControlRect& window) {
    fit_registry_begin_frame(fit_registry(), state.font_scale);
    SharedState& shared = *state.shared;
    // The audio thread clears the solo mask when this stops moving (a closed or frozen editor).
    shared.editor_frame_count.fetch_add(1, std::memory_order_relaxed);
    ++state.frame_count;
    release_undrawn_holds(state);
    for (std::uint8_t k = 0; k < shared.copy_view.size(); ++k)
        shared.copy_view[k].store(state.copy_view && state.copy_view->slot == k ? 1 : 0,
                                  std::memory_order_relaxed);
    state.midi_map_targets.clear();
    poll_midi_activity(ui, state);
    paint_background(*ImGui::GetWindowDrawList(), window);
    // Every control drawn from here on names its rectangle for the tour at the end of the frame.
    clear_control_rects();
    // The hint line starts empty each frame; a failure message stays a few seconds.
    state.hint.clear();
    if (ImGui::GetTime() < state.failure_hint_until) state.hint = state.failure_hint;
    // Hover cards show what was hovered during the previous frame.
    state.hover_help_prev = std::exchange(state.hover_help, std::nullopt);
    record_preset_base(state);
}

}  // namespace

void main_frame(const Ui& ui, HostSetter& setter, EditorState& state) {
    const ImVec2 p0 = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    const FrameLayout layout = frame_layout({p0.x, p0.y, p0.x + size.x, p0.y + size.y});
    FitRegistry& fit = fit_registry();

    start_frame(ui, state, layout.window);
    set_fit_area(fit, layout.head.header);
    draw_header(ui, setter, state, layout.window, layout.head);

    state.header_rect = layout.head.header;
    state.input_rect = layout.input;
    state.output_rect = layout.output;
    // Once per instance, not on every opening of the window: the state outlives the window.
    if (!state.tour_checked) {
        state.tour_checked = true;
        if (tour_at_start_enabled()) start_tour(state);
    }
    set_fit_area(fit, layout.input);
    input_panel(ui, setter, state, layout.input);
    set_fit_area(fit, layout.output);
    output_panel(ui, setter, state, layout.output);
    set_fit_area(fit, layout.middle);
    // A listen run ends whichever page is open.
    finish_listen_diagnosis(state);
    draw_middle_area(ui, setter, state, layout.middle);
    if (!state.match_open && !state.diagnose_running && state.live_analysis != 0) stop_capture(state);

    // After the pages: what they left for the end of the frame, then the footer on top.
    set_fit_area(fit, layout.window);
    macro_assign_overlay(ui, state, layout.window);
    flush_learnable_buttons(ui, state);
    sync_midi_map(state);
    midi_map_panel(ui, state, layout.window,
                   layout.head.midi_map_shown ? layout.head.midi_map : ControlRect{});
    button_learn_popup(ui, state);
    modulate_with_menu(ui, setter, state, layout.window);
    auto_key_status(setter, state, ImGui::GetTime());
    serve_modulation_request(state);
    constexpr float BAR_INSET = 20.0f, BAR_TOP = 80.0f, BAR_BOTTOM = 42.0f;
    preset_audition_bar(ui, setter, state,
                        {layout.middle.x0 + BAR_INSET, layout.window.y1 - BAR_TOP,
                         layout.middle.x1 - BAR_INSET, layout.window.y1 - BAR_BOTTOM});
    apply_footer_action(state, draw_footer(ui, state, layout.window));
    // After everything it may point at, so its lookups see this frame's controls.
    draw_tour(ui, state, layout.window);
    draw_overlays(ui, state, layout.window);
    // Floats above everything else, the pages and overlays included.
    open_mic_modeler(ui, setter, state, state.input_rect, layout.window);
}

}  // namespace keld
