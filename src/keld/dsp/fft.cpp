/*
 * Two in-place radix-2 transforms: one reads its twiddles from prepared tables, the other makes
 * them by repeated rotation. Both first permute the samples into bit-reversed order, then combine
 * pairs in stages of doubling length, a sequence the butterflies depend on. The tables are only
 * read while transforming, so one set serves any number of calls. Forward followed by inverse
 * returns the input multiplied by n.
 */
#include "keld/dsp/fft.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "keld/dsp/dsp_constants.h"

namespace keld {

Fft fft_new(std::uint64_t n) {
    // Every caller passes a fixed size (512 .. 8192): anything else is a bug, stopped here.
    if (n < 4 || !std::has_single_bit(n) || n > (std::uint64_t{1} << 31)) std::abort();
    Fft f;
    f.n = n;
    f.cos_table.resize(n / 2);
    f.sin_table.resize(n / 2);
    // Half a turn is enough: the twiddle for j + n/2 is the negative of the one for j, which the
    // butterfly supplies by subtracting.
    for (std::uint64_t j = 0; j < n / 2; ++j) {
        const float a = static_cast<float>(j) * TWO_PI_F / static_cast<float>(n);
        f.cos_table[j] = std::cos(a);
        f.sin_table[j] = std::sin(a);
    }
    const int bits = std::countr_zero(n);
    f.bit_rev.resize(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        std::uint32_t r = 0;
        // Bit b moves to bits - 1 - b: with n = 8, i = 3 (011) gives 6 (110).
        for (int b = 0; b < bits; ++b) r |= static_cast<std::uint32_t>((i >> b) & 1u) << (bits - 1 - b);
        f.bit_rev[i] = r;
    }
    return f;
}

void fft_transform(const Fft& fft, std::span<float> re, std::span<float> im, bool inverse) noexcept {
    const std::uint64_t n = fft.n;
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint64_t r = fft.bit_rev[i];
        // Reversal is its own inverse, so without this test each pair would be swapped twice and
        // end where it began.
        if (i < r) {
            std::swap(re[i], re[r]);
            std::swap(im[i], im[r]);
        }
    }
    for (std::uint64_t len = 2; len <= n; len *= 2) {
        const std::uint64_t half = len / 2;
        // Shorter stages step through the same table: n = 8 and len = 4 give stride 2, entries 0
        // and 2, angles 0 and pi/2.
        const std::uint64_t stride = n / len;
        for (std::uint64_t b = 0; b < n; b += len) {
            for (std::uint64_t k = 0; k < half; ++k) {
                const float c = fft.cos_table[k * stride];
                const float d = fft.sin_table[k * stride];
                const std::uint64_t u = b + k, v = u + half;
                float tr, ti;
                if (inverse) {
                    tr = c * re[v] - d * im[v];
                    ti = c * im[v] + d * re[v];
                } else {
                    tr = c * re[v] + d * im[v];
                    ti = c * im[v] - d * re[v];
                }
                // The v half is written first, while u still holds its old value.
                re[v] = re[u] - tr;
                im[v] = im[u] - ti;
                re[u] += tr;
                im[u] += ti;
            }
        }
    }
}

void fft_in_place(std::span<float> re, std::span<float> im) noexcept {
    const std::size_t n = std::min(re.size(), im.size());
    if (n < 2 || !std::has_single_bit(n)) return;
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        // Adds one to j from the top bit down, carrying towards the low bits: for n = 8, j runs 4,
        // 2, 6, 1, 5, 3, 7.
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const float theta = -TWO_PI_F / static_cast<float>(len);
        const float step_re = std::cos(theta), step_im = std::sin(theta);
        const std::size_t half = len / 2;
        for (std::size_t b = 0; b < n; b += len) {
            // Restarting at 1 in each block keeps rounding error from building up across blocks.
            float w_re = 1.0f, w_im = 0.0f;
            for (std::size_t k = 0; k < half; ++k) {
                const std::size_t u = b + k, v = u + half;
                const float t_re = w_re * re[v] - w_im * im[v];
                const float t_im = w_re * im[v] + w_im * re[v];
                re[v] = re[u] - t_re;
                im[v] = im[u] - t_im;
                re[u] += t_re;
                im[u] += t_im;
                // Held aside because w_im still needs the old w_re.
                const float next_re = w_re * step_re - w_im * step_im;
                w_im = w_re * step_im + w_im * step_re;
                w_re = next_re;
            }
        }
    }
}

}  // namespace keld
