/*
 * Draws a button that flips a host parameter and shows a delay in milliseconds. tracking_button
 * reads the parameter and two delays held in atomics, picks one with tracking_shown_delay, and
 * gives the same number to caption and hint so the two agree. The helper functions depend only on
 * their arguments.
 */
#include "keld/editor/frame/tracking_button.h"

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/toolkit/buttons.h"

namespace keld {

namespace {

// Its own red, not a palette colour: the mode must read as "recording" in every theme.
constexpr Rgba TRACKING_RED{230, 70, 80, 255};
// Below this the caption says 0 ms rather than rounding a fraction up to 1.
constexpr float ZERO_SHOWN_BELOW_MS = 0.95f;

}  // namespace

float tracking_shown_delay(bool on, float tracking_delay_ms, float reported_latency_ms) noexcept {
    // A negative tracking delay stands for none known, while 0 is a real value: on with 13 shows
    // 13, on with -1 shows the reported latency. NaN fails the comparison and falls back as well.
    return on && tracking_delay_ms >= 0.0f ? tracking_delay_ms : reported_latency_ms;
}

std::string tracking_caption(bool on, float shown_ms) {
    if (!on) return "TRACKING";
    // Written as a negated >= so that NaN also gives 0 ms.
    if (!(shown_ms >= ZERO_SHOWN_BELOW_MS)) return "TRACKING \u00b7 0 ms";
    return fmt::format("TRACKING \u00b7 {:.0f} ms", shown_ms);
}

std::string tracking_hint(bool on, float shown_ms, float reported_latency_ms) {
    if (on)
        return fmt::format(
            "Tracking mode is ON: for recording and live shows. Your lead voice is heard after about {:.1f} "
            "ms "
            "with tuning on (0 ms with Tune off); harmonies and octave layers follow about 24 ms later, like "
            "a "
            "natural double. Click again for full mixing quality.",
            shown_ms);
    return fmt::format(
        "Tracking mode: near-zero delay for recording and live use. Tuning stays on: your lead voice is "
        "heard "
        "after about 2-5 ms (0 ms with Tune off). Now in mixing quality ({:.0f} ms, your DAW lines it up for "
        "you).",
        reported_latency_ms);
}

void tracking_button(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const std::optional<ParamRef> track = find_param(state, "track");
    // Uses the value without modulation, so a modulated parameter doesn't make the button flicker.
    // A missing parameter counts as off.
    const bool on = track && track->param->unmodulated_normalized() > 0.5f;
    const SharedState& shared = *state.shared;
    // Relaxed loads are enough, since each number is only displayed and no other data is read on
    // the strength of it.
    const float reported = shared.latency_ms.load(std::memory_order_relaxed);
    const float shown =
        tracking_shown_delay(on, shared.tuner_delay.load(std::memory_order_relaxed), reported);

    const ImGuiID id = combine_id(area_id(), "tracking");
    const ControlResponse r = themed_button(ui, id, rect, tracking_caption(on, shown), on, TRACKING_RED);
    if (r.hovered) state.hint = tracking_hint(on, shown, reported);
    // Without the parameter the button is still drawn, but a click does nothing.
    if (r.clicked && track) set_param_normalized(setter, *track, on ? 0.0f : 1.0f);
}

}  // namespace keld
