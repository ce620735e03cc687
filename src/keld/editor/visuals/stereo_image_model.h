#pragma once
// What the STEREO IMAGE view computes before drawing: the last 1024 output pairs' peak and
// stereo correlation, the eased MONO SAFETY reading with its verdict, and the imager's three
// bands. No Dear ImGui here. [editor-thread]; the audio thread writes the rings meanwhile.

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>

namespace keld {

struct EditorState;

inline constexpr std::size_t STEREO_PAIRS = 1024;

struct StereoPairs {
    std::array<float, STEREO_PAIRS> left{}, right{};  // oldest first
    float peak = 0.02f;                               // the largest magnitude, at least 0.02
    float correlation = 1.0f;                         // 1 when either side is silent
};
// The 1024 pairs at (write + i) mod 1024 of rings of 1024 samples, and what they measure.
void read_stereo_pairs(std::span<const std::atomic<float>> left, std::span<const std::atomic<float>> right,
                       std::uint64_t write, StereoPairs& out) noexcept;

// One frame of the eased correlation: a NaN reading takes `c` as it is, then moves a tenth of
// the way to it. Returns the new reading. [thread-safe]
float ease_mono_safety(float& reading, float c) noexcept;

enum class MonoVerdict : std::uint8_t { Safe, SlightLoss, ThinsOut };
// Safe above 0.5, a slight loss above 0, else it thins out. [thread-safe]
[[nodiscard]] MonoVerdict mono_verdict(float v) noexcept;
[[nodiscard]] std::string_view mono_verdict_text(MonoVerdict verdict) noexcept;
// The marker's colour: 0 Accent 1 above 0.3, 1 Highlight above 0, else 2 (the red). [thread-safe]
[[nodiscard]] std::uint8_t mono_marker_tone(float v) noexcept;

struct ImagerBand {
    std::string_view name;
    float low = 0.0f, high = 0.0f;  // Hz
    float width = 100.0f;           // %
};
// LOW, MID and HIGH from the crossovers; every width 100 while the imager is off.
[[nodiscard]] std::array<ImagerBand, 3> imager_bands(const EditorState& state);
// The bar's half-height as a share of the area: 100 % fills 0.25, 200 % and above 0.5. [thread-safe]
[[nodiscard]] float imager_bar_half(float width_pct) noexcept;

}  // namespace keld
