#pragma once
// The voice-analysis record: what the analyser condenses a vocal into, and the 52-value vector
// through which the live analysis reaches the editor.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace keld {

inline constexpr std::size_t PROFILE_BANDS = 26;  // band i centred at 50 x 2^(i / 3) Hz
inline constexpr std::size_t PROFILE_CHROMA = 12;
inline constexpr std::size_t PROFILE_VALUES = 52;  // the live vector

// Fields in declaration order, which is also the order of the JSON form.
struct Profile {
    std::array<float, PROFILE_BANDS> bands{};    // dB relative to the mean of the 200 Hz .. 5 kHz bands
    float level_db = -100.0f;                    // mean power of the active blocks
    float range_db = 0.0f;                       // 90th minus 10th percentile of the active block levels
    float crest_db = 0.0f;                       // mean peak-to-RMS of the active blocks
    float tail_db = -60.0f;                      // room tail after the voice ends, relative to the level
    float side_db = -60.0f;                      // side relative to mid energy
    float noise_db = -100.0f;                    // 10th percentile of all block levels
    float active_s = 0.0f;                       // seconds of voice
    float sib_hz = 7000.0f;                      // most prominent band of 4.5 .. 11 kHz
    float pitch_hz = 0.0f;                       // median detected pitch
    float pitch_lo_hz = 0.0f;                    // 10th percentile of the detected pitch
    float off_cents = 0.0f;                      // mean distance from the nearest semitone
    float sung = 0.0f;                           // share of estimates during voice that found a pitch
    float onsets_ps = 0.0f;                      // per second of voice
    std::array<float, PROFILE_CHROMA> chroma{};  // pitched estimates per pitch class, C first
    float plosives_pm = 0.0f;                    // per minute of voice
    float breaths_pm = 0.0f;
    float breath_db = -60.0f;  // relative to the level
    std::uint32_t clip_frames = 0;

    bool operator==(const Profile&) const = default;
};

// Positions in the live vector; bands take 0 .. 25 and chroma 40 .. 51. Index 34 carries nothing.
namespace live {
inline constexpr std::size_t BANDS = 0;
inline constexpr std::size_t LEVEL = 26;
inline constexpr std::size_t RANGE = 27;
inline constexpr std::size_t CREST = 28;
inline constexpr std::size_t TAIL = 29;
inline constexpr std::size_t SIDE = 30;
inline constexpr std::size_t NOISE = 31;
inline constexpr std::size_t ACTIVE = 32;
inline constexpr std::size_t SIBILANCE = 33;
inline constexpr std::size_t UNUSED = 34;
inline constexpr std::size_t PITCH = 35;
inline constexpr std::size_t PITCH_LO = 36;
inline constexpr std::size_t OFF_CENTS = 37;
inline constexpr std::size_t SUNG = 38;
inline constexpr std::size_t ONSETS = 39;
inline constexpr std::size_t CHROMA = 40;
}  // namespace live

// The live vector of a profile; the entry at live::UNUSED is 0. Plosive, breath and clip counts
// are not carried. [thread-safe]
std::array<float, PROFILE_VALUES> profile_values(const Profile& p) noexcept;

// The profile a live vector carries, the uncarried fields at their defaults; none when fewer than
// PROFILE_VALUES values are given. [thread-safe]
std::optional<Profile> profile_from_values(std::span<const float> values) noexcept;

}  // namespace keld
