#pragma once
// What the PITCH and HARMONY NOTES views compute before drawing: the harmony voices' pitch lines
// from the frame history, the voices switched on, the note grid's label stride and band
// strength, and the reading columns' texts. No Dear ImGui here. [editor-thread]

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace keld {

struct EditorState;
struct HistorySource;

inline constexpr std::size_t HARMONY_VOICES = 7;
inline constexpr std::size_t SUNG_COLUMN = 14, TUNED_COLUMN = 15;

// The history column of harmony voice k (0..6): 16..19, then 50..52. [thread-safe]
[[nodiscard]] constexpr std::size_t harmony_voice_column(std::size_t k) noexcept {
    return k < 4 ? 16 + k : 46 + k;
}

// A column's newest-frame series of `n` points, cleaned by fix_octave_jumps.
[[nodiscard]] std::vector<float> clean_pitch_series(const HistorySource& source, std::size_t column,
                                                    std::size_t n);
// The seven voices' cleaned series.
[[nodiscard]] std::array<std::vector<float>, HARMONY_VOICES> voice_pitch_series(const HistorySource& source,
                                                                                std::size_t n);
// The voices (0..6, ascending) whose "hon" is on, while "h_on" is on; none otherwise.
[[nodiscard]] std::vector<std::size_t> active_harmony_voices(const EditorState& state);

// Every how many notes the grid is labelled at a row height of r points: the smallest of 1, 2,
// 3, 4, 6 and 12 giving 9 points between labels, else 12. [thread-safe]
[[nodiscard]] int note_label_stride(float row_height) noexcept;
// The alpha of a scale note's band: 0 up to 3-point rows, rising to 14 at 6 points. [thread-safe]
[[nodiscard]] std::uint8_t scale_band_alpha(float row_height) noexcept;

// "—" while nothing was sung (0 or less), else "{:+.0} cents" of tuned - sung. [thread-safe]
[[nodiscard]] std::string pitch_correction_text(float sung, float tuned);

struct HarmonyRow {
    std::string label, value;
    int voice = -1;  // the voice whose colour the row takes; -1 dim
};
// The HARMONY NOTES list for a panel `height` points tall: a row per voice on (its newest pitch),
// or, with more voices than rows, the first rows and "+N more"; "Voices: all off" with none.
[[nodiscard]] std::vector<HarmonyRow> harmony_rows(const std::vector<std::size_t>& active,
                                                   const std::array<float, HARMONY_VOICES>& newest,
                                                   float height);

}  // namespace keld
