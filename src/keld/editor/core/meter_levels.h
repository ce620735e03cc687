#pragma once
// What the INPUT and OUTPUT meters and AUTO GAIN decide, without drawing: the level scale of a
// meter, the peak hold of one meter channel, the readout text and the outcome of an auto-gain
// measurement. Readings from the audio thread that are not finite count as silence here, so a
// NaN or infinite reading never reaches a text or a parameter. No Dear ImGui here.
// [thread-safe] for everything below.

#include <optional>
#include <string>

namespace keld {

inline constexpr float METER_FLOOR_DB = -60.0f;
// 10^(-0.1 / 20): a level above it (above -0.1 dBFS) shows as clipping. Compared as a linear value
// so that a level of exactly -0.1 dB is not rounded over the edge.
inline constexpr float CLIP_LEVEL = 0.98855309f;
inline constexpr double PEAK_HOLD_SECONDS = 1.6;
inline constexpr double AUTO_GAIN_SECONDS = 5.0;

// The held peak of one meter channel: the linear value and the editor clock (s) it was taken at.
struct PeakHold {
    float value = 0.0f;
    double time = 0.0;
    bool operator==(const PeakHold&) const = default;
};

// A reading of the audio thread as a level: a value that is not finite or below 0 is 0.
[[nodiscard]] float finite_level(float linear) noexcept;
// 20 log10(max(x, 0.000001)): -120 dB for silence.
[[nodiscard]] float level_db(float linear) noexcept;
// Fraction of a meter's height for a linear level: (dB + 60) / 60 clamped to 0..1.
[[nodiscard]] float meter_fraction(float linear) noexcept;
// Takes the peak when it is at least the held value or the hold is older than 1.6 s.
void peak_hold_update(PeakHold& hold, float peak, double now) noexcept;
// The readout of a level in dB: "-inf" at -60 dB and below, else one decimal ("-3.2").
[[nodiscard]] std::string peak_readout_text(float db);

// The AUTO GAIN caption: "AUTO GAIN", or while measuring "SING... " and the whole seconds left,
// rounded up.
[[nodiscard]] std::string auto_gain_label(double now, double end);

// What a finished measurement does: the Input gain to set (none when nothing was heard) and the
// assistant line that says so.
struct AutoGainOutcome {
    std::optional<float> gain_db;
    std::string message;
    bool operator==(const AutoGainOutcome&) const = default;
};
// From the loudest linear input level heard: peaks land at -9 dBFS, the gain absolute and clamped
// to +-24 dB; a level at or below 0.0001 (-80 dBFS) was no signal.
[[nodiscard]] AutoGainOutcome auto_gain_outcome(float loudest);

inline constexpr const char* AUTO_GAIN_CANCELLED = "Auto gain cancelled. Nothing was changed.";

}  // namespace keld
