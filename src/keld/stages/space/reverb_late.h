#pragma once
// The late part of a reverb tank: eight lowpass-feedback combs and four all-passes per side on the
// classic line lengths, each line a ring of its own length.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "keld/dsp/stereo_sample.h"

namespace keld {

// Comb line k is the left side's comb k and 8 + k the right's; all-pass line a the left's all-pass
// a and 4 + a the right's. Each line is a ring of exactly its length in its own plane, read and
// written at one position: the sample read there is replaced at once, in the cache line the read
// brought in. Eight samples of a line load at once, and the damping states of a side's combs run
// side by side, one sample at a time.
inline constexpr std::size_t COMB_LINES = 16;
inline constexpr std::size_t ALLPASS_LINES = 8;

struct ReverbLate {
    std::vector<float> combs;      // COMB_LINES planes, `comb_plane` floats apart
    std::vector<float> allpasses;  // ALLPASS_LINES planes, `allpass_plane` floats apart
    std::uint32_t comb_capacity = 1, allpass_capacity = 1;  // the longest length a plane holds
    std::uint32_t comb_plane = 1, allpass_plane = 1;        // a plane: its capacity, spill-over and padding
    std::uint32_t shortest = 1;  // the shortest line's length: the longest stretch read at once
    std::array<std::uint32_t, COMB_LINES> comb_length{}, comb_base{};
    std::array<std::uint32_t, ALLPASS_LINES> allpass_length{}, allpass_base{};
    // Where each line reads, then writes, its next sample.
    std::array<std::uint32_t, COMB_LINES> comb_pos{};
    std::array<std::uint32_t, ALLPASS_LINES> allpass_pos{};
    std::array<float, COMB_LINES> store{};  // the combs' damping states
};

// Silent lines for `rate`, at their lengths for a size of 1, with room for every character's
// stretch up to `largest_comb_size` and `largest_allpass_size`. Allocates. [main-thread]
ReverbLate reverb_late_new(float rate, float largest_comb_size, float largest_allpass_size);

// Silence; the lengths stay. [audio-thread]
void reverb_late_clear(ReverbLate& late) noexcept;

// The combs stretched by `comb_size` and the all-passes by `allpass_size`, silent. [audio-thread]
void reverb_late_resize(ReverbLate& late, float comb_size, float allpass_size) noexcept;

// Both sides' combs (feedback g, damping d) and all-passes over n samples of the sides' inputs:
// every line takes its sample of `length` samples ago before it writes this one. [audio-thread]
void reverb_late_run(ReverbLate& late, const float* in_l, const float* in_r, float g, float d,
                     StereoSample* out, std::size_t n) noexcept;

}  // namespace keld
