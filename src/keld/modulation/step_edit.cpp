/*
 * Computes what the step editor shows and changes in a SeqDef. seq_steps_shown gives the step
 * count that the title, the pointer lookup, the shifts, RANDOMIZE and the glide line share, so
 * they agree on the range. A pointer edit runs through step_at for the step, drawn_step_level for
 * the level and set_step_level for the write. Writers change the caller's SeqDef in place and
 * never resize its level list.
 */
#include "keld/modulation/step_edit.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "keld/records/mod_sources.h"

namespace keld {

std::string step_editor_title(const SeqDef& seq, std::uint8_t source) {
    std::string name{source < MOD_SOURCE_COUNT ? MOD_SOURCES[source].name : "?"};
    // The unsigned char parameter matters: toupper is undefined for negative char values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return fmt::format("{} \u00b7 {} steps of {}", name, seq_steps_shown(seq),
                       MOD_DIVISIONS[std::min(seq.div, MOD_DIVISION_MAX)].name);
}

std::string step_editor_footer(std::span<const ModRoute> routes, std::uint8_t source) {
    // Counts routes, so each route from this source adds one to the number of knobs.
    const auto moves = std::ranges::count_if(routes, [&](const ModRoute& r) { return r.src == source; });
    return fmt::format(
        "Locked to the song (step 1 lands on the bar when you press play) \u00b7 moves {} knob{} \u00b7 "
        "glide "
        "smooths from step to step",
        moves, moves == 1 ? "" : "s");
}

// The result is at least 1, which step_at needs for its "- 1" and glide_line_level for its modulo.
std::size_t seq_steps_shown(const SeqDef& seq) noexcept {
    return std::clamp<std::size_t>(seq.steps, 1, SEQ_MAX_STEPS);
}

float seq_level(const SeqDef& seq, std::size_t k) noexcept {
    return k < seq.vals.size() ? seq.vals[k] : 0.0f;
}

void apply_step_pattern(SeqDef& seq, std::span<const float> pattern) {
    // An empty pattern leaves the levels alone; the modulo below would divide by zero.
    if (pattern.empty()) return;
    // Goes past the shown steps on purpose of range: levels beyond `steps` are filled too, so a
    // higher step count continues the pattern.
    const std::size_t n = std::min(seq.vals.size(), SEQ_MAX_STEPS);
    for (std::size_t m = 0; m < n; ++m) seq.vals[m] = pattern[m % pattern.size()];
}

void randomize_steps(SeqDef& seq, std::uint64_t frame) {
    // Knuth's multiplicative hash spreads consecutive frame numbers over the 32-bit seeds.
    constexpr std::uint32_t GOLDEN = 2654435761u;
    std::uint32_t state = static_cast<std::uint32_t>(frame) * GOLDEN;
    // Xorshift never leaves 0, so a zero seed would make every level 0.
    if (state == 0) state = 1;
    const std::size_t n = std::min(seq_steps_shown(seq), seq.vals.size());
    for (std::size_t m = 0; m < n; ++m) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The remainder 0..4 picks a quarter level: 3 gives 0.75.
        seq.vals[m] = std::min(1.0f, static_cast<float>(state % 5) * 0.25f);
    }
}

void shift_steps(SeqDef& seq, bool left) {
    const std::size_t n = std::min(seq_steps_shown(seq), seq.vals.size());
    // With no levels, first + 1 and end - 1 would leave the list; with one there is nothing to
    // rotate.
    if (n < 2) return;
    const auto first = seq.vals.begin(), end = first + static_cast<std::ptrdiff_t>(n);
    if (left)
        std::rotate(first, first + 1, end);
    else
        std::rotate(first, end - 1, end);
}

std::size_t step_at(const SeqDef& seq, float x, float left, float step_width) noexcept {
    const float at = std::floor((x - left) / step_width);
    if (!(at >= 0.0f)) return 0;  // also NaN
    // The cap at 64 comes before the cast because converting a huge or infinite float to an
    // integer is undefined. With left 10 and width 40, x = 130 gives step 3.
    return std::min(static_cast<std::size_t>(std::min(at, 64.0f)), seq_steps_shown(seq) - 1);
}

std::optional<float> drawn_step_level(float height_fraction, bool snap) noexcept {
    // Infinity is refused here, before the clamp could turn it into a full or zero level.
    if (!std::isfinite(height_fraction)) return std::nullopt;
    const float level = std::clamp(height_fraction, 0.0f, 1.0f);
    // With snap, 0.4 becomes 1.6, rounds to 2 and gives 0.5.
    return snap ? std::round(level * 4.0f) / 4.0f : level;
}

void set_step_level(SeqDef& seq, std::size_t k, float level) {
    if (k < seq.vals.size()) seq.vals[k] = level;
}

float glide_line_level(const SeqDef& seq, float b) noexcept {
    const std::size_t steps = seq_steps_shown(seq);
    const float whole = std::floor(b);
    const std::size_t k = std::min(static_cast<std::size_t>(std::max(whole, 0.0f)), steps - 1);
    // Adding steps first keeps the unsigned value from going below zero; step 0 wraps to the last
    // step.
    const std::size_t previous = (k + steps - 1) % steps;
    const float f = b - whole;
    const float now = seq_level(seq, k);
    // Past the glide part the step holds its own level. A glide of 0 or NaN also returns here, so
    // the division below has a positive divisor.
    if (!(seq.glide > f)) return now;
    const float d = f / seq.glide;
    const float before = seq_level(seq, previous);
    // With glide 0.5 and f = 0.25, d is 0.5 and the level is halfway between the two steps.
    return before + (now - before) * d * d * (3.0f - 2.0f * d);
}

}  // namespace keld
