#pragma once
// The geometry of ZT TARN's page that needs no drawing: the graph's frequency and level axes,
// the logo's outline, the two curves the graph shows, and the cached correction curve.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "tarn/headphone_models.h"

namespace tarn {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const Point&) const = default;
};

struct Rect {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    [[nodiscard]] float width() const noexcept { return right - left; }
    [[nodiscard]] float height() const noexcept { return bottom - top; }
    [[nodiscard]] Point centre() const noexcept { return {(left + right) * 0.5f, (top + bottom) * 0.5f}; }
};

// 20 x 2^(j/12) Hz for j = 0..120: 20 Hz to 20480 Hz in semitones.
inline constexpr std::size_t CURVE_POINTS = 121;
inline constexpr std::size_t LOGO_POINTS = 161;

// x of `hz` in graph `g`: 20 Hz at 8 points from the left, 20 kHz at 8 from the right. [thread-safe]
[[nodiscard]] float tarn_graph_x(const Rect& g, float hz) noexcept;
// y of `db` in `g`: 0 dB at the centre, +-15 dB 10 points inside the edges, clamped. [thread-safe]
[[nodiscard]] float tarn_graph_y(const Rect& g, float db) noexcept;

// The logo: a rippled lemniscate of half-width 22 around `centre`; 161 points, the last equal
// to the first. [thread-safe]
[[nodiscard]] Point tarn_logo_points(Point centre, std::size_t step) noexcept;
[[nodiscard]] std::array<Point, LOGO_POINTS> logo_outline(Point centre) noexcept;

// The model's own deviation (the row's negated gains) on the graph. [thread-safe]
[[nodiscard]] std::array<Point, HEADPHONE_POINTS> headphone_curve_points(const Rect& g,
                                                                         const HeadphoneModel& row) noexcept;
// Curve values (dB) on the graph at their semitone frequencies. [thread-safe]
[[nodiscard]] std::array<Point, CURVE_POINTS> correction_curve_points(const Rect& g,
                                                                      std::span<const float> values) noexcept;

// The correction the graph shows, refitted only when the model or the key changes.
struct CurveCache {
    std::int32_t model = -1;  // -1: nothing cached yet
    std::uint32_t curve_key = 0;
    std::array<float, CURVE_POINTS> curve{};  // dB, valid once model >= 0
};

// (10 x amount) XOR ((100 x tilt) << 16), each converted with saturation: changes of less than
// a tenth of a percent or a hundredth of a dB per octave keep the cached curve. [thread-safe]
[[nodiscard]] std::uint32_t curve_key(float amount_percent, float tilt_db_per_octave) noexcept;

// Refits at 48000 Hz when `hp` or the key differs from the cache (the graph always shows the
// 48 kHz design, whatever the host rate). True when it refitted. [editor thread]
bool refresh_curve_cache(CurveCache& cache, std::int32_t hp, float amount_percent, float tilt) noexcept;

}  // namespace tarn
