/*
 * Averages the input level over the frames drawn during a short capture and turns that mean into a
 * gate threshold. The capture lives in three fields of the editor state: an end time, where 0
 * means idle, a running sum and a frame count. The button draws its caption first and then runs
 * one step. The first step at or after the end time clears that time, computes the result and
 * writes the parameters.
 */
#include "keld/editor/panels/learn_noise.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/toolkit/buttons.h"

namespace keld {

namespace {

constexpr float SILENCE_LEVEL = 0.000001f;  // a mean at or below this is no audio at all
constexpr float MARGIN_DB = 8.0f;           // the gate opens this far above the room
constexpr float LOWEST_THRESHOLD_DB = -79.0f;
constexpr float HIGHEST_THRESHOLD_DB = -20.0f;

void finish(HostSetter& setter, EditorState& state) {
    const float mean = state.learn_noise_count > 0
                           ? state.learn_noise_sum / static_cast<float>(state.learn_noise_count)
                           : 0.0f;
    // The negated comparison also catches a NaN mean. A capture whose time ran out before a frame
    // was summed has mean 0 and ends here too, with no undo step taken.
    if (!(mean > SILENCE_LEVEL)) {
        post_assist_line(
            state,
            "Learn Noise: no audio came through. Make sure the DAW is sending audio (record-arm the track "
            "or play the silent part) and try again.");
        return;
    }
    const float noise = 20.0f * std::log10(mean);
    // A mean of 0.001 is -60 dB and gives -52; a mean of 0.5 is about -6 dB, would give +2 and is
    // held at -20.
    const float threshold = std::clamp(noise + MARGIN_DB, LOWEST_THRESHOLD_DB, HIGHEST_THRESHOLD_DB);
    push_undo_step(state);
    if (const auto gate = find_param(state, "gate"))
        set_param_normalized(setter, *gate, static_cast<float>(gate->param->plain_to_normalized(threshold)));
    if (const auto on = find_param(state, "c_on"); on && on->param->unmodulated_plain() < 0.5f)
        set_param_normalized(setter, *on, 1.0f);
    post_assist_line(
        state, fmt::format("Noise learned: room noise is about {:.0f} dBFS, so I set the gate to {:.0f} dB.",
                           noise, threshold));
}

}  // namespace

std::string learn_noise_label(const EditorState& state, double now) {
    const double until = state.learn_noise_until;
    // Rounding up shows 3 with 2.1 s left and keeps the countdown from reaching 0 while the
    // capture runs.
    if (until > now) return fmt::format("QUIET... {:.0f}", std::ceil(until - now));
    return "LEARN NOISE";
}

void learn_noise_step(HostSetter& setter, EditorState& state, double now, bool clicked) {
    const bool running = state.learn_noise_until > now;
    if (clicked) {
        if (running) {
            state.learn_noise_until = 0.0;
            post_assist_line(state, "Learn Noise cancelled. Nothing was changed.");
        } else {
            // A click after the end time but before the result was taken also lands here and
            // starts afresh, dropping the old sum.
            state.learn_noise_until = now + LEARN_NOISE_SECONDS;
            state.learn_noise_sum = 0.0f;
            state.learn_noise_count = 0;
        }
        return;
    }
    if (running) {
        const float level = state.shared ? state.shared->input_level.load(std::memory_order_relaxed) : 0.0f;
        // A reading that is no number would spoil the whole mean: it counts as silence.
        state.learn_noise_sum += std::isfinite(level) ? std::max(level, 0.0f) : 0.0f;
        ++state.learn_noise_count;
    } else if (state.learn_noise_until > 0.0) {
        // Back to idle before the result is worked out, so one capture finishes once.
        state.learn_noise_until = 0.0;
        finish(setter, state);
    }
}

void learn_noise_button(const Ui& ui, HostSetter& setter, EditorState& state) {
    const double now = ImGui::GetTime();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy({124.0f, 26.0f});
    const bool running = state.learn_noise_until > now;
    const ControlResponse r = button_at(ui, {at.x, at.y, at.x + 124.0f, at.y + 26.0f},
                                        learn_noise_label(state, now), running, current_palette()[ACCENT_1]);
    if (r.hovered) state.hint = std::string(LEARN_NOISE_HINT);
    learn_noise_step(setter, state, now, r.clicked);
}

}  // namespace keld
