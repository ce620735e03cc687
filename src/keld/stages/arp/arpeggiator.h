#pragma once
// The arpeggiator: a pool of notes (held MIDI notes, a fixed chord, or chords from the sung pitch)
// walked in a direction on a tempo-synced step grid, sung by up to four re-pitched copies of the
// live voice with their own envelopes, glide and stereo spread. Voiced passages go through the
// arpeggiator's own tuner, unvoiced ones through a simple two-tap shifter; the "Chop" engine
// replays the last sung syllable instead.
//
// Built on the main thread, then one call per stereo sample on the audio thread without
// allocation.

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "keld/dsp/stereo_sample.h"
#include "keld/records/stage_settings.h"
#include "keld/stages/tuner/tuner.h"

namespace keld {

inline constexpr std::size_t ARP_VOICES = 4;
inline constexpr std::size_t ARP_POOL = 64;
inline constexpr std::size_t ARP_MAX_CHORD = 6;
inline constexpr std::uint8_t ARP_CHORD_TYPES = 22;

enum ArpSource : std::uint8_t { ARP_MIDI = 0, ARP_CHORD = 1, ARP_FOLLOW = 2, ARP_VOICE_CHORDS = 3 };

enum ArpDirection : std::uint8_t {
    ARP_UP = 0,
    ARP_DOWN = 1,
    ARP_UP_DOWN = 2,
    ARP_DOWN_UP = 3,
    ARP_RANDOM = 4,
    ARP_AS_PLAYED = 5,
    ARP_CONVERGE = 6,
    ARP_DIVERGE = 7,
    ARP_CHORD_DIR = 8,
    ARP_SINE = 9,
    ARP_RUNS = 10,
    ARP_SHUFFLE = 11,
    ARP_WANDERER = 12,
    ARP_ADAPTIVE = 13,
};

// Beats per step of a rate index, clamped to 4 .. 15.
double arp_step_beats(std::uint8_t rate) noexcept;

// The mask's nearest target to `note`: the note itself when its class is a target or the mask has
// none; else -1, +1, -2, +2, ... -5, +5, -6, +6 semitones, lower first.
std::int32_t snap_to_mask(std::int32_t note, const NoteMap& mask) noexcept;

// Notes of chord type `chord` on `root` (types above 21 play octaves); "in key" types stack scale
// steps of the mask and key. Writes at most ARP_MAX_CHORD notes, returns the count.
std::size_t chord_notes(std::int32_t root, std::uint8_t chord, std::uint64_t key, const NoteMap& mask,
                        std::span<std::int32_t, ARP_MAX_CHORD> out) noexcept;

// The pool of MIDI notes for the settings and the sung pitch, ascending except "As Played",
// repeated over `range` octaves, each clamped to 12 .. 108. Returns the count.
std::size_t arp_note_pool(const ArpSettings& s, bool has_pitch, float pitch,
                          std::span<std::int32_t, ARP_POOL> out) noexcept;

// The pool index of note counter `counter` in a pool of `count` notes. [thread-safe]
std::uint64_t arp_order_index(std::uint8_t dir, std::uint64_t counter, std::uint64_t count,
                              std::uint32_t seed) noexcept;

// Dry and wet gains of the output mix: the dry gain rises toward 1 while no voice sounds (silence
// fade 1) and while the bar gate is closed (gate fade 0). [thread-safe]
struct ArpGains {
    float dry = 1.0f;
    float wet = 0.0f;
};
ArpGains arp_gains(float mix, float silence_fade, float gate_fade) noexcept;

struct ArpFallbackVoice {
    std::vector<float> ring;
    std::size_t write = 0;
    float phase = 0.0f;
};

struct ArpState {
    // [SECTION] Fixed at construction
    float rate = 0.0f;
    bool compensate = false;  // processing modes below 3 delay the dry pair by the tuner latency
    std::uint64_t latency = 0;
    float fade_coef = 0.0f;     // 20 ms
    float voiced_coef = 0.0f;   // 15 ms
    float power_coef = 0.0f;    // 4 ms
    std::array<float, 5> hp{};  // sibilance high-pass b0 b1 b2 a1 a2

    // [SECTION] Buffers
    TunerState tuner;
    TuneSettings tune{};
    std::vector<float> dry_l, dry_r;
    std::uint64_t dry_mask = 0;
    std::uint64_t dry_pos = 0;
    std::array<ArpFallbackVoice, ARP_VOICES> fallback{};
    float fallback_window = 0.0f;  // W
    std::vector<float> chop_ring, capture;

    // [SECTION] Clock
    double phase = 0.0;
    bool free_started = false;
    bool stopped = false;
    std::int64_t last_step = std::numeric_limits<std::int64_t>::min();
    std::uint64_t counter = 0;
    std::uint64_t shown_step = 0;

    // [SECTION] Voices
    std::array<float, ARP_VOICES> target{}, glided{}, env{};
    std::array<bool, ARP_VOICES> attack_done{};
    std::uint64_t voice_count = 0;
    bool glide_on = false;

    // [SECTION] Pitch follower and walks
    bool has_pitch = false;
    float pitch = 0.0f, smoothed = 0.0f, deviation = 0.0f;
    std::int32_t walk_pos = 0, walk_dir = 1;
    std::uint32_t walk_seed = 0x2468ace1u;
    std::uint32_t seed = 0x13579bdfu;
    float voiced_level = 0.0f;

    // [SECTION] Chop engine
    std::size_t ring_pos = 0;
    std::size_t capture_len = 0;
    std::array<double, ARP_VOICES> read_pos{};
    std::array<float, ARP_VOICES> read_speed{};
    float follow = 0.0f, slow_peak = 0.0f;
    std::uint64_t silence = 0;
    bool capturing = false;
    std::size_t capture_start = 0;
    std::uint64_t capture_silent = 0;
    double pitch_sum = 0.0;
    std::uint64_t pitch_count = 0;
    float mean_pitch = 57.0f;
    bool mean_valid = false;

    // [SECTION] Sibilance, tone and output
    std::array<float, 4> hp_z{};  // x1 x2 y1 y2
    float hp_power = 0.0f, full_power = 0.0f, pass = 0.0f;
    float tone_hz = -1.0f, tone_coef = 0.0f;
    float tone_l = 0.0f, tone_r = 0.0f;
    float silence_fade = 1.0f, gate_fade = 1.0f;
    float wet_l = 0.0f, wet_r = 0.0f;  // the wet stem
    float dry_out_l = 0.0f, dry_out_r = 0.0f;
    // Envelope and glide coefficients, rebuilt when their times change.
    std::array<float, 4> times{-1.0f, -1.0f, -1.0f, -1.0f};
    float atk_a = 0.0f, dec_a = 0.0f, rel_a = 0.0f, glide_a = 0.0f;
};

// State for the rate (at least 1 kHz) and processing mode, its tuner built with the "Studio" row.
// Allocates about 3 MB. [main-thread]
ArpState arp_state_new(float rate, std::uint64_t quality_mode);

// Silence and every running value back to construction, in place. [audio-thread]
void arp_state_reset(ArpState& a) noexcept;

// One stereo sample; leaves the dry pair and the wet stem in the state. [audio-thread]
StereoSample arp_process(ArpState& a, float left, float right, const ArpSettings& s, bool playing,
                         double song_beats, double tempo_bpm) noexcept;

}  // namespace keld
