#pragma once
// The rows of the SETTINGS page: TUNER LATENCY with the latency heard now, QUALITY (oversampling),
// LEVEL MATCH and EXPORT (parameters, saved with the project), TEXT SIZE and DISPLAY (the user's
// own settings in settings.json, for every project).
// [editor-thread], inside an ImGui window, unless marked.

#include <array>
#include <string>
#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// Kept as doubles so that settings.json holds 1.1, not the float nearest to it.
struct TextSizeChoice {
    std::string_view label;
    double scale;
};
inline constexpr std::array<TextSizeChoice, 4> TEXT_SIZES{
    {{"SMALL", 0.9}, {"NORMAL", 1.0}, {"LARGE", 1.1}, {"X-LARGE", 1.2}}};
inline constexpr std::array<std::string_view, 3> TUNER_LATENCY_NOTES{
    "~35 ms \u00b7 best quality, all voices (DAW compensates on playback)",
    "~23 ms \u00b7 for tracking, voices down to ~G2", "~15 ms \u00b7 live monitoring, voices above ~C#3"};

// [SECTION] Without drawing [thread-safe]

// "{note} · current {:.1} ms": the note of mode min(latmode, 2) and the reported latency in
// samples over max(rate, 1).
[[nodiscard]] std::string latency_line(float latmode, float latency_samples, float sample_rate);
// A text size is selected when the scale lies within 0.01 of it.
[[nodiscard]] bool text_size_selected(float scale, float size) noexcept;

// [SECTION] Drawing

void settings_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
