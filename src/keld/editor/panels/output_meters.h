#pragma once
// The OUTPUT panel's read-only displays: the LUFS readout (momentary, short-term, integrated; a
// click restarts the integrated value) and the three meters of the limiter box, LIMIT (gain
// reduction), PEAK (final peak, ceiling marked) and LUFS (short-term, line at -14). Readings that
// are not finite never reach a text or a bar.
// [editor-thread], inside an ImGui window, unless marked.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"

namespace keld {

struct EditorState;
struct SharedState;

// Below this the meters are not drawn.
inline constexpr float OUTPUT_METERS_MIN_HEIGHT = 70.0f;
inline constexpr Rgba METER_RED{240, 80, 80, 255};

// [SECTION] Without drawing [thread-safe unless marked]

// The readout's value: "--" at -69.9 LUFS and below (and for no number), else one decimal.
[[nodiscard]] std::string loudness_value_text(float lufs);
// LIMIT's text and the limiter's readout: "0.0" within 0.05 dB of 0, else "-" and one decimal.
[[nodiscard]] std::string limit_value_text(float gr_db);
// PEAK's text: "-inf" at -90 dBFS and below, else one decimal; LUFS's: "-inf" at -70 and below.
[[nodiscard]] std::string peak_value_text(float db);
[[nodiscard]] std::string lufs_meter_text(float lufs);
// PEAK's bar colour: red above -1 dBFS, Highlight above -6, else Accent 1.
[[nodiscard]] Rgba peak_bar_color(const Theme& theme, float db) noexcept;
// The largest finite value `index` of the newest `frames` frames of the shown history (a section
// copy's while `copy` is given, its index limited to 3, else the main engine's), at least 0.
// [editor-thread; tolerates the audio thread writing]
[[nodiscard]] float history_max(const SharedState& shared, std::optional<std::size_t> copy, std::size_t index,
                                std::size_t frames) noexcept;

// [SECTION] Drawing

// One meter in `rect`: title, track, ticks, the bar of `value` (hanging from the top or growing
// from the bottom, scale 0 .. `bottom` dB), an optional marker line and the value text.
struct MeterColumn {
    std::string_view title;
    float value = 0.0f;
    float bottom = -60.0f;
    bool hanging = false;
    Rgba color;
    std::span<const float> ticks;
    std::string text;
    std::optional<std::pair<float, Rgba>> marker;
};
void meter_column(const Painter& painter, const ControlRect& rect, const MeterColumn& meter);

void loudness_readout(const Ui& ui, EditorState& state, const ControlRect& rect);
// Nothing is drawn or sensed in a rectangle under 70 points tall.
void output_meters(const Ui& ui, EditorState& state, const ControlRect& rect);

}  // namespace keld
