#pragma once
// Pattern texts of the arpeggiator grid: one step per character (per Unicode scalar value, so a
// multi-byte character is one step), and the grid of 32 steps a pattern fills by repeating
// itself. Plain functions on plain records; no drawing, no parameters. [thread-safe]

#include <cstddef>
#include <string_view>
#include <vector>

#include "keld/records/stage_settings.h"

namespace keld {

// The steps the editor works on; every grid written from a pattern has at least this many.
inline constexpr std::size_t ARP_GRID_STEPS = 32;

// Levels the pattern characters give.
inline constexpr float ARP_ACCENT_LEVEL = 1.0f;   // "x"
inline constexpr float ARP_OCTAVE_LEVEL = 0.85f;  // "d", "u"
inline constexpr float ARP_PLAIN_LEVEL = 0.75f;   // any character outside the table
inline constexpr float ARP_FILLER_LEVEL = 0.8f;   // ".", "t", "g" and the filler step

// The step a grid is filled with where no pattern says otherwise: on, level 0.8, no offsets.
inline constexpr ArpStep ARP_FILLER_STEP{.on = true, .vel = ARP_FILLER_LEVEL};

// The step of one character: "." rest, "x" accent, "d" octave down, "u" octave up, "t" hold,
// "g" slide, anything else a plain note.
[[nodiscard]] ArpStep arp_step_of(char32_t c) noexcept;

// The number of steps of a pattern: its Unicode scalars. A byte that starts no valid sequence
// counts as one step of its own.
[[nodiscard]] std::size_t arp_pattern_length(std::string_view pattern) noexcept;

// One step per character; empty for an empty text.
[[nodiscard]] std::vector<ArpStep> parse_arp_pattern(std::string_view pattern);

// The parsed steps repeated from the first until there are 32; a pattern of 32 or more steps is
// returned whole. An empty pattern gives 32 filler steps (it has nothing to repeat).
[[nodiscard]] std::vector<ArpStep> arp_grid_from_pattern(std::string_view pattern);

}  // namespace keld
