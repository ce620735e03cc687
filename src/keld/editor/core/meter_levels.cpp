/*
 * Turns raw linear levels into decibels, meter heights, held peaks and an auto-gain result. Linear
 * levels pass through finite_level first, which keeps NaN, infinities and negatives out of the
 * logarithms; the two text functions take decibels or seconds instead.
 */
#include "keld/editor/core/meter_levels.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace keld {

namespace {

constexpr float SILENCE = 0.000001f;          // -120 dB
constexpr float SIGNAL_FLOOR = 0.0001f;       // -80 dBFS
constexpr float AUTO_GAIN_TARGET_DB = -9.0f;  // where the loudest peaks should land
constexpr float AUTO_GAIN_LIMIT_DB = 24.0f;   // the range of "in"

}  // namespace

float finite_level(float linear) noexcept {
    return std::isfinite(linear) && linear > 0.0f ? linear : 0.0f;
}

float level_db(float linear) noexcept {
    return 20.0f * std::log10(std::max(finite_level(linear), SILENCE));
}

float meter_fraction(float linear) noexcept {
    // Dividing by -METER_FLOOR_DB (60) scales the range: -15 dB gives 45 / 60 = 0.75.
    return std::clamp((level_db(linear) - METER_FLOOR_DB) / -METER_FLOOR_DB, 0.0f, 1.0f);
}

void peak_hold_update(PeakHold& hold, float peak, double now) noexcept {
    const float level = finite_level(peak);
    // An equal peak also renews the time, so a steady level does not expire.
    if (level >= hold.value || now - hold.time > PEAK_HOLD_SECONDS) {
        hold.value = level;
        hold.time = now;
    }
}

std::string peak_readout_text(float db) {
    if (!(db > METER_FLOOR_DB)) return "-inf";
    return fmt::format("{:.1f}", db);
}

std::string auto_gain_label(double now, double end) {
    if (!(now < end)) return "AUTO GAIN";
    // With 2.3 s left this shows 3; since now < end here, the count does not reach 0.
    return fmt::format("SING... {:.0f}", std::ceil(end - now));
}

AutoGainOutcome auto_gain_outcome(float loudest) {
    const float level = finite_level(loudest);
    if (!(level > SIGNAL_FLOOR))
        return {std::nullopt, "Auto gain: I didn't hear any signal. Check your input and try again."};
    const float peak_db = 20.0f * std::log10(level);
    // A peak at -20 dBFS gives +11 dB; one at -40 dBFS would need +31 and gets +24.
    const float gain = std::clamp(AUTO_GAIN_TARGET_DB - peak_db, -AUTO_GAIN_LIMIT_DB, AUTO_GAIN_LIMIT_DB);
    return {gain, fmt::format("Auto gain: your peaks hit {:.1f} dBFS, so I set Input to {:+.1f} dB.", peak_db,
                              gain)};
}

}  // namespace keld
