#pragma once
// Pitch tracks made readable: `fix_octave_jumps` cleans a track of the octave errors and short
// spikes of pitch detection, `pitch_view_range` picks, and moves smoothly, the window of notes a
// display shows. The pitch strip uses both; so can any other pitch display. Pitch values are
// MIDI note numbers; a value is valid when finite and strictly between 20 and 110. No Dear ImGui
// here. [editor-thread]

#include <span>
#include <vector>

namespace keld {

// The window of one display, kept by its owner across frames. A shown half-span of 0 or less
// means not yet set.
struct PitchRangeState {
    float centre = 0.0f, half = 0.0f;                // shown this frame (semitones)
    float target_centre = 0.0f, target_half = 0.0f;  // where the window is heading
    float wait = 0.0f;                               // seconds a smaller or moved window was wanted
};

// A cleaned copy of `track`: runs of up to 24 values a whole number of octaves (within 1.5
// semitones) off agreeing neighbours are moved back; runs of up to 2 values more than 4
// semitones off them become NaN; then each valid value becomes the median of the valid values
// within 1 semitone of it among its two neighbours each side (when there are at least 3).
[[nodiscard]] std::vector<float> fix_octave_jumps(std::span<const float> track);

struct PitchWindow {
    float centre = 0.0f, half = 0.0f;
};

// The window to draw this frame, from the 2nd and 98th percentiles of the valid values: it grows
// at once, shrinks or moves only after the wish has lasted 2 s (or at once when the singing
// reaches its edge), and eases there (e^-4dt, shrinking e^-2dt). With no valid value it keeps
// easing towards the stored target (61 and min(max_half, max(min_half, 7)) at first).
// `dt` in seconds, clamped by the caller to 0..0.1; min_half <= max_half.
PitchWindow pitch_view_range(PitchRangeState& state, std::span<const float> values, float dt, float min_half,
                             float max_half, float pad);

}  // namespace keld
