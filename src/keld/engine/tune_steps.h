#pragma once
// The tune section (tuner, throat and nasal colour, harmony bus, stereo restore) and the pitch-edit
// section inside the dispatch, with the pitch-edit cells they read and the captured pitch they
// write.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "keld/dsp/biquad.h"
#include "keld/dsp/delay_ring.h"
#include "keld/engine/lanes.h"
#include "keld/engine/sample_record.h"
#include "keld/engine/stem_delay.h"
#include "keld/stages/tuner/harmony.h"
#include "keld/stages/tuner/tuner.h"

namespace keld {

struct ChainEngine;

inline constexpr std::size_t THROAT_NASAL_FILTERS = 4;

// The harmony voices' stereo stems of one chunk, left and right of voice k at 2k and 2k + 1: as
// the section gives them while the chunk runs, aligned with the main output once
// harmony_stems_finish() has run.
struct StemLanes {
    std::array<Lane<float>, 2 * HARMONY_VOICES> lanes{};
};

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
    // Per block: the voices whose notes the frame shows while the tuner shows a pitch.
    std::array<bool, HARMONY_VOICES> voice_shown{};
    bool any_voice_shown = false;
    // Stems, delayed from the tune section to the main output, while the host takes them.
    std::array<StemDelay, 2 * HARMONY_VOICES> stem_rings;
    std::unique_ptr<StemLanes> stems;
    std::uint64_t stem_delay = 0;                        // per block
    bool stems_fresh = false;                            // the section wrote this chunk's stems
    std::array<bool, 2 * HARMONY_VOICES> stem_heard{};   // and wrote more than +0 into these
    std::array<bool, 2 * HARMONY_VOICES> stem_silent{};  // the last chunk's stems came out all +0
    // Samples at the start of each lane that may hold more than +0: from there on it holds +0, and
    // a resting bus's +0 need not be written again.
    std::array<std::size_t, 2 * HARMONY_VOICES> stem_dirty{};
};

// Both tuners for the quality mode (tracking in mode 3), the harmony bus, the side rings and the
// stem rings (as long as the largest latency, `max_latency`); an unbuilt state for a section
// copy. Allocates about 10 MB at 48 kHz. [main-thread]
TuneState tune_state_new(float rate, std::uint64_t quality_mode, bool main_engine, std::size_t max_latency);

// Silence in place. [audio-thread]
void tune_state_reset(TuneState& t) noexcept;

// The tuners' share of the engine latency: the tune tuner's unless it is bypassed, plus the
// pitch-edit tuner's while that stage runs apart. [the engine's thread]
std::uint64_t tune_latency(const ChainEngine& e) noexcept;

// The tune tuner's present delay in milliseconds for the tracking readout: the tracking line's
// delay, or the grain engine's latency; none in an engine without tuners. [the engine's thread]
std::optional<float> tuner_delay_ms(const TuneState& t) noexcept;

// Harmony voice k's channel c (0 left, 1 right) for the first n samples of the engine's last chunk
// (n at most MAX_CHUNK), aligned with the main output; empty without stems. [the engine's thread]
std::span<const float> harmony_stem(const ChainEngine& e, std::size_t k, std::size_t c,
                                    std::size_t n) noexcept;

// Whether that stem is all +0: the host may take it as constant. [the engine's thread]
bool harmony_stem_silent(const ChainEngine& e, std::size_t k, std::size_t c) noexcept;

// After a chunk of n samples in which the section wrote the stems: each through its stem delay.
// [audio-thread]
void harmony_stems_finish(TuneState& t, std::size_t n) noexcept;

// A chunk the engine sleeps through: every stem reads silent, its lane unread. [audio-thread]
void harmony_stems_sleep(TuneState& t) noexcept;

// The pitch-edit tuner's settings: correction by the edits alone, no voices. [thread-safe]
TuneSettings edit_tuner_settings() noexcept;

inline constexpr float STEP_MUTED_DB = -100.0f;

// Linear gain of a step's gain cell: 1 for none (not finite), 0 when muted (STEP_MUTED_DB or less),
// else the level clamped to -60 .. +24 dB. Inline: the tune section asks it of every sample, mostly
// of cells that hold none. [thread-safe]
inline float step_gain(float db) noexcept {
    if (!std::isfinite(db)) return 1.0f;
    if (db <= STEP_MUTED_DB) return 0.0f;
    return std::pow(10.0f, std::clamp(db, -60.0f, 24.0f) / 20.0f);
}

// The tune and pitch-edit sections on one record, or on a run of records (`run.dry` gets each
// record's input). [audio-thread]
void run_tune(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept;
void run_tune_records(ChainEngine& e, const RecordRun& run, const SectionContext& ctx) noexcept;
void run_pitch_edit(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept;
void run_pitch_edit_records(ChainEngine& e, const RecordRun& run, const SectionContext& ctx) noexcept;

}  // namespace keld
