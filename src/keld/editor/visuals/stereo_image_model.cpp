/*
 * Turns the output rings into a peak and a correlation, smooths that correlation from frame to
 * frame, and sorts the result into a verdict and a marker tone. The smoothed reading belongs to
 * the caller, who passes it back in for the next step. The imager's bands are worked out
 * separately, from the settings alone.
 */
#include "keld/editor/visuals/stereo_image_model.h"

#include <algorithm>
#include <cmath>

#include "keld/editor/visuals/visual_params.h"

namespace keld {

namespace {

constexpr float PEAK_FLOOR = 0.02f;
constexpr double SILENT_PRODUCT = 1e-9;
constexpr float EASE = 0.1f;
constexpr float SAFE_ABOVE = 0.5f, ACCENT_ABOVE = 0.3f;

}  // namespace

void read_stereo_pairs(std::span<const std::atomic<float>> left, std::span<const std::atomic<float>> right,
                       std::uint64_t write, StereoPairs& out) noexcept {
    out.peak = PEAK_FLOOR;
    out.correlation = 1.0f;
    // With empty or unequal rings the result is silence: zeroed pairs, a peak of 0.02 and a
    // correlation of 1.
    if (left.empty() || right.size() != left.size()) {
        out.left.fill(0.0f);
        out.right.fill(0.0f);
        return;
    }
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (std::size_t i = 0; i < STEREO_PAIRS; ++i) {
        const std::size_t at = (write + i) % left.size();
        // Relaxed loads keep each float whole but do not freeze the ring, so a window can mix
        // samples from before and after a concurrent write.
        const float l = left[at].load(std::memory_order_relaxed),
                    r = right[at].load(std::memory_order_relaxed);
        out.left[i] = l;
        out.right[i] = r;
        out.peak = std::max({out.peak, std::fabs(l), std::fabs(r)});
        lr += static_cast<double>(l) * r;
        ll += static_cast<double>(l) * l;
        rr += static_cast<double>(r) * r;
    }
    // Not "> 1e-9" alone: a NaN sample would make the product NaN and the reading NaN for good.
    if (ll * rr > SILENT_PRODUCT && std::isfinite(lr))
        out.correlation = static_cast<float>(lr / std::sqrt(ll * rr));
}

float ease_mono_safety(float& reading, float c) noexcept {
    if (std::isnan(reading)) reading = c;
    // From 1 towards a steady 0 the reading goes 0.9, 0.81, 0.729, so the speed depends on how
    // often this is called.
    reading += (c - reading) * EASE;
    return reading;
}

MonoVerdict mono_verdict(float v) noexcept {
    if (v > SAFE_ABOVE) return MonoVerdict::Safe;
    if (v > 0.0f) return MonoVerdict::SlightLoss;
    return MonoVerdict::ThinsOut;
}

std::string_view mono_verdict_text(MonoVerdict verdict) noexcept {
    switch (verdict) {
        case MonoVerdict::Safe:
            return "Safe in mono";
        case MonoVerdict::SlightLoss:
            return "Wide: slight loss in mono";
        case MonoVerdict::ThinsOut:
            break;
    }
    // Sits after the switch so that a value outside the enum also gets a text.
    return "Will thin out in mono";
}

std::uint8_t mono_marker_tone(float v) noexcept {
    if (v > ACCENT_ABOVE) return 0;
    if (v > 0.0f) return 1;
    return 2;
}

std::array<ImagerBand, 3> imager_bands(const EditorState& state) {
    const bool on = visual_on(state, "i_on");
    const auto width = [&](std::string_view id) { return on ? visual_value(state, id, 100.0f) : 100.0f; };
    const float xlow = visual_value(state, "xlow"), xhigh = visual_value(state, "xhigh");
    // Neighbouring bands share a crossover, so the three cover 20 Hz to 20 kHz without gaps while
    // the crossovers are in order.
    return {ImagerBand{"LOW", 20.0f, xlow, width("wlow")}, ImagerBand{"MID", xlow, xhigh, width("wmid")},
            ImagerBand{"HIGH", xhigh, 20000.0f, width("whigh")}};
}

float imager_bar_half(float width_pct) noexcept {
    if (std::isnan(width_pct)) return 0.0f;
    return std::clamp(width_pct / 200.0f, 0.0f, 1.0f) * 0.5f;
}

}  // namespace keld
