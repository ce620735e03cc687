#pragma once
// What the visual panel's BEFORE / AFTER EQ view computes before it draws: the 96 display bands
// (20 Hz to 20 kHz, logarithmically even), their eased levels before and after the EQ section as
// kept in the editor state, and the average change per frequency region. No Dear ImGui here.

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace keld {

struct EditorState;

inline constexpr std::size_t EQ_VIEW_BANDS = 96;
inline constexpr std::size_t EQ_VIEW_FFT = 2048;
inline constexpr float EQ_VIEW_START_DB = -100.0f;  // the bottom edge of the view
inline constexpr float EQ_VIEW_EASE = 0.25f;        // share of the gap closed per frame
// Bands quieter than this before the EQ say nothing about it (WHAT CHANGED leaves them out).
inline constexpr float EQ_VIEW_COUNTED_ABOVE_DB = -80.0f;

// The 97 band edges 20 x 1000^(i / 96) Hz. [thread-safe]
[[nodiscard]] const std::array<float, EQ_VIEW_BANDS + 1>& eq_view_edges() noexcept;
// The centre of band l: the geometric mean of its edges. [thread-safe]
[[nodiscard]] float eq_view_centre(std::size_t band) noexcept;

// Measures the visual rings (before and after the EQ) and eases `state.eq_view_levels` towards
// them: 96 before-levels, then 96 after-levels, restarted as 192 values of -100 dB when they do
// not hold 192. Allocates only on such a restart. [editor-thread]
void eq_view_update(EditorState& state);

// Average after minus before (dB) per frequency region over the bands whose before-level is above
// -80 dB; 0 for a region without such a band. `levels` holds 96 before- then 96 after-levels.
// [thread-safe]
[[nodiscard]] std::array<float, 5> eq_band_changes(std::span<const float> levels) noexcept;

}  // namespace keld
