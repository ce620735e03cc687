#pragma once
// The tune section (tuner, throat and nasal colour, harmony bus, stereo restore) and the pitch-edit
// section inside the dispatch, with the pitch-edit cells they read and the captured pitch they
// write.

#include <array>
#include <cstdint>
#include <optional>

#include "keld/engine/biquad.h"
#include "keld/engine/delay_ring.h"
#include "keld/engine/sample_record.h"
#include "keld/stages/harmony.h"
#include "keld/stages/tuner.h"

namespace keld {

struct ChainEngine;

inline constexpr std::size_t THROAT_NASAL_FILTERS = 4;

struct TuneState {
    bool built = false;  // the main engine only; copies never tune
    TunerState main;     // the tune section's
    TunerState edit;     // the pitch-edit section's, when it stands apart from tune
    HarmonyBus harmony;
    DelayRing side, edit_side;  // input side signals, delayed by each tuner's latency
    std::array<Biquad, THROAT_NASAL_FILTERS> colour{};
    float throat = 0.0f, nasal = 0.0f;  // the colour's design inputs
    float gain_coef = 0.0f;             // 5 ms smoothing of the edit gains
    float gain = 1.0f, edit_gain = 1.0f;
    TuneSettings edit_settings{};  // the pitch-edit tuner's fixed settings
};

// Both tuners for the quality mode (tracking in mode 3), the harmony bus and the side rings; an
// unbuilt state for a section copy. Allocates about 6 MB. [main-thread]
TuneState tune_state_new(float rate, std::uint64_t quality_mode, bool main_engine);

// Silence in place. [audio-thread]
void tune_state_reset(TuneState& t) noexcept;

// The tuners' share of the engine latency: the tune tuner's unless it is bypassed, plus the
// pitch-edit tuner's while that stage runs apart. [the engine's thread]
std::uint64_t tune_latency(const ChainEngine& e) noexcept;

// The tune tuner's present delay in milliseconds for the tracking readout: the tracking line's
// delay, or the grain engine's latency; none in an engine without tuners. [the engine's thread]
std::optional<float> tuner_delay_ms(const TuneState& t) noexcept;

// [audio-thread]
void run_tune(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept;
void run_pitch_edit(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept;

}  // namespace keld
