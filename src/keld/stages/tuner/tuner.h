#pragma once
// The tuner: detects the sung pitch (YIN on a decimated, low-passed copy, once per 4 ms hop),
// chooses the target note, smooths the correction and resynthesises the voice at the corrected
// pitch with pitch-synchronous Hann grains (formant scaling), or in the zero-latency tracking
// engine with a crossfading variable delay. The same call renders the two octave voices and the
// seven harmony voices, whose pitches follow the lead.
//
// One TunerState per place that tunes; built on the main thread, then one call per sample on the
// audio thread without allocation.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "keld/records/stage_settings.h"

namespace keld {

// Latency rows, selected by the latency mode clamped to 2.
struct TunerMode {
    std::string_view name;
    float lowest_hz;    // lowest pitch the detector looks for
    float min_formant;  // smallest formant factor, which bounds the grain length
};

inline constexpr std::array<TunerMode, 3> TUNER_MODES{{
    {.name = "Studio", .lowest_hz = 70.0f, .min_formant = 0.70f},
    {.name = "Live", .lowest_hz = 95.0f, .min_formant = 0.84f},
    {.name = "Ultra-Low", .lowest_hz = 140.0f, .min_formant = 0.95f},
}};

inline constexpr std::size_t TUNER_RING = 32768;  // every ring index is a mask
inline constexpr std::uint64_t TUNER_RING_MASK = TUNER_RING - 1;
inline constexpr std::size_t TUNER_VOICES = 10;  // lead, octave down, octave up, seven harmonies
inline constexpr std::size_t HARMONY_VOICES = 7;
inline constexpr std::size_t MAX_GRAINS_PER_SAMPLE = 64;

enum TunerEngine : std::uint64_t { TUNER_GRAINS = 0, TUNER_TRACKING = 1 };

// One resynthesised voice: overlap-add ring and the ring of summed window weights.
struct GrainVoice {
    std::vector<float> out, wsum;  // TUNER_RING each
    double next_mark = 0.0;        // output time of the next grain, in input samples
    float ratio = 1.0f;
    float formant_ratio = 1.0f;
    float drift = 0.0f;  // random pitch drift of a harmony voice
    // One past the newest sample (input time) a grain wrote: the rings are silent from there on,
    // so a voice that sings nothing is neither read nor cleared.
    std::int64_t written_end = std::numeric_limits<std::int64_t>::min();
};

struct TunerState {
    // [SECTION] Fixed at construction
    std::uint64_t engine = TUNER_GRAINS;
    std::uint64_t mode = 0;
    float rate = 0.0f;
    float min_formant = 0.0f;
    std::uint64_t max_period = 0;  // I = ceil(rate / lowest pitch)
    std::uint64_t latency = 0;     // of the dry path; 0 in the tracking engine
    std::uint64_t grain_delay = 0;
    std::uint64_t decim = 1;  // D
    std::uint64_t hop = 0;
    std::uint64_t window = 0;  // W, decimated samples
    std::uint64_t tau_min = 0;
    std::uint64_t lags = 0;    // L
    std::uint64_t chunk = 0;   // decimated samples per hop when a hop is a whole number of them
    std::uint64_t chunks = 0;  // whole hops in the window, whose lag sums are kept
    std::uint64_t lag_groups = 0;
    float lp_coef = 0.0f;
    float ratio_coef = 0.0f;
    float edit_fade_coef = 0.0f;

    // [SECTION] Buffers
    std::vector<float> in_ring, lp_ring;   // TUNER_RING each
    std::vector<float> frame;              // W + L + 4, and padding for the lag groups
    std::vector<float> cmnd;               // lags + 2
    std::vector<float> chunk_sums;         // per hop slot and lag group, the lags' sums over the hop
    std::vector<std::uint64_t> chunk_ids;  // per hop slot and lag group: which hop it holds, plus one
    std::vector<GrainVoice> voices;        // TUNER_VOICES

    // [SECTION] Set by the caller per sample
    std::optional<float> override_shift;  // replaces the automatic correction, semitones
    bool target_request = false;          // with an override: land on target_note
    float target_note = 0.0f;

    // [SECTION] Running state
    std::uint64_t pos = 0;
    std::uint64_t hop_count = 0;
    std::uint32_t quiet_voices = 0;  // bit v: voice v was quiet at the last sample
    std::uint64_t analyses = 0;      // since the reset
    std::int64_t others_end = std::numeric_limits<std::int64_t>::min();  // latest written_end but the lead's
    float lp_state = 0.0f;
    std::uint64_t unvoiced_hops = 0;
    double anchor = 0.0;
    std::uint32_t rng = 0x12345678u;
    float smoothed_target = -1.0f;
    float vib_phase = 0.0f;
    float hold_ms = 0.0f;
    float period = 0.0f;
    std::array<float, 3> periods{};
    std::int32_t last_target = -1;
    float applied = 0.0f;
    float ratio = 1.0f;
    float edit_fade = 0.0f;
    // Tracking engine.
    double delay1 = 8.0, delay2 = 0.0;
    float xfade = 1.0f, xfade_step = 0.0f, ratio_smooth = 1.0f;

    // [SECTION] Read by the caller
    std::array<float, HARMONY_VOICES> harm_out{};
    float lead_note = 0.0f;  // output pitch of the lead
    std::array<float, HARMONY_VOICES> voice_notes{};
    float detected = 0.0f;  // MIDI note, fractional
    float shown_target = 0.0f;
    float confidence = 0.0f;
    bool voiced = false, voiced_shown = false, pitch_valid = false;
    bool hop_done = false;  // set on each analysis hop; the caller clears it
};

// A grain-engine tuner for the row min(latency_mode, 2). Rate at least 1 kHz. Allocates about
// 2.8 MB. [main-thread]
TunerState tuner_state_new(float rate, std::uint64_t latency_mode);

// Turns a tuner built with the "Live" row into the zero-latency tracking engine for the lead;
// harmony and octave voices still come grain_delay samples late. [main-thread]
void tuner_to_tracking(TunerState& t) noexcept;

// Silence and every running value back to how construction (and conversion) left them, in
// place. [audio-thread]
void tuner_state_reset(TunerState& t) noexcept;

// One mono sample in, the corrected lead (octave voices mixed in) out; harmony samples land in
// harm_out and the pitch values in the state. A non-finite input resets the tuner and gives
// silence. [audio-thread]
float tuner_process(TunerState& t, float x, const TuneSettings& s) noexcept;

// Semitones from `note` to the note `steps` scale notes away. A mask with 5 to 8 notes that are
// not switched off is walked as it stands, any other the major scale of `key`; the walk stops
// after 64 semitones. [thread-safe]
std::int32_t scale_step_interval(std::int32_t note, std::int32_t steps, const NoteMap& mask,
                                 std::uint64_t key) noexcept;

}  // namespace keld
