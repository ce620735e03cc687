#pragma once
// Measures of a rendered signal that the tests compare with what they expect to hear.

#include <cstddef>
#include <optional>
#include <span>

namespace test {

// Amplitude of the `hz` component of x, sampled at `rate`: its correlation with a sine and a
// cosine over all of x. Pass the settled part (a tail) for a steady tone. [test-thread]
double amplitude_at(std::span<const float> x, double hz, double rate);

// Frequency from the spacing of the upward zero crossings of x (interpolated between samples),
// for a tone that crosses zero upward once per period; 0 with fewer than two. [test-thread]
double measured_hz(std::span<const float> x, double rate);

// Pitch (Hz) of x around sample `centre` from the strongest normalised autocorrelation at a
// period between 1 / hi_hz and 1 / lo_hz, over `length` samples centred there (parabolic between
// lags): a reader of a voice's output that knows nothing of what made it. Keep the band within an
// octave to rule out octave errors. [test-thread]
double pitch_at(std::span<const float> x, std::size_t centre, double rate, double lo_hz, double hi_hz,
                std::size_t length = 1024);

// The first index at which a and b differ bit for bit (-0 differs from 0, a NaN from one of
// another payload), or the shorter's length where one ends first; none when they are the same.
// [test-thread]
std::optional<std::size_t> first_difference(std::span<const float> a, std::span<const float> b);

}  // namespace test
