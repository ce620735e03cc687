#pragma once
// The eight perform pads on the finished vocal: nine built-in effects (an echo throw, a wash and
// seven made of rack effects) and any rack effect run in a pad's own slot state, each faded in
// while its pad is on.

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "keld/dsp/long_delay.h"
#include "keld/dsp/stereo_sample.h"
#include "keld/records/stage_settings.h"
#include "keld/stages/rack/rack.h"
#include "keld/stages/space/reverb_tank.h"

namespace keld {

inline constexpr std::size_t PERFORM_PADS = 8;
inline constexpr std::size_t BUILT_IN_PAD_EFFECTS = 9;
inline constexpr std::uint64_t FIRST_RACK_PAD_EFFECT = 9;  // effect 9 + k runs rack kind 1 + k

enum PadEffect : std::uint64_t {
    PAD_THROW = 0,
    PAD_WASH = 1,
    PAD_STUTTER = 2,
    PAD_TAPE_STOP = 3,
    PAD_FILTER = 4,
    PAD_PHONE = 5,
    PAD_OCT_DOWN = 6,
    PAD_ROBOT = 7,
    PAD_OCT_UP = 8,
};

struct PadEffectRow {
    std::string_view name, description;
    std::array<std::string_view, 3> knobs;  // "-": no function
};

inline constexpr std::array<PadEffectRow, BUILT_IN_PAD_EFFECTS> PAD_EFFECTS{{
    {"THROW", "echo throw \u00b7 tail rings on", {"Time", "Feedback", "Level"}},
    {"WASH", "huge reverb \u00b7 tail rings on", {"Size", "Darkness", "Level"}},
    {"STUTTER", "repeats the last beat slice", {"Length", "Decay", "-"}},
    {"TAPE STOP", "slows down to a stop", {"Stop Time", "Start Time", "-"}},
    {"FILTER", "dark filter sweep", {"Depth", "Speed", "Resonance"}},
    {"PHONE", "telephone sound", {"Band", "Width", "Grit"}},
    {"OCT DOWN", "one octave down", {"Amount", "-", "-"}},
    {"ROBOT", "metallic robot voice", {"Pitch", "Amount", "-"}},
    {"OCT UP", "one octave up (chipmunk)", {"Amount", "-", "-"}},
}};

struct PadParams {
    float a = 0.0f, b = 0.0f, c = 0.0f, mix = 1.0f;
};

struct PerformState {
    LongDelay throw_unit;
    ReverbTank wash;
    // The built-in effects made of rack effects: STUTTER, TAPE STOP, FILTER, PHONE, OCT DOWN,
    // ROBOT, OCT UP.
    std::array<RackSlotState, 7> built_in;
    std::array<RackSlotState, PERFORM_PADS> pads;
    std::array<float, BUILT_IN_PAD_EFFECTS> levels{};
    std::array<OnePole, 4> phone_hp{};  // first high-pass left, right, second left, right
    std::uint32_t throw_tail = std::numeric_limits<std::int32_t>::max();
    std::uint32_t wash_tail = std::numeric_limits<std::int32_t>::max();
    std::array<float, PERFORM_PADS> pad_levels{};
    std::array<PadParams, BUILT_IN_PAD_EFFECTS> params{};
    float rate = 0.0f;
    float fade = 0.0f;
    float sweep = 1.0f;  // FILTER's position, 1 open
    bool tape_running = false;
};

// Silent pads for `rate` (0.49 x rate at least 1 Hz). Allocates. [main-thread]
PerformState perform_new(float rate);

// Each pad set to a rack effect made fresh for it, with its buffers. Allocates.
// [main-thread, while the engine does not run]
void perform_prepare(PerformState& p, const std::array<PadFx, PERFORM_PADS>& fx);

struct PadInput {
    const std::array<bool, PERFORM_PADS>& on;
    const std::array<PadFx, PERFORM_PADS>& fx;
    std::uint16_t word_effects = 0;  // bit e engages built-in effect e
    float tempo = 120.0f;            // the effects tempo, BPM
    double position = 0.0;           // beats
};

// Silence: slots, tails, levels and the sweep back to a new state's; the knob records stay. [audio-thread]
void perform_reset(PerformState& p) noexcept;

// One output sample through the pads. [audio-thread]
StereoSample perform_pads_tick(PerformState& p, const PadInput& in, StereoSample x) noexcept;

// Whether perform_pads_tick would give its input back and change nothing: no word effect, no pad
// on or fading, no pad set to a rack effect, every built-in effect quiet. [audio-thread]
bool perform_pads_idle(const PerformState& p, const PadInput& in) noexcept;

// Value text of knob `knob` (0 .. 2) of pad effect `effect`. [thread-safe]
std::string pad_param_text(std::uint64_t effect, std::uint64_t knob, float value);

}  // namespace keld
