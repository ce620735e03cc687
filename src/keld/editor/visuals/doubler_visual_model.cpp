/*
 * Turns the doubler's parameters into positions, brightness and text. doubler_voice collects one
 * voice's values, and the dot and row functions work from that struct alone, so they need no
 * editor state. Non-finite values are replaced on the way out, so they do not reach a coordinate
 * or a label.
 */
#include "keld/editor/visuals/doubler_visual_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "keld/editor/visuals/visual_params.h"

namespace keld {

namespace {

constexpr float FULL_DELAY_MS = 60.0f;
constexpr float MIN_RATE_HZ = 0.1f;
constexpr float WOBBLE_POINTS = 6.0f;
constexpr float RADIUS_SPAN = 5.0f, RADIUS_BASE = 4.0f;  // 5 at -24 dB up to 9 at 0 dB
constexpr float NO_LEVEL = -1.75f;                       // the brightness of a missing reading

float finite_or_zero(float v) noexcept {
    return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

// Voices count from 0 here but from 1 in the parameter ids, so k = 0 reads "von_1", "vgain_1" and
// so on.
DoublerVoice doubler_voice(const EditorState& state, std::size_t k) {
    const auto value = [&](std::string_view base) {
        return visual_value(state, fmt::format("{}_{}", base, k + 1));
    };
    return DoublerVoice{.on = value("von") > 0.5f,
                        .gain_db = value("vgain"),
                        .pan = value("vpan"),
                        .delay_ms = value("vdel"),
                        .detune_cents = value("vdet"),
                        .depth_pct = value("vdep"),
                        .rate_hz = value("vrate"),
                        .octave = value("voct")};
}

VoiceDot doubler_voice_dot(const DoublerVoice& v, std::size_t k, const DoublerStage& stage,
                           double t) noexcept {
    // The phase is taken modulo one cycle in double, so a long-running clock keeps its precision.
    const double turns = static_cast<double>(std::max(v.rate_hz, MIN_RATE_HZ)) * t;
    // Adding k radians shifts the voices against each other, so equal rates do not make them swing
    // in step.
    const double phase = 2.0 * std::numbers::pi * (turns - std::floor(turns)) + static_cast<double>(k);
    // Detune and depth add up to at most the full 6 points: 25 cents and 20 % give 0.7, a swing of
    // 4.2 either way.
    const float wobble = static_cast<float>(std::sin(phase)) *
                         std::min(std::fabs(v.detune_cents) / 50.0f + v.depth_pct / 100.0f, 1.0f) *
                         WOBBLE_POINTS;
    // A NaN rate, detune or depth makes the wobble NaN, which finite_or_zero turns into a dot
    // resting at its pan.
    return VoiceDot{
        .x = stage.x0 + finite_or_zero(v.pan) / 100.0f * stage.h + finite_or_zero(wobble),
        .y = stage.y0 - std::clamp(finite_or_zero(v.delay_ms) / FULL_DELAY_MS, 0.0f, 1.0f) * stage.u,
        .radius = std::min(std::max((finite_or_zero(v.gain_db) + 24.0f) / 24.0f, 0.2f), 1.0f) * RADIUS_SPAN +
                  RADIUS_BASE,
    };
}

std::uint8_t doubler_dot_alpha(float lead_level) noexcept {
    // A level of 0.1 is -20 dB, giving 0.75 and alpha 215. NO_LEVEL is below 0, so it clamps to
    // the dimmest value.
    const float n =
        std::isnan(lead_level) ? NO_LEVEL : (20.0f * std::log10(std::max(lead_level, 1e-6f)) + 50.0f) / 40.0f;
    return static_cast<std::uint8_t>(
        std::min(std::max(std::clamp(n, 0.0f, 1.0f) * 140.0f + 110.0f, 0.0f), 255.0f));
}

std::string_view doubler_octave_suffix(float octave) noexcept {
    // Rounding first makes the exact comparisons with 1 and -1 below reliable.
    const float o = std::isfinite(octave) ? std::round(octave) : 0.0f;
    if (o <= -2.0f) return " 15mb";
    if (o >= 2.0f) return " 15ma";
    if (o == -1.0f) return " 8vb";
    if (o == 1.0f) return " 8va";
    return "";
}

std::string doubler_row_value(const DoublerVoice& v) {
    return fmt::format("{:+.0f} {:.0f}ms {:+.0f}c", finite_or_zero(v.pan), finite_or_zero(v.delay_ms),
                       finite_or_zero(v.detune_cents));
}

}  // namespace keld
