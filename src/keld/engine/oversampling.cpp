#include "keld/engine/oversampling.h"

#include <algorithm>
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

namespace {

constexpr std::size_t LANES = 8;

// Eight outputs j of an FIR, each summing taps[k] x src[k % PHASES][j - k / PHASES] over k from 0
// up, as one output at a time would. Side by side the eight sums run in vector registers; kept out
// of line, the compiler knows the sources cannot point into them.
template <std::size_t TAPS, std::size_t PHASES>
[[gnu::noinline]] std::array<float, LANES> fir_lanes(const float* taps,
                                                     std::array<const float*, PHASES> src) noexcept {
    std::array<float, LANES> acc{};
    for (std::size_t k = 0; k < TAPS; ++k) {
        const float* x = src[k % PHASES] - k / PHASES;
        for (std::size_t j = 0; j < LANES; ++j) acc[j] += taps[k] * x[j];
    }
    return acc;
}

// The same for one output.
template <std::size_t TAPS, std::size_t PHASES>
float fir_one(const float* taps, std::array<const float*, PHASES> src) noexcept {
    float acc = 0.0f;
    for (std::size_t k = 0; k < TAPS; ++k)
        acc += taps[k] * src[k % PHASES][-static_cast<std::ptrdiff_t>(k / PHASES)];
    return acc;
}

// out[i] for every i, the sources advanced by i.
template <std::size_t TAPS, std::size_t PHASES>
void fir_run(const float* taps, std::array<const float*, PHASES> src, std::span<float> out) noexcept {
    const std::size_t n = out.size();
    std::size_t i = 0;
    for (; i + LANES <= n; i += LANES) {
        const std::array<float, LANES> y = fir_lanes<TAPS>(taps, src);
        std::ranges::copy(y, out.begin() + static_cast<std::ptrdiff_t>(i));
        for (const float*& p : src) p += LANES;
    }
    for (; i < n; ++i) {
        out[i] = fir_one<TAPS>(taps, src);
        for (const float*& p : src) ++p;
    }
}

}  // namespace

void os_upsample_run(Oversampler& os, std::span<const float> v, std::span<float> y0, std::span<float> y1,
                     std::span<float> work) noexcept {
    // In time order: the 16 inputs before the run, then the run.
    constexpr std::size_t PAST = OS_HALF - 1;
    for (std::size_t m = 0; m < PAST; ++m) work[m] = os.up_hist[os.up_pos + PAST - 1 - m];
    std::ranges::copy(v, work.begin() + PAST);
    const std::array<const float*, 1> newest{work.data() + PAST};
    fir_run<OS_HALF>(os.even.data(), newest, y0);
    fir_run<OS_HALF>(os.odd.data(), newest, y1);
    for (float x : v) {
        os.up_pos = os.up_pos == 0 ? OS_HALF - 1 : os.up_pos - 1;
        os.up_hist[os.up_pos] = x;
        os.up_hist[os.up_pos + OS_HALF] = x;
    }
}

void os_downsample_run(Oversampler& os, std::span<const float> z, std::span<float> out,
                       std::span<float> work) noexcept {
    // The pairs split into their second and first samples, each in time order after the 16 pairs
    // before the run: tap k reads the second samples for even k, the first for odd k.
    constexpr std::size_t PAST = OS_HALF - 1;
    const std::size_t n = out.size();
    float* second = work.data();
    float* first = work.data() + PAST + n;
    for (std::size_t m = 0; m < PAST; ++m) {
        second[m] = os.down_hist[os.down_pos + 2 * (PAST - m) - 2];
        first[m] = os.down_hist[os.down_pos + 2 * (PAST - m) - 1];
    }
    for (std::size_t i = 0; i < n; ++i) {
        first[PAST + i] = z[2 * i];
        second[PAST + i] = z[2 * i + 1];
    }
    fir_run<OS_TAPS>(os.taps.data(), std::array<const float*, 2>{second + PAST, first + PAST}, out);
    for (float x : z) os_decimator_push(os, x);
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
