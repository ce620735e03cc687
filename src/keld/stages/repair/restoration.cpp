/*
 * Samples enter a ring, and every hop a windowed frame goes through an FFT, gets one gain per bin,
 * and returns through the inverse FFT and overlap-add. The gain is the product of two estimates:
 * how far a bin stands above a tracked noise power, and how far it stands above the decayed power
 * of some frames ago. SpectralProcessor carries all state between frames, so frames must run in
 * order, each a hop after the last. update_restore_latency picks the frame length and rebuilds
 * before restore_sample runs on it. A rebuild only refills buffers sized for the longest frame, so
 * it never allocates.
 */
#include "keld/stages/repair/restoration.h"

#include <algorithm>
#include <cmath>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/float_convert.h"

namespace keld {
namespace {

constexpr std::uint64_t LEARN_FRAMES = 7;     // frames after a rebuild that learn the noise quickly
constexpr float LN_1E_MINUS_6 = -13.815511f;  // a 60 dB power decay
constexpr float RISE_RATE = 0.3f;             // noise estimate rises 3 dB per second, as a power

float db_gain(float db) noexcept {
    return std::pow(10.0f, db / 20.0f);
}

// The frame grows with the rate to keep its duration near 21 ms: 1024 at 48 kHz, 2048 at 96 kHz
// and 4096 at 192 kHz.
std::uint64_t frame_for_rate(float rate) noexcept {
    if (rate <= 50000.0f) return 1024;
    if (rate <= 100000.0f) return 2048;
    return 4096;
}

// Gains for every bin from the frame now in re/im (bins 0 .. n/2).
void bin_gains(SpectralProcessor& p, const RestoreSettings& s, std::uint64_t k) noexcept {
    const std::uint64_t bins = p.n / 2 + 1;
    const float T = static_cast<float>(p.hop) / p.sample_rate;
    // Time constants are derived from the frame period T, so they hold at any rate and frame
    // length.
    const float rise = std::pow(10.0f, RISE_RATE * T);
    const float a30 = std::exp(-T / 0.03f);
    const float a120 = std::exp(-T / 0.12f);
    const float a300 = std::exp(-T / 0.3f);

    const float amt = std::clamp(s.noise_amt, 0.0f, 1.0f);
    const float noise_floor = db_gain(-26.0f * amt - 4.0f);
    const float threshold = 1.2f + 1.8f * amt;

    const auto rounded = saturating_cast<std::uint64_t>(std::round(0.04f / T));
    // About 40 ms of look-back in frames: at 44.1 kHz with a hop of 256, T is 5.8 ms and D is 7.
    // The upper limit keeps the row read apart from the row written below.
    const std::uint64_t D = std::clamp<std::uint64_t>(rounded, 1, RESTORE_HISTORY - 1);
    const float rt = std::clamp(s.room_size, 0.1f, 3.0f);
    // Power left after D frames of a decay that loses 60 dB in rt seconds. With 40.6 ms and rt =
    // 0.5, w is about 0.32.
    const float w = std::exp(static_cast<float>(D) * T * (LN_1E_MINUS_6 / rt));
    const float ra = std::clamp(s.room_amt, 0.0f, 1.0f);
    // The ratio at which a bin passes untouched. As w is below 1, A stays above 1 and the division
    // by A - 1 below is defined.
    const float A = (0.5f * ra + 0.3f) * (1.0f / w - 1.0f) + 1.0f;
    const float room_floor = db_gain(-17.0f * ra - 3.0f);
    // Rows are spaced for the longest frame, so the layout is the same for both frame lengths.
    const std::size_t stride = p.max_n / 2 + 1;
    const float* back = &p.history[((p.history_row + RESTORE_HISTORY - D) % RESTORE_HISTORY) * stride];
    float* now = &p.history[p.history_row * stride];

    for (std::uint64_t b = 0; b < bins; ++b) {
        const float P = p.im[b] * p.im[b] + p.re[b] * p.re[b] + 1e-20f;
        // Seeding with the first power avoids a slow climb of both averages from zero.
        if (k == 1) p.fast[b] = p.slow[b] = P;
        p.fast[b] = (1.0f - a30) * P + a30 * p.fast[b];
        p.slow[b] = (1.0f - a120) * P + a120 * p.slow[b];

        if (s.noise) {
            float E = p.noise[b];
            // The estimate learns quickly at first, then falls fast, follows moderate power over
            // 300 ms, and otherwise only creeps up, so that loud passages are not learned as
            // noise.
            if (k <= LEARN_FRAMES) {
                E = E == 0.0f ? P : 0.25f * P + 0.75f * E;
            } else if (p.slow[b] < 0.7f * E) {
                E = 0.3f * p.slow[b] + 0.7f * E;  // the floor fell
            } else if (P < 2.5f * E) {
                E = a300 * E + (1.0f - a300) * 1.29f * P;
            } else {
                E *= rise;  // speech: creep up slowly
            }
            p.noise[b] = E;
            const float g = P / (E * threshold + 1e-20f);
            // Only 2 % of the new excess counts; the rest comes from the previous frame's result.
            // After a gain of 0, a lone g of 11 gives q = 0.2 and G = 0.17, so isolated noise
            // peaks barely open the bin, while a lasting sound opens it over several frames.
            const float q = 0.02f * std::max(g - 1.0f, 0.0f) +
                            0.98f * p.wiener_prev[b] * p.wiener_prev[b] * p.post_prev[b];
            const float G = q / (q + 1.0f);
            // The gain is carried on without the floor, so the floor does not feed into the next
            // estimate.
            p.wiener_prev[b] = G;
            p.post_prev[b] = std::min(g, 10000.0f);
            p.noise_gain[b] = std::max(G, noise_floor);
        } else {
            p.noise_gain[b] = 1.0f;
        }

        if (s.room) {
            // Power no higher than the decayed power of D frames ago is reverberation.
            const float r = P / (back[b] * w + 1e-20f);
            // r = 1 means the bin merely decayed as expected and gets the full cut; r = A or more
            // gets none, with a straight line between.
            const float x = std::clamp((A - r) / (A - 1.0f), 0.0f, 1.0f);
            p.room_gain[b] = 1.0f - x * (1.0f - room_floor);
        } else {
            p.room_gain[b] = 1.0f;
        }
        now[b] = p.fast[b];
    }
    p.history_row = (p.history_row + 1) % RESTORE_HISTORY;

    const std::uint64_t last = bins - 1;
    for (std::uint64_t b = 0; b < bins; ++b) {
        // A well open bin lifts its neighbours to 0.9 of its gain, which protects the edges of a
        // partial. Results go to a separate array so that a lift cannot travel further along the
        // spectrum.
        const float lo = p.noise_gain[b == 0 ? 0 : b - 1];
        const float hi = p.noise_gain[std::min(b + 1, last)];
        float v = p.noise_gain[b];
        if (lo > 0.7f) v = std::max(v, 0.9f * lo);
        if (hi > 0.7f) v = std::max(v, 0.9f * hi);
        p.spread[b] = v;
    }
    for (std::uint64_t b = 0; b < bins; ++b) {
        const std::uint64_t lo = b == 0 ? 0 : b - 1, hi = std::min(b + 1, last);
        const float m = 0.25f * p.spread[hi] + 0.5f * p.spread[b] + 0.25f * p.spread[lo];
        // Smoothing may raise an open bin but not lower it, so a narrow partial keeps its gain
        // beside closed bins.
        const float noise_part = p.spread[b] > 0.5f ? std::max(p.spread[b], m) : m;
        const float room_part = 0.25f * p.room_gain[hi] + 0.5f * p.room_gain[b] + 0.25f * p.room_gain[lo];
        const float target = room_part * noise_part;
        // Gains open faster than they close: a step from 0 to 1 reaches 0.7 and then 0.91 in two
        // frames.
        p.applied[b] += (target - p.applied[b]) * (target > p.applied[b] ? 0.7f : 0.45f);
    }
}

}  // namespace

SpectralProcessor spectral_processor_new(float sample_rate) {
    SpectralProcessor p;
    const std::uint64_t N = frame_for_rate(sample_rate);
    p.max_n = N;
    p.full = fft_new(N);
    p.half = fft_new(N / 2);
    // Everything is sized for N here, and the short frame uses the front of the same buffers.
    for (auto* v : {&p.window, &p.ring, &p.accum, &p.out, &p.re, &p.im, &p.dry}) v->assign(N, 0.0f);
    const std::size_t bins = N / 2 + 1;
    for (auto* v : {&p.fast, &p.slow, &p.noise, &p.spread}) v->assign(bins, 0.0f);
    for (auto* v : {&p.wiener_prev, &p.post_prev, &p.noise_gain, &p.room_gain, &p.applied})
        v->assign(bins, 1.0f);
    p.history.assign(RESTORE_HISTORY * bins, 0.0f);
    p.sample_rate = sample_rate;
    analysis_window_rebuild(p, false);
    return p;
}

void analysis_window_rebuild(SpectralProcessor& p, bool fast) noexcept {
    p.n = fast ? p.max_n / 2 : p.max_n;
    p.hop = p.n / 4;
    for (std::uint64_t i = 0; i < p.n; ++i)
        p.window[i] = std::sin(static_cast<float>(i) * PI_F / static_cast<float>(p.n));
    for (auto* v : {&p.ring, &p.accum, &p.out, &p.dry, &p.fast, &p.slow, &p.noise, &p.history})
        std::ranges::fill(*v, 0.0f);
    for (auto* v : {&p.wiener_prev, &p.post_prev, &p.noise_gain, &p.room_gain, &p.applied})
        std::ranges::fill(*v, 1.0f);
    // Setting `frames` to zero also restarts the quick noise learning.
    p.write = p.read = p.hop_count = p.history_row = p.frames = p.dry_pos = 0;
    p.gain_reading = 1.0f;
}

void restore_process(SpectralProcessor& p, const RestoreSettings& s) noexcept {
    const std::uint64_t n = p.n;
    const std::uint64_t k = ++p.frames;
    for (std::uint64_t i = 0; i < n; ++i) {
        // restore_sample advances `write` past the newest sample, so it points at the oldest one
        // here.
        p.re[i] = p.ring[(p.write + i) % n] * p.window[i];  // oldest sample first
        p.im[i] = 0.0f;
    }
    const Fft& fft = n == p.max_n ? p.full : p.half;
    fft_transform(fft, p.re, p.im, false);

    bin_gains(p, s, k);

    const std::uint64_t B = n / 2;
    double power_in = 0.0, power_out = 0.0;
    for (std::uint64_t b = 0; b <= B; ++b) {
        const double power = static_cast<double>(p.re[b]) * p.re[b] + static_cast<double>(p.im[b]) * p.im[b];
        power_in += power;
        power_out += power * p.applied[b] * p.applied[b];
        p.re[b] *= p.applied[b];
        p.im[b] *= p.applied[b];
        // A real signal has mirrored bins, n - b for b, and both need the same gain for the
        // inverse to stay real. Bins 0 and n/2 have no partner.
        if (b >= 1 && b < B) {
            p.re[n - b] *= p.applied[b];
            p.im[n - b] *= p.applied[b];
        }
    }
    p.gain_reading = power_in > 1e-12 ? static_cast<float>(std::sqrt(power_out / power_in)) : 1.0f;
    fft_transform(fft, p.re, p.im, true);
    // The sine window applied twice sums to 2 at a hop of n/4; the inverse scales by n.
    const float scale = 0.5f / static_cast<float>(n);
    for (std::uint64_t i = 0; i < n; ++i) p.accum[i] += p.re[i] * p.window[i] * scale;

    // The first hop has now received all its overlapping frames and can go out. It must be copied
    // before the shift overwrites it, and the freed tail must be zero for the next frame to add
    // to.
    std::copy_n(p.accum.begin(), p.hop, p.out.begin());
    std::copy(p.accum.begin() + static_cast<std::ptrdiff_t>(p.hop),
              p.accum.begin() + static_cast<std::ptrdiff_t>(n), p.accum.begin());
    std::fill(p.accum.begin() + static_cast<std::ptrdiff_t>(n - p.hop),
              p.accum.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    p.read = 0;
}

float restore_sample(SpectralProcessor& p, const RestoreSettings& s, float x) noexcept {
    if (!std::isfinite(x)) {
        // Kept in the ring or the power history it would silence the stage until the next rebuild.
        analysis_window_rebuild(p, p.n != p.max_n);
        return x;
    }
    p.ring[p.write] = x;
    if (++p.write == p.n) p.write = 0;
    // Reading before writing on a loop of n - 1 entries gives the input of n - 1 samples ago,
    // which lines `dry` up with the processed output.
    const float dry = p.dry[p.dry_pos];
    p.dry[p.dry_pos] = x;
    if (++p.dry_pos >= p.n - 1) p.dry_pos = 0;
    if (++p.hop_count == p.hop) {
        p.hop_count = 0;
        // The frame runs within the call that completes the hop and resets `read`, so its first
        // output sample is returned at once.
        restore_process(p, s);
    }
    const float y = p.out[p.read];
    if (p.read + 1 < p.hop) ++p.read;
    return s.listen ? dry - y : y;
}

std::uint64_t restore_latency_wanted(const SpectralProcessor& p, const RestoreSettings& s,
                                     bool latency_features) noexcept {
    if (!(s.noise || s.room) || !latency_features || p.max_n == 0) return 0;
    // The frame is processed as its last sample arrives, hence one sample less than its length:
    // 1023 for 1024, or 511 when fast.
    return (s.fast ? p.max_n / 2 : p.max_n) - 1;
}

void update_restore_latency(SpectralProcessor& p, std::uint64_t& latency, const RestoreSettings& s,
                            bool latency_features) noexcept {
    const std::uint64_t wanted = restore_latency_wanted(p, s, latency_features);
    // The two frame lengths give different latencies, so comparing this number also detects a
    // change of `fast`.
    if (wanted == latency) return;
    if (wanted != 0) analysis_window_rebuild(p, s.fast);
    latency = wanted;
}

}  // namespace keld
