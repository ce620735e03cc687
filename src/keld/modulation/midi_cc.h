#pragma once
// Turning one controller message into a parameter value for a MIDI map slot: absolute and
// relative encoders, and the takeover rule that keeps an absolute knob from making the
// parameter jump.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace keld {

// How a slot reads a 7-bit controller value v.
enum MidiEncoder : std::uint8_t {
    ENCODER_ABS = 0,     // absolute position 0..127
    ENCODER_REL_2C = 1,  // steps: v below 64, else v - 128 (127 = -1)
    ENCODER_REL_SB = 2,  // steps: v below 64, else 64 - v (65 = -1)
    ENCODER_REL_BO = 3,  // steps: v - 64 (65 = +1, 63 = -1)
};

struct MidiEncoderName {
    std::string_view short_name;  // the mapping browser's KIND column
    std::string_view long_name;   // its hover text
};
inline constexpr std::array<MidiEncoderName, 4> MIDI_ENCODER_NAMES{{
    {"ABS", "Absolute"},
    {"REL 2C", "Rel: Twos Comp."},
    {"REL SB", "Rel: Signed Bit"},
    {"REL BO", "Rel: Bin Offset"},
}};

// One mode for every absolute slot bound to a float or integer parameter.
enum MidiTakeover : std::uint8_t {
    TAKEOVER_NONE = 0,     // the parameter jumps to the control
    TAKEOVER_PICK_UP = 1,  // nothing until the control reaches the parameter, then it follows
    TAKEOVER_SCALING = 2,  // the parameter glides toward the control as it moves, then 1:1
};

// What the bound parameter is, as the conversion needs it.
enum class MidiValueKind : std::uint8_t { Switch = 0, Stepped = 1, Continuous = 2 };

// Per-slot takeover state, kept by the audio side. A slot bound by learning starts
// {NaN, engaged}; one restored from the state starts {NaN, not engaged}.
struct MidiTakeoverState {
    float last = std::numeric_limits<float>::quiet_NaN();  // last value sent; NaN = none
    bool engaged = false;
};

// New normalised value for the slot's parameter after controller value `v` (previous value `p`
// of the same controller), or nothing when the parameter is not to move now. `current` is the
// parameter's unmodulated normalised value; `min`/`max` are the slot's values at the control's
// ends (min may be above max: the control then runs backwards); `steps` is an integer
// parameter's step count (0 counts as 1). The caller clamps the result to 0..1.
// Updates `state` under Pick-Up. [audio-thread]
[[nodiscard]] std::optional<float> midi_cc_to_value(MidiValueKind kind, std::uint32_t steps,
                                                    std::uint8_t encoder, std::uint8_t takeover,
                                                    std::uint8_t v, std::uint8_t p, float current, float min,
                                                    float max, MidiTakeoverState& state) noexcept;

}  // namespace keld
