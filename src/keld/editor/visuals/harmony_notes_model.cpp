/*
 * Turns the frame history and the switches in the editor state into the numbers and texts of the
 * note views. Pitch columns go through history_series and then fix_octave_jumps, so plotted lines
 * hold cleaned values. The list from active_harmony_voices feeds harmony_rows, which looks up
 * pitches by voice index and not by place in the list.
 */
#include "keld/editor/visuals/harmony_notes_model.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "keld/editor/core/pitch_strip_range.h"
#include "keld/editor/core/pitch_trace.h"
#include "keld/editor/visuals/history_series.h"
#include "keld/editor/visuals/visual_params.h"

namespace keld {

namespace {

constexpr std::array<int, 6> LABEL_STRIDES{1, 2, 3, 4, 6, 12};
constexpr float LABEL_SPACING = 9.0f;
constexpr float ROW_PITCH = 17.0f, LIST_TOP_SPACE = 26.0f;

}  // namespace

std::vector<float> clean_pitch_series(const HistorySource& source, std::size_t column, std::size_t n) {
    // A request for 0 points is raised to 1, the smallest row history_series is specified for.
    std::vector<float> raw(std::max<std::size_t>(n, 1));
    history_series(source, column, SeriesMode::Newest, raw);
    return fix_octave_jumps(raw);
}

std::array<std::vector<float>, HARMONY_VOICES> voice_pitch_series(const HistorySource& source,
                                                                  std::size_t n) {
    std::array<std::vector<float>, HARMONY_VOICES> out;
    for (std::size_t k = 0; k < HARMONY_VOICES; ++k)
        out[k] = clean_pitch_series(source, harmony_voice_column(k), n);
    return out;
}

std::vector<std::size_t> active_harmony_voices(const EditorState& state) {
    std::vector<std::size_t> on;
    if (!visual_on(state, "h_on")) return on;
    // The parameter ids count from 1 and the returned indices from 0, so "hon_1" yields 0.
    for (std::size_t k = 0; k < HARMONY_VOICES; ++k)
        if (visual_on(state, fmt::format("hon_{}", k + 1))) on.push_back(k);
    return on;
}

// Rows of 4 points give 4, 8 and then 12 points between labels, so the stride is 3. Each stride
// divides 12, which keeps the labels on the same notes in every octave.
int note_label_stride(float row_height) noexcept {
    for (const int s : LABEL_STRIDES)
        if (static_cast<float>(s) * row_height >= LABEL_SPACING) return s;
    return LABEL_STRIDES.back();
}

std::uint8_t scale_band_alpha(float row_height) noexcept {
    // A height of 4.5 gives 0.5 x 14 = 7. NaN passes through both clamps, so it is replaced before
    // the cast, which would be undefined for it.
    const float a = std::clamp(std::clamp((row_height - 3.0f) / 3.0f, 0.0f, 1.0f) * 14.0f, 0.0f, 255.0f);
    return static_cast<std::uint8_t>(std::isnan(a) ? 0.0f : a);
}

std::string pitch_correction_text(float sung, float tuned) {
    if (!(sung > 0.0f)) return "\u2014";
    // Pitches are note numbers, so one unit is 100 cents: 60.2 sung and 60 tuned read "-20 cents".
    const float cents = ((std::isnan(tuned) ? 0.0f : tuned) - sung) * 100.0f;
    return fmt::format("{:+.0f} cents", cents);
}

std::vector<HarmonyRow> harmony_rows(const std::vector<std::size_t>& active,
                                     const std::array<float, HARMONY_VOICES>& newest, float height) {
    std::vector<HarmonyRow> rows;
    if (active.empty()) {
        rows.push_back({"Voices", "all off", -1});
        return rows;
    }
    const float fit = std::floor((height - LIST_TOP_SPACE) / ROW_PITCH);
    const std::size_t r = std::isfinite(fit) && fit > 1.0f ? static_cast<std::size_t>(fit) : 1;
    // When the voices do not all fit, the last row is given up for the "+N more" line. A height of
    // 111 has (111 - 26) / 17 = 5 rows, so seven voices show four and "+3 more"; with a single row
    // only that line appears.
    const std::size_t listed = active.size() <= r ? active.size() : r - 1;
    for (std::size_t i = 0; i < listed; ++i) {
        const std::size_t k = active[i];
        const float v = newest[k];
        rows.push_back(
            {fmt::format("Voice {}", k + 1), pitch_note_text(std::isnan(v) ? 0.0f : v), static_cast<int>(k)});
    }
    if (listed < active.size())
        rows.push_back({fmt::format("+{} more", active.size() - listed), "see lines", -1});
    return rows;
}

}  // namespace keld
