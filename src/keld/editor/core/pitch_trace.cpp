/*
 * Turns a track of pitch values into polylines inside a box, and a single pitch into text. A
 * layout says where value i sits and how far the shown window reaches; the piece builder walks the
 * track once with it and cuts the line at gaps and jumps. Nothing is kept between calls.
 */
#include "keld/editor/core/pitch_trace.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "keld/records/note_names.h"

namespace keld {
namespace {

// Values this far beyond the shown half-span still draw (pinned to the edge).
constexpr float TRACE_OVERSHOOT = 0.5f;
// Far beyond MIDI's range a note's text would be nonsense anyway; the clamp keeps casts defined.
constexpr float TEXT_LIMIT = 1000.0f;

}  // namespace

bool drawable_pitch(float v) noexcept {
    return std::isfinite(v) && v > PITCH_DRAW_LOW && v < PITCH_DRAW_HIGH;
}

TraceLayout plot_trace_layout(const TraceBox& box) noexcept {
    return {.box = box, .first_x = box.x0, .step_x = 1.0f, .reach = 0.5f};
}

std::vector<std::vector<TracePoint>> pitch_trace_pieces(std::span<const float> values,
                                                        const TraceLayout& layout, float centre, float half) {
    std::vector<std::vector<TracePoint>> pieces;
    // The negated test also turns away a NaN half-span, which `half <= 0` would let through to the
    // division below.
    if (!(half > 0.0f) || !std::isfinite(centre)) return pieces;
    const TraceBox& box = layout.box;
    const float reach = layout.reach * (box.y1 - box.y0);
    const float middle = (box.y0 + box.y1) * 0.5f;
    std::vector<TracePoint> piece;
    float previous = 0.0f;
    const auto finish = [&] {
        if (piece.size() >= 2) pieces.push_back(std::move(piece));
        // Drops a piece of a single point, and brings the vector back to a known empty state after
        // the move.
        piece.clear();
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        const float v = values[i];
        if (!drawable_pitch(v) || std::abs(v - centre) > half + TRACE_OVERSHOOT) {
            finish();
            continue;
        }
        if (!piece.empty() && std::abs(v - previous) > PITCH_TRACE_JUMP) finish();
        const float x = layout.first_x + static_cast<float>(i) * layout.step_x;
        // Higher notes get a smaller y: with centre 60, half 6 and reach 50 around middle 50, note
        // 63 lands at 25.
        piece.push_back({x, middle - reach * std::clamp((v - centre) / half, -1.0f, 1.0f)});
        previous = v;
    }
    finish();
    return pieces;
}

std::string pitch_note_text(float v) {
    if (!(v > 0.0f)) return "\u2014";
    const float clamped = std::min(v, TEXT_LIMIT);
    const long n = std::lround(clamped);
    // Cents are signed from the nearest note: 68.6 rounds to 69 and reads -40c.
    const long cents = std::lround((clamped - static_cast<float>(n)) * 100.0f);
    return fmt::format("{} {:+d}c", midi_note_name(n), cents);
}

}  // namespace keld
