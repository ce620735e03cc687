#pragma once
// The voice analyser: listens to a vocal in 10 ms blocks and condenses everything since its last
// reset into a Profile. The engine runs one as the live analysis; the reference loader runs one
// per file. Fixed size: analysing never allocates.

#include <array>
#include <cstdint>

#include "keld/dsp/biquad.h"
#include "keld/records/voice_profile.h"

namespace keld {

inline constexpr std::size_t LEVEL_BINS = 120;  // 1 dB from -120 dBFS
inline constexpr std::size_t PITCH_BINS = 288;  // a quarter semitone from MIDI note 24

struct VoiceAnalyzer {
    // Designs, kept by a reset.
    float sample_rate = 0.0f;
    std::uint64_t block_len = 64;
    float c120 = 0.0f, c2500 = 0.0f;  // one-pole steps
    std::array<Biquad, PROFILE_BANDS> band_filters{};

    // Everything below is cleared by a reset.
    float p1 = 0.0f, p2 = 0.0f, p3 = 0.0f;  // two 120 Hz stages, one 2.5 kHz stage

    // The block being filled.
    std::uint64_t count = 0;
    float sum_sq = 0.0f, peak = 0.0f, mid = 0.0f, side = 0.0f, low = 0.0f, high = 0.0f;
    std::array<float, PROFILE_BANDS> band_energy{};

    // Run totals.
    std::array<double, PROFILE_BANDS> band_sums{};
    double power_sum = 0.0;
    std::uint64_t active_blocks = 0, all_blocks = 0;
    double crest_sum = 0.0, mid_sum = 0.0, side_sum = 0.0;
    double tail_sum = 0.0;
    std::uint64_t tail_blocks = 0;
    std::uint64_t since_active = UINT64_MAX;
    std::array<std::uint32_t, LEVEL_BINS> active_levels{}, all_levels{};
    std::array<std::uint32_t, PITCH_BINS> pitches{};

    // Pitch totals.
    std::uint32_t estimates = 0, pitched = 0;
    double cents_sum = 0.0;
    std::array<float, PROFILE_CHROMA> chroma{};

    // Events.
    float follower = -120.0f;                // dB, falls 0.002 dB per block
    std::array<float, 3> previous_levels{};  // dB, newest last
    bool last_active = false;
    std::uint32_t onsets = 0, since_onset = 0;
    float low_ratio = 0.1f;
    std::uint32_t plosives = 0;
    std::uint32_t breath_run = 0;
    double breath_run_energy = 0.0;
    std::uint32_t breaths = 0, breath_blocks = 0;
    double breath_energy = 0.0;
    std::uint32_t clipped_blocks = 0;
};

// An empty analyser for `sample_rate` (at least 23 Hz). [any thread]
VoiceAnalyzer voice_analyzer_new(float sample_rate) noexcept;

// New designs for `sample_rate`, then a reset. [the analyser's thread]
void analyzer_configure(VoiceAnalyzer& a, float sample_rate) noexcept;

// Forgets everything analysed; the designs stay. [the analyser's thread]
void analyzer_reset(VoiceAnalyzer& a) noexcept;

// One stereo frame; a full block is closed. [the analyser's thread]
void analyzer_push(VoiceAnalyzer& a, float left, float right) noexcept;

// Closes the current block. [the analyser's thread]
void analyzer_finish_block(VoiceAnalyzer& a) noexcept;

// One pitch estimate of the tuner, `note` a MIDI note with fraction. [the analyser's thread]
void analyzer_pitch_update(VoiceAnalyzer& a, float note, bool voiced) noexcept;

// The profile of every completed block since the reset; the analyser is unchanged. [the analyser's thread]
Profile analyzer_profile(const VoiceAnalyzer& a) noexcept;

}  // namespace keld
