#pragma once
// What the step-sequencer editor does to a sequencer, without drawing: the step count it shows,
// reading a level, its title and footer, ready-made patterns, RANDOMIZE, the two shifts, a level drawn with
// the pointer and the glide line. A level list shorter than 32 reads its missing levels as 0 and is never
// written past its end. All pure. [thread-safe]

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "keld/records/mod_config.h"

namespace keld {

// The editor's title: "{STEP SEQ n} · {steps} steps of {division}", the steps and the division
// as shown (a division past the table is its last, "1/32").
[[nodiscard]] std::string step_editor_title(const SeqDef& seq, std::uint8_t source);
// The footer line: how many of `routes` the sequencer `source` moves ("1 knob", "0 knobs").
[[nodiscard]] std::string step_editor_footer(std::span<const ModRoute> routes, std::uint8_t source);

// `steps` as played: 0 counts as 1, above 32 as 32.
[[nodiscard]] std::size_t seq_steps_shown(const SeqDef& seq) noexcept;
// Level k, 0 where the list has none.
[[nodiscard]] float seq_level(const SeqDef& seq, std::size_t k) noexcept;

// Level m becomes pattern[m mod length] for all 32 levels.
void apply_step_pattern(SeqDef& seq, std::span<const float> pattern);
// The first `steps` levels from a 32-bit xorshift seeded with frame x 2654435761 (1 when that is
// 0): min(1, (state mod 5) x 0.25) each.
void randomize_steps(SeqDef& seq, std::uint64_t frame);
// Rotates the first `steps` levels by one, left (the first goes last) or right.
void shift_steps(SeqDef& seq, bool left);

// The step under x on a canvas from `left`, `step_width` per step: clamped to the steps, NaN as 0.
[[nodiscard]] std::size_t step_at(const SeqDef& seq, float x, float left, float step_width) noexcept;
// The level a pointer at `height_fraction` (0 bottom, 1 top) draws: clamped, to quarters with
// SNAP (halves away from zero); none for a non-finite position.
[[nodiscard]] std::optional<float> drawn_step_level(float height_fraction, bool snap) noexcept;
// Sets level k when the list has it.
void set_step_level(SeqDef& seq, std::size_t k, float level);

// The glide line's level at b steps (0 <= b <= steps): from the previous step's level (the last
// step's for step 0) by a smoothstep over the first `glide` of the step.
[[nodiscard]] float glide_line_level(const SeqDef& seq, float b) noexcept;
// Whether the editor draws the glide line.
[[nodiscard]] inline bool draws_glide(const SeqDef& seq) noexcept {
    return seq.glide > 0.001f;
}

}  // namespace keld
