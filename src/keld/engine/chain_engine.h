#pragma once
// The whole DSP state of the vocal chain for one sample rate and one quality mode. Built once
// (allocates), then used by one thread at a time; the block process keeps no buffers of its own.
// Each section copy is itself a ChainEngine (copy_index 1 .. 4) run from inside the main engine.

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "framework/handover.h"
#include "keld/dsp/oversampling.h"
#include "keld/dsp/pair_ring.h"
#include "keld/dsp/stereo_spreader.h"
#include "keld/engine/arp_steps.h"
#include "keld/engine/copy_mix.h"
#include "keld/engine/frame_history.h"
#include "keld/engine/lanes.h"
#include "keld/engine/live_analysis.h"
#include "keld/engine/loudness_meter.h"
#include "keld/engine/meters.h"
#include "keld/engine/output_stage.h"
#include "keld/engine/run_stats.h"
#include "keld/engine/sample_record.h"
#include "keld/engine/tune_steps.h"
#include "keld/records/copy_opt.h"
#include "keld/records/section_order.h"
#include "keld/records/settings.h"
#include "keld/stages/dynamics/dynamics.h"
#include "keld/stages/eq/equaliser.h"
#include "keld/stages/mic/mic_modeler.h"
#include "keld/stages/rack/perform_pads.h"
#include "keld/stages/rack/rack.h"
#include "keld/stages/repair/cleanup.h"
#include "keld/stages/repair/restoration.h"
#include "keld/stages/space/auto_throw.h"
#include "keld/stages/space/space.h"
#include "keld/stages/take/take_recorder.h"
#include "keld/stages/tone/fx.h"
#include "keld/stages/tone/imager.h"
#include "keld/stages/tone/tone.h"
#include "keld/stages/tuner/pitch_history.h"

namespace keld {

inline constexpr std::size_t OVERSAMPLER_COUNT = 8;
// Oversamplers by place: tone 0 .. 3, FX 4 and 5; the output stage takes the rest.
inline constexpr std::size_t OS_TONE_FIRST = 0;
inline constexpr std::size_t OS_FX_FIRST = OS_TONE_FIRST + TONE_OVERSAMPLERS;
static_assert(OS_FX_FIRST + FX_OVERSAMPLERS <= OVERSAMPLER_COUNT);
// The chain loop's frame record: the section output peaks sit at 39 + SectionId for sections
// 0 .. 12, keld arp's in the last value.
inline constexpr std::size_t PEAK_FRAME_VALUES = FRAME_VALUES;
inline constexpr std::size_t FRAME_SECTION_OUTPUT = 39;
inline constexpr std::size_t FRAME_ARP_OUTPUT = PEAK_FRAME_VALUES - 1;

// Sections a copy can run, in slot order.
inline constexpr std::array<SectionId, COPY_SLOTS> COPY_SLOT_SECTIONS{
    section::EQ,   section::DYNAMICS, section::TONE,  section::FX,
    section::RACK, section::DELAY,    section::REVERB};

// Whether a section copy can run this section. [thread-safe]
constexpr bool copy_runs(SectionId id) noexcept {
    for (SectionId s : COPY_SLOT_SECTIONS) {
        if (s == id) return true;
    }
    return false;
}

// Tap bytes of a copy slot: a SectionId means "directly after that section".
inline constexpr std::uint8_t TAP_BEFORE_FIRST = 0xFD;
inline constexpr std::uint8_t TAP_OFF = 0xFE;
inline constexpr std::uint8_t TAP_AFTER_LAST = 0xFF;

// The chain signal at a copy's tap, before the copy ran.
struct CopyDry {
    Lane<float> left{}, right{};
};

struct ChainEngine {
    // [SECTION] Identity, fixed at construction
    float sample_rate = 0.0f;
    std::uint64_t quality_mode = 0;
    std::uint64_t copy_index = 0;            // 0 main engine, 1 .. 4 section copies
    bool tuner_bypassed = false;             // from the quality mode's row
    std::uint64_t oversampling_latency = 0;  // per oversampled place (tone, FX, output)
    // Look-ahead of the engine-rate limiter and of the one at twice the rate, in samples.
    std::uint64_t limiter_lookahead = 0;
    std::uint64_t limiter_lookahead_2x = 0;
    std::uint64_t true_peak_delay = 0;  // the output's true-peak guard, with output oversampling

    // [SECTION] Lanes, each in its own heap box
    std::unique_ptr<ControlLanes> control;  // main engine only: copies run a single segment
    std::unique_ptr<AuxLanes> aux;
    std::unique_ptr<SidechainLanes> sidechain_in;
    std::unique_ptr<RecordLanes> records;

    // [SECTION] Section copies (main engine only; a sub-engine's list is empty)
    std::vector<std::unique_ptr<ChainEngine>> copies;
    std::shared_ptr<PitchHistory> history_handle;  // set by the plug-in core for sub-engines
    // Written by the plug-in core before each block.
    std::array<std::optional<Settings>, COPY_COUNT> copy_settings{};  // absent while a copy is off
    std::array<std::array<std::uint8_t, COPY_SLOTS>, COPY_COUNT> copy_anchor{};
    std::array<std::array<CopyOpt, COPY_SLOTS>, COPY_COUNT> copy_opts{};
    bool stem_outputs_on = false;  // the host connected the stem outputs
    bool simple_chain = false;     // SAFE: no copy runs and no stage option applies
    // The live engine's recorder, where meters, history, rings and analysis are published; none
    // for section copies and render engines. Not owned.
    TakeRecorder* take = nullptr;
    std::array<std::array<CopyMixState, COPY_SLOTS>, COPY_COUNT> copy_mix{};
    std::unique_ptr<CopyDry> copy_dry;  // a copy's input, kept for mixing its output back

    // [SECTION] Section options
    std::array<CopyMixState, SECTION_COUNT> stage_mix{};
    CopyCoefs copy_coefs{};  // for the engine's rate, shared by copies and section options

    // [SECTION] Tuner readout (the tune section writes it)
    float tuner_note = 0.0f;    // detected note, MIDI number
    float tuner_target = 0.0f;  // the note the tuner corrects towards, MIDI number
    bool tuner_voiced = false;
    float tuner_confidence = 0.0f;  // 0 .. 1
    // Confidence summed by pitch class C .. B over voiced hops; the plug-in core adds it to the
    // shared key display and clears it after each block.
    std::array<float, 12> pitch_class_hops{};

    // [SECTION] Shared stage states
    // Per-section width and balance; a copy builds only those of the sections it can run.
    std::array<StereoSpreader, SECTION_COUNT> spreaders;
    std::array<Oversampler, OVERSAMPLER_COUNT> oversamplers;

    // [SECTION] Tune, harmony and pitch edit (main engine only)
    TuneState tune{};

    // [SECTION] Keld arp (main engine only)
    ArpSection arp{};

    // [SECTION] Tone (copies too: at the base rate, without latency, in their quality mode)
    Tone tone{};
    PairRing tone_inputs{};  // the section's newest input pairs: switched off, it gives them back

    // [SECTION] FX (copies too, likewise)
    Fx fx{};
    PairRing fx_inputs{};

    // [SECTION] Imager (main engine only) and its meters, read by the plug-in core after each block
    ImagerState imager{};
    ImagerMeters imager_meters{};

    // [SECTION] Cleanup, EQ and dynamics (the linear-phase EQ only where it can switch on)
    CleanupState cleanup{};
    EqSection eq{};
    DynamicsState dynamics{};

    // [SECTION] Effect rack
    RackState rack{};

    // [SECTION] Perform pads and the automatic throw (main engine only)
    PerformState perform{};
    AutoThrow auto_throw{};
    double effects_tempo = 120.0;  // BPM of the effects clock this chunk

    // [SECTION] Doubler (main engine only), delay and reverb
    SpaceState space{};
    // A copy's delay and reverb, built while one of its delay or reverb slots is set (engine_buffers.h).
    std::unique_ptr<fw::Handover<SpaceState>> space_handover;

    // [SECTION] Microphone model (the input stage runs it on the mono voice)
    MicStage mic{};

    // [SECTION] Restoration (main engine in the modes that allow it; else unbuilt, never active)
    SpectralProcessor restore{};

    // [SECTION] Block-to-block state
    // The running section's input pair delayed by the section's own latency, set per sample by a
    // section that has one: its placement and stage options mix against this pair.
    std::optional<StereoSample> latent_dry;
    // The running position's peak and sums for its common step, where its section took them as
    // it walked the run; else the common step walks the run for them.
    std::optional<RunStats> run_stats;
    // Whether the running position's section left each record as the pair its common step mixes it
    // against: the position's peak and sums are then those of a pass over the records as they are.
    bool run_passes = false;
    // The peak and sums of a pass over the run's records as they now are, kept by the common step
    // after a position that left them so and dropped after any other (see pass_records).
    // `pass_even`: every record not marked stereo carries two equal lanes, not NaN, as sections
    // that take each record's pair leave it.
    std::optional<RunStats> pass_stats;
    bool pass_even = false;
    bool linear_eq_active = false;
    bool tone_4x = false;
    bool fx_4x = false;
    bool pitch_edit_separate = false;
    bool arp_was_on = false;
    std::uint64_t restore_latency = 0;
    std::uint64_t arp_latency = 0;
    std::uint64_t block_counter = 0;
    bool asleep = false;
    std::uint64_t silent_samples = 0;
    std::uint64_t sleep_blocks = 0;
    double cpu_load = 0.0;  // percent of real time, smoothed over blocks
    double beat_position = 0.0;
    double free_beat_clock = 0.0;
    std::array<double, SECTION_COUNT> section_seconds{};  // profiled blocks only
    double output_seconds = 0.0;                          // the output pass, profiled blocks only
    std::array<std::array<double, COPY_SLOTS>, COPY_COUNT> copy_seconds{};  // each copy slot's run

    // [SECTION] Input stage memories
    float input_gain = 1.0f;
    std::array<float, SECTION_COUNT> section_pan{};
    std::array<float, SECTION_COUNT> section_width{};

    // [SECTION] Meters read after each block
    // Frame record A of the history, filled by the chain loop: 0 input; section outputs by
    // section_peak_index; the stages' own values at their places.
    Frame peak_frame{};
    FrameRecorder frames{};
    // Section activity: input and change energy of every section this block.
    std::array<float, SECTION_COUNT> activity_in{}, activity_change{};
    float block_input_peak = 0.0f;
    float block_output_peak = 0.0f;
    BlockMeters meters{};  // the plug-in core copies it after each block

    // [SECTION] Output stage and loudness (main engine only; a copy's stay unbuilt)
    OutputStage output{};
    LoudnessMeter loudness{};
    LiveAnalysis live{};
};

// Whole engine for this rate and mode, silent; with copy index 0 also its four sub-engines (quality
// mode 4, copy index 1 .. 4). Rate at least 23 Hz. Allocates. [main-thread]
ChainEngine chain_engine_new(float sample_rate, std::uint64_t quality_mode, std::uint64_t copy_index);

// Silence: every carried state of the engine and its sub-engines back to how construction left it,
// in place. Identity, memory, the shared history handles and what the plug-in core writes before
// each block stay. A state added to the engine is cleared here. Never allocates.
// [the thread that owns the engine]
void chain_engine_reset(ChainEngine& engine) noexcept;

// Sets `pitch_edit_separate` from the stored order: pitch edit not directly behind tune needs its
// own tuner. Always false while the tuner is bypassed. [the thread that owns the engine]
void update_pitch_edit_flag(ChainEngine& engine, std::span<const std::uint8_t> stored_order) noexcept;

// The tuner's note as sections read it: the detected note while voiced, else NaN. [the engine's thread]
inline float tuner_pitch(const ChainEngine& e) noexcept {
    return e.tuner_voiced ? e.tuner_note : std::numeric_limits<float>::quiet_NaN();
}

// Whether the peak frame keeps a section's output peak. The pitch-edit section's entry (51) is
// harmony voice 6's note, which a peak folded into it would corrupt: that peak is left out.
// [thread-safe]
constexpr bool section_peak_kept(SectionId id) noexcept {
    return id != section::PITCH_EDIT;
}

// Peak frame entry of a section's output peak. [thread-safe]
constexpr std::size_t section_peak_index(SectionId id) noexcept {
    return id == section::ARP ? FRAME_ARP_OUTPUT : FRAME_SECTION_OUTPUT + id;
}

}  // namespace keld
