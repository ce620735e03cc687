#pragma once
// What the pitch strip shows, without drawing: the pitch history it keeps, the note and cents
// readouts, the confidence colour, the pieces of a history line, the suggestion chips that fit,
// and the compact chat log's scrolling. No Dear ImGui here. [editor-thread] for everything below.

#include <array>
#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/editor/core/palette.h"
#include "keld/editor/core/pitch_trace.h"

namespace keld {

struct EditorState;
struct AssistLine;

// One drawn frame's reading of the tuner: the sung and the tuned pitch (fractional MIDI notes)
// and whether a pitched voice was heard.
struct PitchSample {
    float input = 0.0f;
    float tuned = 0.0f;
    bool voiced = false;
    bool operator==(const PitchSample&) const = default;
};

// The graph shows the last 300 drawn frames.
inline constexpr std::size_t PITCH_HISTORY_LENGTH = 300;
// The cents readout and needle stop at half a semitone either way.
inline constexpr float CENTS_LIMIT = 50.0f;

// Appends `sample`, dropping the oldest beyond 300.
void push_pitch_sample(std::deque<PitchSample>& history, const PitchSample& sample);

// The note the voice is tuned to, "C4" for 60 and "C#4" for 61 (the tuned pitch rounded, octave
// n / 12 - 1 rounded down); "--" while not voiced or with an input pitch of 0 or less.
[[nodiscard]] std::string note_readout(bool voiced, float input, float tuned);
// The key display: the key's and the scale's value texts; while this instance is a BACKING member
// that follows the lead's key (`following_lead`: the audio side follows a live lead) and a live
// lead is found, the lead's key and scale and " · LEAD".
[[nodiscard]] std::string strip_key_text(const EditorState& state, bool following_lead);
// (input - tuned) x 100 clamped to -50..50; 0 while not voiced or not a number.
[[nodiscard]] float cents_off(bool voiced, float input, float tuned) noexcept;
// "input +0 cents" (sign always written), or "waiting for voice" while not voiced.
[[nodiscard]] std::string cents_readout(bool voiced, float cents);
// Accent 1 above 0.7, Highlight above 0.4, else red; the confidence is clamped to 0..1 first.
[[nodiscard]] Rgba confidence_color(const Theme& theme, float confidence) noexcept;

// Where the graph draws a history line of `count` values: value i at x = left + width x (i + 300 -
// count) / 300, so the newest sits one slot left of the right edge; the shown half-span reaches
// 0.45 of the box either side of the middle.
[[nodiscard]] TraceLayout strip_trace_layout(const TraceBox& box, std::size_t count) noexcept;

// [SECTION] Suggestion chips
inline constexpr std::array<std::string_view, 7> ASSIST_CHIPS{
    "explain this preset", "darker", "airy", "more autotune", "wider", "punchier", "sound like Atlanta trap"};
inline constexpr float CHIP_GAP = 6.0f;

// A chip's width: points per byte of its text, and padding. The compact chips take 6.6 and 18.
struct ChipMetrics {
    float per_byte = 6.6f;
    float padding = 18.0f;
};
[[nodiscard]] constexpr float chip_width(std::string_view text, ChipMetrics m = {}) noexcept {
    return m.per_byte * static_cast<float>(text.size()) + m.padding;
}
// How many chips, from the first, fit whole between `left` and `right`, CHIP_GAP apart.
[[nodiscard]] std::size_t chips_that_fit(float left, float right,
                                         std::span<const std::string_view> chips = ASSIST_CHIPS,
                                         ChipMetrics m = {}) noexcept;

// [SECTION] Chat log views (the compact log and the ASSIST page's, each with its own place)
// The top of line k: the heights of the lines before it, each plus `gap` (5 in the compact log).
inline constexpr float LOG_LINE_GAP = 5.0f;
[[nodiscard]] std::vector<float> log_line_offsets(std::span<const float> heights, float gap = LOG_LINE_GAP);
// When the chat log's length differs from `seen`: remembers it and sets `scroll` so that the
// newest line from the user is at the top (the newest line when none is from the user; 0 for an
// empty log). `offsets` are the lines' tops.
void follow_new_log_lines(const std::deque<AssistLine>& log, std::size_t& seen, float& scroll,
                          std::span<const float> offsets);

}  // namespace keld
