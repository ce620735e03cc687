/*
 * Equalises one signal by FFT convolution, with a kernel computed from the summed dB response of
 * the bands. lineq_sample collects input into the upper half of `window` while it plays `out`;
 * every 2048th sample runs lineq_process, which refills `out` for the next block.
 * lineq_offer_bands only records a changed band list, and lineq_process turns it into a kernel at
 * the next block boundary. The `prod_*` buffers are shared scratch for kernel design and
 * convolution, so each result must be read before the next call.
 */
#include "keld/stages/eq/linear_phase_eq.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "keld/dsp/biquad.h"
#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/gain.h"

namespace keld {
namespace {

constexpr float MAX_DB = 30.0f;
constexpr float MIN_DB = -90.0f;
constexpr std::size_t BINS = LINEQ_FFT / 2 + 1;
constexpr Band DEFAULT_BAND{.on = false,
                            .kind = BAND_BELL,
                            .freq = 1000.0f,
                            .gain = 0.0f,
                            .q = 1.0f,
                            .dyn_on = false,
                            .dyn_thr = -30.0f,
                            .dyn_range = -6.0f};

// |H|^2 of one biquad at e^(-jw), in dB; both magnitudes are floored so no band yields infinity.
float biquad_db(const BiquadCoeffs& c, std::complex<float> z1, std::complex<float> z2) noexcept {
    const std::complex<float> num = c.b0 + c.b1 * z1 + c.b2 * z2;
    const std::complex<float> den = 1.0f + c.a1 * z1 + c.a2 * z2;
    const float p = std::norm(num) / std::max(std::norm(den), 1e-12f);
    // The floor reads as -120 dB, so a band at an exact zero still adds to the sum as a finite
    // number.
    return 10.0f * std::log10(std::max(p, 1e-12f));
}

}  // namespace

LinearPhaseEq lineq_new(float rate) {
    LinearPhaseEq eq;
    eq.fft = fft_new(LINEQ_FFT);
    eq.rate = rate;
    eq.window.assign(LINEQ_FFT, 0.0f);
    eq.out.assign(LINEQ_BLOCK, 0.0f);
    eq.delay.assign(LINEQ_DELAY, 0.0f);
    for (auto* v : {&eq.sig_re, &eq.sig_im, &eq.prod_re, &eq.prod_im, &eq.kernel_re, &eq.kernel_im,
                    &eq.new_kernel_re, &eq.new_kernel_im})
        v->assign(LINEQ_FFT, 0.0f);
    // Runs last because it builds the first kernel in the buffers sized above.
    lineq_reset(eq);
    return eq;
}

void lineq_reset(LinearPhaseEq& eq) noexcept {
    lineq_clear(eq);
    eq.bands.fill(DEFAULT_BAND);
    eq.pending = eq.bands;
    eq.has_pending = eq.crossfade = false;
    lineq_kernel(eq, eq.bands, false);
}

void lineq_clear(LinearPhaseEq& eq) noexcept {
    std::ranges::fill(eq.window, 0.0f);
    std::ranges::fill(eq.out, 0.0f);
    std::ranges::fill(eq.delay, 0.0f);
    eq.fill = 0;
    eq.delay_pos = 0;
    eq.delay_last = 0.0f;
}

void lineq_kernel(LinearPhaseEq& eq, const EqBands& bands, bool into_new) noexcept {
    std::array<BiquadCoeffs, 12> designs{};
    std::size_t count = 0;
    for (const Band& b : bands) {
        if (b.on) designs[count++] = design_biquad(eq.rate, b);
    }
    // Borrows the convolution's output buffers, so a kernel must be built before lineq_convolve
    // fills them, as lineq_process does.
    std::vector<float>& re = eq.prod_re;
    std::vector<float>& im = eq.prod_im;
    for (std::size_t k = 0; k < BINS; ++k) {
        // Bin 0 at 1 Hz, so that a low cut gives a finite value there.
        const float f = k == 0 ? 1.0f
                               : std::min(static_cast<float>(k) * eq.rate / static_cast<float>(LINEQ_FFT),
                                          0.499f * eq.rate);
        // Bins 2044 to 2048 lie above 0.499 of the rate, so they all take the response at that
        // limit.
        const float w = TWO_PI_F * f / eq.rate;
        const std::complex<float> z1{std::cos(w), -std::sin(w)};
        const std::complex<float> z2 = z1 * z1;
        float db = 0.0f;
        for (std::size_t i = 0; i < count; ++i) db += biquad_db(designs[i], z1, z2);
        // The limit applies to the sum: two bands of +20 dB at one frequency make 40 dB and are
        // held at 30.
        const float mag = db_to_gain(std::clamp(db, MIN_DB, MAX_DB));
        re[k] = mag;
        // Bin 1 is mirrored to 4095, while 0 and 2048 are their own mirrors. A real, even spectrum
        // transforms to a real, symmetric impulse response.
        if (k != 0 && k != LINEQ_FFT / 2) re[LINEQ_FFT - k] = mag;
    }
    std::ranges::fill(im, 0.0f);
    fft_transform(eq.fft, re, im, true);

    std::vector<float>& kr = into_new ? eq.new_kernel_re : eq.kernel_re;
    std::vector<float>& ki = into_new ? eq.new_kernel_im : eq.kernel_im;
    std::ranges::fill(kr, 0.0f);
    std::ranges::fill(ki, 0.0f);
    // 2048 taps centred on tap 1024, under a Hann window.
    for (std::size_t n = 0; n < LINEQ_BLOCK; ++n) {
        const float hann = 0.5f - 0.5f * std::cos(TWO_PI_F * (static_cast<float>(n) + 0.5f) /
                                                  static_cast<float>(LINEQ_BLOCK));
        // The response is centred on index 0 and wraps around: n = 0 reads index 3072 (time
        // -1024), n = 1024 reads index 0. The division undoes the gain of the unscaled transform
        // pair.
        kr[n] = re[(n + 3 * LINEQ_FFT / 4) % LINEQ_FFT] / static_cast<float>(LINEQ_FFT) * hann;
    }
    fft_transform(eq.fft, kr, ki, false);
}

void lineq_convolve(LinearPhaseEq& eq, bool use_new) noexcept {
    const std::vector<float>& kr = use_new ? eq.new_kernel_re : eq.kernel_re;
    const std::vector<float>& ki = use_new ? eq.new_kernel_im : eq.kernel_im;
    for (std::size_t k = 0; k < LINEQ_FFT; ++k) {
        const float a = eq.sig_re[k], b = eq.sig_im[k];
        eq.prod_re[k] = a * kr[k] - b * ki[k];
        eq.prod_im[k] = a * ki[k] + b * kr[k];
    }
    fft_transform(eq.fft, eq.prod_re, eq.prod_im, true);
}

void lineq_process(LinearPhaseEq& eq) noexcept {
    if (eq.has_pending) {
        lineq_kernel(eq, eq.pending, true);
        eq.bands = eq.pending;
        eq.has_pending = false;
        eq.crossfade = true;
    }
    // The transform works in place, and `window` is still needed for the next block.
    std::ranges::copy(eq.window, eq.sig_re.begin());
    std::ranges::fill(eq.sig_im, 0.0f);
    fft_transform(eq.fft, eq.sig_re, eq.sig_im, false);

    // Overlap-save: the first half of the circular result wraps around and is dropped.
    constexpr float scale = 1.0f / static_cast<float>(LINEQ_FFT);
    lineq_convolve(eq, false);
    for (std::size_t i = 0; i < LINEQ_BLOCK; ++i) eq.out[i] = eq.prod_re[LINEQ_BLOCK + i] * scale;
    if (eq.crossfade) {
        lineq_convolve(eq, true);
        for (std::size_t i = 0; i < LINEQ_BLOCK; ++i) {
            const float next = eq.prod_re[LINEQ_BLOCK + i] * scale;
            const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(LINEQ_BLOCK);
            eq.out[i] += (next - eq.out[i]) * t;
        }
        // The faded-in kernel becomes the current one without copying or allocating; the old
        // buffers serve as the next new slot.
        eq.kernel_re.swap(eq.new_kernel_re);
        eq.kernel_im.swap(eq.new_kernel_im);
        eq.crossfade = false;
    }
    // The newer block becomes the history that the next block's convolution reaches back into.
    std::copy(eq.window.begin() + LINEQ_BLOCK, eq.window.end(), eq.window.begin());
}

void lineq_offer_bands(LinearPhaseEq& eq, const EqBands& bands) noexcept {
    if (bands == eq.bands) {
        eq.has_pending = false;  // edited and put back within one convolution block
        return;
    }
    // A later offer replaces one still waiting, so at most one kernel is built per block.
    eq.pending = bands;
    eq.has_pending = true;
}

float lineq_sample(LinearPhaseEq& eq, float x, bool on, float mix) noexcept {
    const float d = eq.delay[eq.delay_pos];
    eq.delay_last = d;
    eq.delay[eq.delay_pos] = x;
    if (++eq.delay_pos == LINEQ_DELAY) eq.delay_pos = 0;

    eq.window[LINEQ_BLOCK + eq.fill] = x;
    // Read before lineq_process can overwrite `out`: at `fill` 2047 this is still the last sample
    // of the old block.
    const float wet = eq.out[eq.fill];
    if (++eq.fill == LINEQ_BLOCK) {
        eq.fill = 0;
        lineq_process(eq);
    }
    // The convolution keeps running while `on` is false, so switching on meets current output.
    return on ? d + (wet - d) * mix : d;
}

}  // namespace keld
