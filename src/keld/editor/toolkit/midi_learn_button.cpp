/*
 * Adds MIDI learn to a parameter control that has already been drawn and handled. The parameter's
 * position in the list serves as its target number in the overlay list, the learn slot and the
 * MIDI map. A right-click or long touch opens the parameter's menu, or cancels when this control
 * is the armed one; after that either the pulsing armed look or the tag of the bound slot is
 * drawn.
 */
#include "keld/editor/toolkit/midi_learn_button.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/midi_map_edit.h"
#include "keld/editor/toolkit/param_menu.h"

namespace keld {

namespace {

constexpr float LEARN_LISTED_MIN_SIZE = 4.0f;
constexpr float PULSE_RATE = 6.0f;  // radians per second
constexpr float PULSE_ALPHA = 200.0f;
constexpr std::chrono::milliseconds PULSE_REPAINT{16};
constexpr std::string_view ARMED_HINT =
    "MIDI learn: move a knob or fader, or press a pad / key / button on your MIDI controller now · "
    "right-click "
    "again to cancel";

// Adds the visible part of the control to the overlay's targets. flush_learnable_buttons later
// tests buttons against these rectangles, so they must be listed before it runs.
void list_for_overlay(EditorState& state, const ControlRect& rect, std::size_t position) {
    if (!state.midi_map_on || state.midi_map_targets.size() >= LEARNABLE_CONTROLS_MAX) return;
    const ImDrawList& draw = *ImGui::GetWindowDrawList();
    const ImVec2 lo = draw.GetClipRectMin(), hi = draw.GetClipRectMax();
    const MidiMapTarget t{std::max(rect.x0, lo.x), std::max(rect.y0, lo.y), std::min(rect.x1, hi.x),
                          std::min(rect.y1, hi.y), static_cast<std::uint32_t>(position)};
    // A control clipped away completely has a negative extent here and is left out along with
    // slivers of up to 4 points.
    if (t.x1 - t.x0 > LEARN_LISTED_MIN_SIZE && t.y1 - t.y0 > LEARN_LISTED_MIN_SIZE)
        state.midi_map_targets.push_back(t);
}

}  // namespace

std::uint8_t midi_learn_pulse_alpha(float scale) noexcept {
    const auto t = static_cast<float>(ImGui::GetTime());
    // Maps the sine from -1..1 to 0..1 before scaling, so a scale of 200 swings between 0 and 200
    // about once every 1.05 s. The clamp matters for larger scales, as converting a float outside
    // the byte's range is undefined.
    return static_cast<std::uint8_t>(
        std::clamp((0.5f * std::sin(PULSE_RATE * t) + 0.5f) * scale, 0.0f, 255.0f));
}

void midi_learn_button(const Ui& ui, EditorState& state, const ParamRef& param,
                       const ControlResponse& response, const ControlRect& rect) {
    const std::optional<std::uint64_t> position = param_list_position(state, param);
    // A parameter not in the list has no target number, so there is nothing to list, arm or look
    // up.
    if (!position) return;
    list_for_overlay(state, rect, *position);
    MidiLinks& links = midi_links(state);
    const auto target = static_cast<std::int32_t>(*position);
    // Read once before the click is handled: a cancelling right-click still draws the armed look
    // in this frame, and the next one drops it.
    const bool armed = links.learn_target.load(std::memory_order_acquire) == target;

    if (response.secondary_clicked || response.long_touched) {
        if (armed)
            links.learn_target.store(NO_TARGET, std::memory_order_release);
        else
            request_param_menu(state, param);
    }

    const Painter painter = ui_painter(ui);
    if (armed) {
        const Rgba accent = current_palette()[ACCENT_1];
        ImGui::GetWindowDrawList()->AddRect(
            ImVec2(rect.x0 + 1.0f, rect.y0 + 1.0f), ImVec2(rect.x1 - 1.0f, rect.y1 - 1.0f),
            im_color(with_alpha(accent, midi_learn_pulse_alpha(PULSE_ALPHA))), 8.0f, 0, 2.0f);
        painter_fit_text(painter, rect.cx(), rect.y0 + 6.0f, {1, 1}, "MIDI\u2026",
                         {FontFamily::Proportional, 8.5f}, accent);
        state.hint = ARMED_HINT;
        // The pulse depends on time alone, so it would freeze between inputs without steady
        // repaints.
        request_repaint(state, PULSE_REPAINT);
        // While armed the control doesn't show the tag of a slot it is already bound to.
        return;
    }
    if (const auto slot = midi_target_slot(links, target))
        painter_fit_text_owned(painter, rect.x0 + 2.0f, rect.y0 + 5.0f, {0, 1}, slot_tag(*slot),
                               {FontFamily::Monospace, 7.5f}, MIDI_LINKED_GREEN);
}

}  // namespace keld
