#include "keld/dsp/oversampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/instruction_set.h"
#include "keld/dsp/vec4.h"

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
using Lanes = std::array<float, LANES>;

// Eight sums side by side take one tap: a multiply and an add per lane, no fused form, so both
// builds of the kernels below give the same bits.
void mac(Lanes& acc, float tap, const float* x) noexcept {
    for (std::size_t j = 0; j < LANES; ++j) acc[j] += tap * x[j];
}

// Eight lanes pass only into always-inline functions: the baseline build's calling convention
// never sees them.
#pragma GCC diagnostic ignored "-Wpsabi"

// The same in one Vec8: GCC keeps several of them in registers, where it spills arrays of Lanes.
[[gnu::always_inline]] inline void mac(Vec8& acc, float tap, const float* x) noexcept {
    Vec8 v;
    std::memcpy(&v, x, sizeof v);
    acc += splat8(tap) * v;
}

// `p`, which the optimiser can no longer tell equal to another pointer: the groups below read
// overlapping samples (group g + 1's tap k + 8 is group g's tap k), and GCC, sharing those loads,
// held them over the groups' other taps on the stack.
[[gnu::always_inline]] inline const float* unshared(const float* p) noexcept {
    asm("" : "+r"(p));
    return p;
}

// Both interpolator branches for eight inputs side by side, each output summing its taps from k = 0
// up as one at a time would. The branches read the same inputs, so each is loaded once for the
// two; the sums stay in vector registers (two with AVX2, four without). Written out interleaved,
// y0 first.
[[gnu::always_inline]] inline void up_lanes(const Oversampler& os, const float* newest, float* y) noexcept {
    Lanes y0{}, y1{};
#pragma GCC unroll 17  // OS_HALF: the taps are known, no counter or branch per tap
    for (std::size_t k = 0; k < OS_HALF; ++k) {
        mac(y0, os.even[k], newest - k);
        mac(y1, os.odd[k], newest - k);
    }
    for (std::size_t j = 0; j < LANES; ++j) {
        y[2 * j] = y0[j];
        y[2 * j + 1] = y1[j];
    }
}

// G groups of eight decimator outputs side by side, each summing taps[k] x the k-th newest 2x
// sample from k = 0 up as one at a time would: even k read the first samples of the pairs
// (`first`, the newest the output's own), odd k the second samples of the pairs before
// (`second_before`), both newest first. Each sum waits on its own adds: the G chains run side by
// side.
template <std::size_t G>
[[gnu::always_inline]] inline void down_lanes(const float* taps, const float* first,
                                              const float* second_before, float* out) noexcept {
    Vec8 acc[G] = {};
    const float *at_first[G], *at_second[G];
#pragma GCC unroll 4
    for (std::size_t g = 0; g < G; ++g) {
        at_first[g] = unshared(first + g * LANES);
        at_second[g] = unshared(second_before + g * LANES);
    }
#pragma GCC unroll 16  // OS_HALF - 1
    for (std::size_t m = 0; m < OS_HALF - 1; ++m) {
#pragma GCC unroll 4
        for (std::size_t g = 0; g < G; ++g) {
            mac(acc[g], taps[2 * m], at_first[g] - m);
            mac(acc[g], taps[2 * m + 1], at_second[g] - m);
        }
    }
#pragma GCC unroll 4
    for (std::size_t g = 0; g < G; ++g) {
        mac(acc[g], taps[OS_TAPS - 1], at_first[g] - (OS_HALF - 1));
        std::memcpy(out + g * LANES, &acc[g], sizeof acc[g]);
    }
}

// Groups a trip of down_groups takes side by side.
constexpr std::size_t DOWN_GROUPS = 4;

// up_lanes over `groups` groups of eight inputs from `newest` on, in one call of a kernel's build.
[[gnu::always_inline]] inline void up_groups(const Oversampler& os, const float* newest, float* y,
                                             std::size_t groups) noexcept {
    for (std::size_t g = 0; g < groups; ++g) up_lanes(os, newest + g * LANES, y + 2 * g * LANES);
}

// down_lanes over `groups` groups of eight outputs.
[[gnu::always_inline]] inline void down_groups(const float* taps, const float* first,
                                               const float* second_before, float* out,
                                               std::size_t groups) noexcept {
    std::size_t g = 0;
    for (; g + DOWN_GROUPS <= groups; g += DOWN_GROUPS)
        down_lanes<DOWN_GROUPS>(taps, first + g * LANES, second_before + g * LANES, out + g * LANES);
    for (; g < groups; ++g)
        down_lanes<1>(taps, first + g * LANES, second_before + g * LANES, out + g * LANES);
}

// The same for one output.
template <std::size_t TAPS, std::size_t PHASES>
float fir_one(const float* taps, std::array<const float*, PHASES> src) noexcept {
    float acc = 0.0f;
    for (std::size_t k = 0; k < TAPS; ++k)
        acc += taps[k] * src[k % PHASES][-static_cast<std::ptrdiff_t>(k / PHASES)];
    return acc;
}

// Pushes the last `count` of a run's `total` samples into a history ring of SIZE slots stored
// twice, counting down: the ones before would only be overwritten, so they just move the position.
template <std::size_t SIZE>
void history_push(std::array<float, 2 * SIZE>& hist, std::uint64_t& pos, const float* last, std::size_t count,
                  std::size_t total) noexcept {
    pos = (pos + SIZE - (total - count) % SIZE) % SIZE;
    for (std::size_t i = 0; i < count; ++i) {
        pos = pos == 0 ? SIZE - 1 : pos - 1;
        hist[pos] = last[i];
        hist[pos + SIZE] = last[i];
    }
}

}  // namespace

void os_upsample_run(Oversampler& os, std::span<const float> v, std::span<float> y,
                     std::span<float> work) noexcept {
    // In time order: the 16 inputs before the run, then the run.
    constexpr std::size_t PAST = OS_HALF - 1;
    const std::size_t n = v.size();
    for (std::size_t m = 0; m < PAST; ++m) work[m] = os.up_hist[os.up_pos + PAST - 1 - m];
    // Through pointers: std::ranges::copy over span iterators copied a float at a time.
    std::copy_n(v.data(), n, work.data() + PAST);
    const float* newest = work.data() + PAST;
    std::size_t i = n - n % LANES;
    if (i > 0) Kernel<up_groups>::run(os, newest, y.data(), i / LANES);
    for (; i < n; ++i) {
        const std::array<const float*, 1> src{newest + i};
        y[2 * i] = fir_one<OS_HALF>(os.even.data(), src);
        y[2 * i + 1] = fir_one<OS_HALF>(os.odd.data(), src);
    }
    const std::size_t keep = std::min(n, OS_HALF);
    history_push<OS_HALF>(os.up_hist, os.up_pos, v.data() + (n - keep), keep, n);
}

void os_downsample_run(Oversampler& os, std::span<const float> z, std::span<float> out,
                       std::span<float> work) noexcept {
    // The pairs split into their first and second samples, each in time order after the 16 pairs
    // before the run: output i is taken at pair i's first sample, so tap k reads the first samples
    // for even k and, for odd k, the second samples from pair i - 1 back.
    constexpr std::size_t PAST = OS_HALF - 1;
    const std::size_t n = out.size();
    float* second = work.data();
    float* first = work.data() + PAST + n;
    for (std::size_t m = 0; m < PAST; ++m) {
        second[m] = os.down_hist[os.down_pos + 2 * (PAST - m) - 2];
        first[m] = os.down_hist[os.down_pos + 2 * (PAST - m) - 1];
    }
    // Four pairs a step: the first and second samples of two vectors of pairs.
    std::size_t j = 0;
    for (; j + 4 <= n; j += 4) {
        const Vec4 a = load4(z.data() + 2 * j), b = load4(z.data() + 2 * j + 4);
        store4(first + PAST + j, __builtin_shufflevector(a, b, 0, 2, 4, 6));
        store4(second + PAST + j, __builtin_shufflevector(a, b, 1, 3, 5, 7));
    }
    for (; j < n; ++j) {
        first[PAST + j] = z[2 * j];
        second[PAST + j] = z[2 * j + 1];
    }
    std::size_t i = n - n % LANES;
    if (i > 0)
        Kernel<down_groups>::run(os.taps.data(), first + PAST, second + PAST - 1, out.data(), i / LANES);
    for (; i < n; ++i)
        out[i] = fir_one<OS_TAPS>(os.taps.data(),
                                  std::array<const float*, 2>{first + PAST + i, second + PAST + i - 1});
    const std::size_t keep = std::min(z.size(), OS_TAPS);
    history_push<OS_TAPS>(os.down_hist, os.down_pos, z.data() + (z.size() - keep), keep, z.size());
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
