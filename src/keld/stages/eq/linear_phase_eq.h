#pragma once
// The equaliser's linear-phase mode: the twelve bands' summed magnitude turned into one zero-phase
// 2048-tap kernel (centred on tap 1024) and applied by overlap-save FFT convolution in blocks of
// 2048 samples, 3072 samples late in all. A new band set is built at a block boundary and
// crossfaded in over the following block.

#include <array>
#include <cstdint>
#include <vector>

#include "keld/dsp/fft.h"
#include "keld/records/stage_settings.h"

namespace keld {

inline constexpr std::size_t LINEQ_FFT = 4096;
inline constexpr std::size_t LINEQ_BLOCK = 2048;
inline constexpr std::size_t LINEQ_DELAY = LINEQ_BLOCK + LINEQ_BLOCK / 2;  // block + kernel centre

using EqBands = std::array<Band, 12>;

struct LinearPhaseEq {
    Fft fft;
    float rate = 0.0f;
    std::vector<float> window;  // the older block, then the one being collected
    std::size_t fill = 0;
    std::vector<float> out;  // the block being played out, at `fill`
    std::vector<float> delay;
    std::size_t delay_pos = 0;
    float delay_last = 0.0f;
    std::vector<float> sig_re, sig_im, prod_re, prod_im;
    std::vector<float> kernel_re, kernel_im;          // current kernel spectrum
    std::vector<float> new_kernel_re, new_kernel_im;  // the one faded in
    EqBands bands{};                                  // the current kernel's band list
    EqBands pending{};
    bool has_pending = false;
    bool crossfade = false;
};

// Buffers for this rate and the kernel of twelve default bands (a pure delay). Allocates. [main-thread]
LinearPhaseEq lineq_new(float rate);

// Silence in the signal buffers and positions back to 0; kernels and band lists stay. [audio-thread]
void lineq_clear(LinearPhaseEq& eq) noexcept;

// As lineq_new left it, in place: silence and the kernel of the default bands. [audio-thread]
void lineq_reset(LinearPhaseEq& eq) noexcept;

// Kernel spectrum of `bands` (on bands only, dynamics ignored) into the current or the new slot.
// [audio-thread, at a block boundary]
void lineq_kernel(LinearPhaseEq& eq, const EqBands& bands, bool into_new) noexcept;

// Product of the transformed input (sig_*) with a kernel spectrum, transformed back into prod_*.
// [audio-thread]
void lineq_convolve(LinearPhaseEq& eq, bool use_new) noexcept;

// One 2048-sample block: a pending band list, the convolution and the crossfade. [audio-thread]
void lineq_process(LinearPhaseEq& eq) noexcept;

// Once per block: takes `bands` as pending when they differ from the current kernel's. [audio-thread]
void lineq_offer_bands(LinearPhaseEq& eq, const EqBands& bands) noexcept;

// One sample: dry delayed by LINEQ_DELAY mixed with the convolved one by `mix`, or the delayed
// dry alone while `on` is false. [audio-thread]
float lineq_sample(LinearPhaseEq& eq, float x, bool on, float mix) noexcept;

}  // namespace keld
