/*
 * Finds the row for a 0..1 knob value by linear search; on NOTE_DIVISION, 0.5 gives row 9, a third
 * of a beat.
 */
#include "keld/stages/rack/rack_divisions.h"

#include <algorithm>
#include <cmath>

#include "keld/dsp/float_convert.h"

namespace keld {

std::size_t nearest_division(std::span<const DivisionRow> table, float value) noexcept {
    const float v = clamp01(value);
    std::size_t best = 0;
    // Row 0 seeds the search before the loop, so the table must not be empty.
    float best_distance = std::fabs(table[0].position - v);
    for (std::size_t i = 1; i < table.size(); ++i) {
        const float distance = std::fabs(table[i].position - v);
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

DivisionBeats division_beats(float value) noexcept {
    const std::size_t i = nearest_division(NOTE_DIVISION, value);
    return {i, NOTE_DIVISION[i].beats};
}

}  // namespace keld
