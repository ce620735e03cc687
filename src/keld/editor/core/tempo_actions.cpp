/*
 * Reads the tempo parameters and the host tempo for display, and turns each click into parameter
 * writes. The reading functions choose between "tmpbpm" and the host tempo by "tmpown", so
 * caption, hint and clicks agree on which tempo is in use. Taps collect in the editor state's
 * `tap_times` from one click to the next and write nothing until they yield a tempo. Where a click
 * writes both parameters, the tempo goes before the switch, so OWN never starts on the previous
 * value.
 */
#include "keld/editor/core/tempo_actions.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"

namespace keld {
namespace {

float clamp_tempo(float bpm) noexcept {
    return std::clamp(bpm, MIN_OWN_TEMPO, MAX_OWN_TEMPO);
}

float own_tempo(const EditorState& state) noexcept {
    const auto param = state.param_list.find("tmpbpm");
    return param ? param->param->unmodulated_plain() : UNTOUCHED_OWN_TEMPO;
}

void set_own_tempo_and_switch(EditorState& state, HostSetter& setter, float bpm) {
    set_param_plain(setter, state, "tmpbpm", clamp_tempo(bpm));
    set_param_plain(setter, state, "tmpown", 1.0f);
}

}  // namespace

// `k` is taken before the new tap is added, so it equals the number of intervals that end at
// `now`. Taps at 0, 0.5 and 1.0 s give k = 2 and 1.0 / 2 = 0.5 s.
std::optional<double> tap_interval(std::vector<double>& tap_times, double now, std::size_t min_intervals) {
    std::erase_if(tap_times, [&](double t) { return now - t >= TAP_RESET_S; });
    const std::size_t k = tap_times.size();
    const double oldest = k > 0 ? tap_times.front() : now;
    tap_times.push_back(now);
    // The tap is already stored, so a call without a result still counts towards the next one. The
    // test for 0 prevents a division by zero when `min_intervals` is 0.
    if (k == 0 || k < min_intervals) return std::nullopt;
    return (now - oldest) / static_cast<double>(k);
}

std::optional<float> tap_tempo(std::vector<double>& tap_times, double now) {
    const auto interval = tap_interval(tap_times, now, 2);
    // The negated comparison rejects NaN as well as zero and negative intervals, which equal or
    // backward tap times would give.
    if (!interval || !(*interval > 0.0)) return std::nullopt;
    return clamp_tempo(static_cast<float>(60.0 / *interval));
}

std::optional<float> tempo_before_own(float own, float host) noexcept {
    // The comparison is exact, so an own tempo set to 120 by hand also counts as untouched. With
    // own 120, a host at 300 gives 240; with own 128 the result is none.
    if (own != UNTOUCHED_OWN_TEMPO || !(host > 1.0f) || !std::isfinite(host)) return std::nullopt;
    return clamp_tempo(host);
}

float host_tempo(const EditorState& state) noexcept {
    // Relaxed order is enough because this one number is used alone and guards no other data.
    const float bpm = state.shared ? state.shared->host_tempo.load(std::memory_order_relaxed) : 0.0f;
    return std::isfinite(bpm) && bpm > 0.0f ? bpm : UNTOUCHED_OWN_TEMPO;
}

bool own_tempo_on(const EditorState& state) noexcept {
    const auto param = state.param_list.find("tmpown");
    return param && param->param->unmodulated_plain() >= 0.5f;
}

float shown_tempo(const EditorState& state) noexcept {
    return own_tempo_on(state) ? own_tempo(state) : host_tempo(state);
}

void tempo_daw_click(EditorState& state, HostSetter& setter) {
    set_param_plain(setter, state, "tmpown", 0.0f);
}

void tempo_own_click(EditorState& state, HostSetter& setter) {
    // Only a switch from DAW to OWN may take over the host tempo; a click while OWN is on leaves
    // "tmpbpm" alone.
    if (!own_tempo_on(state))
        if (const auto first = tempo_before_own(own_tempo(state), host_tempo(state)))
            set_param_plain(setter, state, "tmpbpm", *first);
    set_param_plain(setter, state, "tmpown", 1.0f);
}

void tempo_tap_click(EditorState& state, HostSetter& setter, double now) {
    if (const auto bpm = tap_tempo(state.tap_times, now)) set_own_tempo_and_switch(state, setter, *bpm);
}

void tempo_factor_click(EditorState& state, HostSetter& setter, float factor) {
    // The result is clamped, so halving need not undo doubling: 150 doubled is stored as 240, and
    // halving that gives 120.
    const float base = own_tempo_on(state) ? own_tempo(state) : host_tempo(state);
    set_own_tempo_and_switch(state, setter, base * factor);
}

std::string tempo_button_caption(const EditorState& state) {
    return fmt::format("{:.1f} BPM \u00B7 {}", shown_tempo(state), own_tempo_on(state) ? "OWN" : "DAW");
}

std::string tempo_button_hint(const EditorState& state) {
    if (!own_tempo_on(state))
        return fmt::format(
            "TEMPO: following your DAW ({:.1f} BPM), tempo changes included. Click to set ZT "
            "KELD's own tempo instead.",
            host_tempo(state));
    return fmt::format(
        "TEMPO: OWN at {:.1f} BPM. Every synced echo, LFO, rack effect and Auto Throw follows "
        "this tempo (your DAW is at {:.1f}). Click to change.",
        own_tempo(state), host_tempo(state));
}

}  // namespace keld
