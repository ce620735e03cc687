#pragma once
// Two-tap delay-line pitch shifter: two read taps half a window apart sweep through the line and
// cross-fade with sin^2 weights that sum to one.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace keld {

struct PitchShiftLine {
    std::vector<float> buffer;  // any length >= 3, wrapped with a modulo
    std::uint64_t pos = 0;
    float phase = 0.0f;   // [0, 1)
    float window = 0.0f;  // samples
};

// Zeroed line of `length` samples (at least 3) with a window of `window` samples. Allocates. [main-thread]
PitchShiftLine pitch_shift_line_new(std::size_t length, float window);

// Silence, keeping the capacity and the window. [audio-thread]
void pitch_shift_line_clear(PitchShiftLine& line) noexcept;

// One sample shifted by `ratio` (2 = an octave up; 1 keeps a fixed delay). [audio-thread]
float pitch_shift_tick(PitchShiftLine& line, float x, float ratio) noexcept;

}  // namespace keld
