#pragma once
// Microphone colourings as curves on a 31-point third-octave grid: the generic rows (recorded
// with, sound like, classes), the database rows' responses, the correction curve that the
// microphone model fits, the pickup-pattern factors behind the proximity term, and short names.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "keld/records/mic_models.h"

namespace keld {

inline constexpr std::size_t MIC_GRID_POINTS = 31;
// 20 Hz to 20 kHz in third octaves. The model's bands sit on points 1..30.
inline constexpr std::array<float, MIC_GRID_POINTS> MIC_GRID{
    20,  25,   31.5f, 40,   50,   63,   80,   100,  125,  160,  200,  250,   315,   400,   500,  630,
    800, 1000, 1250,  1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};

using MicCurve = std::array<float, MIC_GRID_POINTS>;  // dB at each grid point

namespace curve_kind {
inline constexpr std::uint8_t LOW_SHELF = 0;
inline constexpr std::uint8_t PEAK = 1;
inline constexpr std::uint8_t HIGH_SHELF = 2;
}  // namespace curve_kind

struct CurvePoint {
    float freq = 0.0f;  // Hz
    float gain = 0.0f;  // dB
    std::uint8_t kind = curve_kind::PEAK;
    float q = 0.7f;  // peaks only; shelves have slope 1
};

// Up to three filter points.
struct CurvePoints {
    std::array<CurvePoint, 3> points{};
    std::size_t count = 0;
    std::span<const CurvePoint> view() const noexcept { return std::span(points).first(count); }
};

struct MicTypeRow {  // "recorded with" generic rows
    std::string_view name, description;
    CurvePoints points;
    float pattern = 0.5f;  // omnidirectional share
};
struct MicTargetRow {  // "sound like" generic rows
    std::string_view name, description;
    CurvePoints points;
    float drive = 0.0f;  // tube warmth
    float pattern = 0.5f;
};
struct MicClassRow {  // stand-ins for database rows without a usable measurement
    std::string_view name, description;
    CurvePoints points;
    float drive = 0.0f;
};

inline constexpr std::size_t MIC_TYPE_COUNT = 8;
inline constexpr std::size_t MIC_TARGET_COUNT = 10;
inline constexpr std::size_t MIC_CLASS_COUNT = 29;

extern const std::array<MicTypeRow, MIC_TYPE_COUNT> MIC_TYPES;
extern const std::array<MicTargetRow, MIC_TARGET_COUNT> MIC_TARGETS;
extern const std::array<MicClassRow, MIC_CLASS_COUNT> MIC_CLASSES;

// Sum of the points' filters (designed at 48 kHz) in dB at every grid point. [thread-safe]
MicCurve points_curve(std::span<const CurvePoint> points) noexcept;

// A 31-character response text as a curve; gaps take the value before them and the ends hold the
// first and last values outward. Nothing unless the text has 31 characters with at least one
// value. [thread-safe]
std::optional<MicCurve> decode_mic_response(std::string_view text) noexcept;

// Response curve and tube drive of one choice, on the recorded-with side (`target` false) or the
// sound-like side. [thread-safe]
std::pair<MicCurve, float> mic_curve(const MicChoice& choice, bool target) noexcept;

// The correction from `from` to `to` at `distance` cm (0: no proximity term), and the target's
// drive. [thread-safe]
std::pair<MicCurve, float> mic_target_curve(const MicChoice& from, const MicChoice& to,
                                            float distance) noexcept;

// Omnidirectional share of a choice's pickup: 1 omni, 0.5 cardioid, 0 figure-8. [thread-safe]
float mic_pattern_factor(const MicChoice& choice, bool target) noexcept;
float polar_pattern_factor(std::string_view polar) noexcept;
std::optional<float> variant_pattern_factor(std::string_view name) noexcept;

// Class row standing in for a choice: the database row's class, or that of the generic
// recorded-with type. [thread-safe]
std::size_t mic_choice_class(const MicChoice& choice) noexcept;

// Short name for the INPUT panel: a database row's model, else the generic row's name up to its
// first blank, "-" or "/". [thread-safe]
std::string mic_name(std::uint64_t type, std::uint64_t db, bool target);

}  // namespace keld
