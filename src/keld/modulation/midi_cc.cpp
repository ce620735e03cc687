#include "keld/modulation/midi_cc.h"

#include <algorithm>
#include <cmath>

namespace keld {

namespace {

constexpr float CC_MAX = 127.0f;
// Pick-Up: the parameter counts as moved by something else when it left the last sent value
// by more than this; a control this close to the parameter engages without crossing it.
constexpr float PICKUP_MOVED = 0.004f;
constexpr float PICKUP_CATCH = 0.015f;
// Value Scaling: a control this close to the parameter's position follows 1:1.
constexpr float SCALING_MEET = 0.01f;

// Signed step count of a relative message; 0 for none (and for unknown encoders).
int relative_steps(std::uint8_t encoder, std::uint8_t v) noexcept {
    const int value = v;
    switch (encoder) {
        case ENCODER_REL_2C:
            return value < 64 ? value : value - 128;
        case ENCODER_REL_SB:
            return value < 64 ? value : 64 - value;
        case ENCODER_REL_BO:
            return value - 64;
        default:
            return 0;
    }
}

std::optional<float> relative_value(MidiValueKind kind, std::uint32_t steps, int o, float current, float min,
                                    float max) noexcept {
    const float lo = std::min(min, max);
    const float hi = std::max(min, max);
    switch (kind) {
        case MidiValueKind::Continuous:
            return std::clamp(current + (max - min) * static_cast<float>(o) / CC_MAX, lo, hi);
        case MidiValueKind::Stepped: {
            // one step per message, however far the encoder was turned
            const float d = static_cast<float>(std::max<std::uint32_t>(steps, 1));
            float s = o > 0 ? 1.0f : -1.0f;
            if (min > max) s = -s;
            return std::clamp(current + s / d, lo, hi);
        }
        case MidiValueKind::Switch:
            return o > 0 ? max : min;
    }
    return std::nullopt;
}

std::optional<float> pick_up(MidiValueKind kind, std::uint32_t steps, float value, float previous,
                             float current, MidiTakeoverState& state) noexcept {
    // An integer parameter holds its value snapped to a step: remember the snapped value, or
    // the next message would take the snap for a move by something else and let go.
    float sent = value;
    if (kind == MidiValueKind::Stepped) {
        const float d = static_cast<float>(std::max<std::uint32_t>(steps, 1));
        sent = std::round(value * d) / d;
    }
    if (!std::isnan(state.last) && std::abs(state.last - current) > PICKUP_MOVED) state.engaged = false;
    if (!state.engaged) {
        const bool crossed = (previous - current) * (value - current) <= 0.0f;
        if (!crossed && !(std::abs(value - current) < PICKUP_CATCH)) return std::nullopt;
        state.engaged = true;
    }
    state.last = sent;
    return value;
}

std::optional<float> value_scaling(float x, float f, float current, float min, float t) noexcept {
    if (std::abs(t) < 0.000001f) return min;
    const float d = std::clamp((current - min) / t, 0.0f, 1.0f);  // the parameter's place in the range
    float y = x;
    if (std::abs(x - d) < SCALING_MEET)
        y = x;
    else if (x > f)
        y = f >= 1.0f ? x : d + (1.0f - d) * (x - f) / (1.0f - f);
    else if (x < f)
        y = f <= 0.0f ? x : d - (f - x) * d / f;
    else
        return std::nullopt;
    return min + t * std::clamp(y, 0.0f, 1.0f);
}

}  // namespace

std::optional<float> midi_cc_to_value(MidiValueKind kind, std::uint32_t steps, std::uint8_t encoder,
                                      std::uint8_t takeover, std::uint8_t v, std::uint8_t p, float current,
                                      float min, float max, MidiTakeoverState& state) noexcept {
    if (encoder != ENCODER_ABS) {
        const int o = relative_steps(encoder, v);
        if (o == 0) return std::nullopt;
        return relative_value(kind, steps, o, current, min, max);
    }
    if (kind == MidiValueKind::Switch) return v < 64 ? min : max;

    const float x = static_cast<float>(v) / CC_MAX;
    const float f = static_cast<float>(p) / CC_MAX;
    const float t = max - min;
    const float value = min + t * x;
    switch (takeover) {
        case TAKEOVER_PICK_UP:
            return pick_up(kind, steps, value, min + t * f, current, state);
        case TAKEOVER_SCALING:
            return value_scaling(x, f, current, min, t);
        default:
            return value;
    }
}

}  // namespace keld
