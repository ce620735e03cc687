#include "keld/engine/oversampling.h"

#include <cmath>

#include "keld/engine/dsp_constants.h"

namespace keld {
namespace {

constexpr float EDGE_TIMES_PI = 1.4137167f;  // 0.45 * pi: edge at 0.45 of the oversampled Nyquist

enum OsChoice : std::uint8_t { OS_AUTO = 0, OS_OFF = 1, OS_2X = 2, OS_4X = 3 };

}  // namespace

std::array<float, OS_TAPS> fir_lowpass_taps() noexcept {
    std::array<float, OS_TAPS> h{};
    float sum = 0.0f;
    for (std::size_t i = 0; i < OS_TAPS; ++i) {
        const float d = static_cast<float>(i) - 16.0f;
        const float sinc = std::fabs(d) < 1e-6f ? 0.45f : std::sin(EDGE_TIMES_PI * d) / (PI_F * d);
        // Blackman window over 33 points.
        const float x = static_cast<float>(i) / 32.0f;
        const float w = 0.42f - 0.5f * std::cos(TWO_PI_F * x) + 0.08f * std::cos(2.0f * TWO_PI_F * x);
        h[i] = sinc * w;
        sum += h[i];
    }
    for (auto& v : h) v /= sum;
    return h;
}

Oversampler oversampler_new() noexcept {
    Oversampler os;
    os.taps = fir_lowpass_taps();
    for (std::size_t k = 0; k < OS_HALF; ++k) {
        os.even[k] = os.taps[2 * k];
        os.odd[k] = 2 * k + 1 < OS_TAPS ? os.taps[2 * k + 1] : 0.0f;
    }
    return os;
}

OsPair os_upsample(Oversampler& os, float v) noexcept {
    // Counting down keeps the newest sample at the start of a contiguous window.
    os.up_pos = os.up_pos == 0 ? OS_HALF - 1 : os.up_pos - 1;
    os.up_hist[os.up_pos] = v;
    os.up_hist[os.up_pos + OS_HALF] = v;
    float y0 = 0.0f, y1 = 0.0f;
    for (std::size_t k = 0; k < OS_HALF; ++k) {
        y0 += os.even[k] * os.up_hist[os.up_pos + k];
        y1 += os.odd[k] * os.up_hist[os.up_pos + k];
    }
    return {y0, y1};
}

void os_decimator_push(Oversampler& os, float y) noexcept {
    os.down_pos = os.down_pos == 0 ? OS_TAPS - 1 : os.down_pos - 1;
    os.down_hist[os.down_pos] = y;
    os.down_hist[os.down_pos + OS_TAPS] = y;
}

float os_downsample(Oversampler& os, float y) noexcept {
    os_decimator_push(os, y);
    float out = 0.0f;
    for (std::size_t k = 0; k < OS_TAPS; ++k) out += os.taps[k] * os.down_hist[os.down_pos + k];
    return out;
}

float os_bypass_delay(Oversampler& os, float x) noexcept {
    os.bypass[os.bypass_index] = x;
    os.bypass_index = os.bypass_index == OS_BYPASS_DELAY ? 0 : os.bypass_index + 1;
    return os.bypass[os.bypass_index];
}

OsFlags os_flags(std::uint8_t choice, bool oversample) noexcept {
    switch (choice) {
        case OS_OFF:
            return {};
        case OS_2X:
            return {.two_x = true};
        case OS_4X:
            return {.two_x = true, .four_x = true};
        default:
            return {.two_x = oversample};  // AUTO, and any unknown value
    }
}

}  // namespace keld
