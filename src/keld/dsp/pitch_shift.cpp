/*
 * Shifts pitch by reading a circular buffer at a drifting delay. Each tick stores the input,
 * advances one phase and blends two interpolated reads, with all state kept in the caller's line.
 */
#include "keld/dsp/pitch_shift.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/float_convert.h"

namespace keld {

PitchShiftLine pitch_shift_line_new(std::size_t length, float window) {
    assert(length >= 3);
    // Below three samples the tick's delay range, 1 to length - 2, would be empty; with NDEBUG the
    // assert vanishes and this max alone holds the bound.
    return PitchShiftLine{.buffer = std::vector<float>(std::max<std::size_t>(length, 3), 0.0f),
                          .window = window};
}

void pitch_shift_line_clear(PitchShiftLine& line) noexcept {
    std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
    line.pos = 0;
    line.phase = 0.0f;
}

float pitch_shift_tick(PitchShiftLine& line, float x, float ratio) noexcept {
    const std::uint64_t length = line.buffer.size();
    line.pos = (line.pos + 1) % length;
    line.buffer[line.pos] = x;
    // A ratio above 1 runs the phase backwards: the taps approach the write head and the pitch rises.
    line.phase = std::fmod((1.0f - ratio) / line.window + line.phase, 1.0f);
    // fmod keeps its dividend's sign: at ratio 2 and window 100, phase 0.005 steps to -0.005 and
    // wraps to 0.995.
    if (line.phase < 0.0f) line.phase += 1.0f;
    const float p2_raw = line.phase + 0.5f;
    const float p2 = p2_raw - std::trunc(p2_raw);

    auto tap = [&](float p) {
        const float delay = std::clamp(1.0f + line.window * p, 1.0f, static_cast<float>(length - 2));
        const auto n = std::min(saturating_cast<std::uint64_t>(std::floor(delay)), length - 2);
        const float a = line.buffer[(length + line.pos - n) % length];
        const float b = line.buffer[(length + line.pos - n - 1) % length];
        return a + (b - a) * (delay - static_cast<float>(n));
    };
    // Each weight reaches zero where its tap's phase wraps, which hides the delay's jump across
    // the window.
    const float w1 = std::sin(PI_F * line.phase);
    const float w2 = std::sin(PI_F * p2);
    return w1 * w1 * tap(line.phase) + w2 * w2 * tap(p2);
}

}  // namespace keld
