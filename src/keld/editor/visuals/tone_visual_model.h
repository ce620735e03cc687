#pragma once
// What the TONE tab's visual panel computes from the settings alone: the saturation curve as the
// picture shows it, the harmonics that curve adds to a sine, and the sweetening EQ's response
// with its average per frequency region. No Dear ImGui here; no state.

#include <array>
#include <cstddef>
#include <cstdint>

namespace keld {

inline constexpr std::size_t HARMONIC_SAMPLES = 256;
inline constexpr std::size_t HARMONICS_SHOWN = 7;  // harmonics 2 .. 8
inline constexpr float HARMONIC_FLOOR_DB = -60.0f;
inline constexpr std::size_t TONE_CURVE_POINTS = 121;

// The engine's curve of `kind` at `drive` (0..1 and above), except that kind 5 ("Off") draws no
// curve: x itself. [thread-safe]
[[nodiscard]] float saturation_curve(float x, float drive, std::uint64_t kind) noexcept;

// Level (dB, at least -60) of harmonics 2..8 against the fundamental, of one cycle of 256 samples
// of 0.6 sin through `saturation_curve`. [thread-safe]
[[nodiscard]] std::array<float, HARMONICS_SHOWN> harmonics_added(float drive, std::uint64_t kind) noexcept;

// The summed response (dB) of the sweetening EQ and tilt as designed at 48 kHz, at 121 points
// 20 x 1000^(l / 120) Hz, and its mean per frequency region. [thread-safe]
struct ToneCurve {
    std::array<float, TONE_CURVE_POINTS> db{};
    std::array<float, 5> region_mean_db{};
};
[[nodiscard]] ToneCurve tone_curve(float low_db, float presence_db, float air_db, float tilt_db) noexcept;
// The frequency of point l of the tone curve. [thread-safe]
[[nodiscard]] float tone_curve_freq(std::size_t point) noexcept;

}  // namespace keld
