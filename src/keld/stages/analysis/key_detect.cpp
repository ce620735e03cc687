/*
 * Ranks the musical keys that fit one magnitude spectrum. key_chroma adds the strength of the
 * peaks that stand out from their surroundings to 12 pitch-class weights; estimate_key turns that
 * vector through its transpositions and scores each against both templates with key_correlation.
 * Nothing is kept between calls, so the caller carries the chroma from one step to the next.
 */
#include "keld/stages/analysis/key_detect.h"

#include "keld/records/note_names.h"

#include <algorithm>
#include <cmath>

namespace keld {

namespace {

// Krumhansl and Kessler's probe-tone ratings (Cognitive Foundations of Musical Pitch, 1990),
// starting at the tonic.
constexpr Chroma MAJOR_PROFILE{6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f,
                               2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f};
constexpr Chroma MINOR_PROFILE{6.33f, 2.68f, 3.52f, 5.38f, 2.60f, 3.53f,
                               2.54f, 4.75f, 3.98f, 2.69f, 3.34f, 3.17f};

constexpr float CHROMA_LOW_HZ = 60.0f;
constexpr float CHROMA_HIGH_HZ = 2100.0f;
constexpr std::size_t MIN_BINS = 16;
constexpr std::size_t LOCAL_MEAN_RADIUS = 8;  // bins each side of a peak
constexpr float PEAK_OVER_MEAN = 2.0f;
constexpr float LOG_FLOOR = 1e-12f;

}  // namespace

Chroma key_chroma(std::span<const float> spectrum, float sample_rate, std::uint64_t fft_len) noexcept {
    Chroma chroma{};
    if (fft_len == 0 || !(sample_rate > 0.0f)) return chroma;
    const std::size_t n = std::min<std::uint64_t>(spectrum.size(), fft_len / 2);
    if (n < MIN_BINS) return chroma;
    const float w = sample_rate / static_cast<float>(fft_len);
    // The loop reads spectrum[j + 1], hence the cap at n - 2. At 48000 Hz and a length of 4096 a
    // bin is 11.72 Hz wide, so j runs from 5 to 179.
    const std::size_t hi = std::min(static_cast<std::size_t>(std::floor(CHROMA_HIGH_HZ / w)), n - 2);
    const std::size_t lo = std::max<std::size_t>(static_cast<std::size_t>(std::floor(CHROMA_LOW_HZ / w)), 2);
    if (hi < lo) return chroma;

    for (std::size_t j = lo; j <= hi; ++j) {
        const float v = spectrum[j];
        // Strict on the left and loose on the right, so two equal top bins count once, at the
        // lower one.
        if (!(v > spectrum[j - 1] && v >= spectrum[j + 1])) continue;
        const std::size_t first = j >= LOCAL_MEAN_RADIUS ? j - LOCAL_MEAN_RADIUS : 0;
        const std::size_t last = std::min(j + LOCAL_MEAN_RADIUS, n - 1);
        float sum = 0.0f;
        for (std::size_t k = first; k <= last; ++k) sum += spectrum[k];
        const float mean = sum / static_cast<float>(last - first + 1);
        // The mean includes the peak itself: with 16 neighbours at 1, v has to reach 32 / 15,
        // about 2.13.
        if (!(v >= PEAK_OVER_MEAN * mean)) continue;

        // Parabola through the log magnitudes places the peak between bins.
        const float a = std::log(std::max(spectrum[j - 1], LOG_FLOOR));
        const float b = std::log(std::max(v, LOG_FLOOR));
        const float c = std::log(std::max(spectrum[j + 1], LOG_FLOOR));
        const float d = a - 2.0f * b + c;
        const float offset = std::fabs(d) <= 1e-9f ? 0.0f : std::clamp(0.5f * (a - c) / d, -0.5f, 0.5f);
        const float f = (static_cast<float>(j) + offset) * w;
        // Interpolation can move a peak out of the range although its bin passed the bounds.
        if (!(f >= CHROMA_LOW_HZ && f <= CHROMA_HIGH_HZ)) continue;

        const float note = 12.0f * std::log2(f / 440.0f) + 69.0f;
        const float nearest = std::round(note);
        const int pitch_class = ((static_cast<int>(nearest) % 12) + 12) % 12;
        // Full weight on the semitone, none from a quarter tone off.
        const float t = std::max(1.0f - 2.0f * std::fabs(note - nearest), 0.0f);
        // A peak 25 cents off has t = 0.5 and keeps a quarter of its weight; the square root makes
        // a peak four times as strong count twice.
        chroma[static_cast<std::size_t>(pitch_class)] += t * t * std::sqrt(std::max(v - mean, 0.0f));
    }
    return chroma;
}

float key_correlation(const Chroma& a, const Chroma& b) noexcept {
    float mean_a = 0.0f, mean_b = 0.0f;
    for (std::size_t i = 0; i < 12; ++i) {
        mean_a += a[i];
        mean_b += b[i];
    }
    mean_a /= 12.0f;
    mean_b /= 12.0f;
    float xy = 0.0f, xx = 0.0f, yy = 0.0f;
    for (std::size_t i = 0; i < 12; ++i) {
        const float x = a[i] - mean_a;
        const float y = b[i] - mean_b;
        xy += x * y;
        xx += x * x;
        yy += y * y;
    }
    const float product = xx * yy;
    // Two tiny variances can multiply to 0 although neither is 0, and a NaN fails the comparison;
    // both give 0.
    if (xx == 0.0f || yy == 0.0f || !(product > 0.0f)) return 0.0f;
    return xy / std::sqrt(product);
}

std::array<KeyCandidate, KEY_CANDIDATES> estimate_key(const Chroma& chroma) noexcept {
    std::array<KeyCandidate, KEY_CANDIDATES> keys{};
    for (std::size_t r = 0; r < 12; ++r) {
        Chroma rotated{};
        // Puts the candidate tonic at index 0, where the templates start: for r = 9, rotated[0] is
        // the weight of A.
        for (std::size_t k = 0; k < 12; ++k) rotated[k] = chroma[(r + k) % 12];
        keys[2 * r] = {.root = r, .minor = false, .score = key_correlation(rotated, MAJOR_PROFILE)};
        keys[2 * r + 1] = {.root = r, .minor = true, .score = key_correlation(rotated, MINOR_PROFILE)};
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const KeyCandidate& x, const KeyCandidate& y) { return x.score > y.score; });
    return keys;
}

std::string key_name(std::uint64_t root, bool minor) {
    return std::string(pitch_class_name(static_cast<long>(root))) + (minor ? " minor" : " major");
}

}  // namespace keld
