#pragma once
// The pitch strip at the top of the full view: on the left a live tuner (the note, the cents
// off, the detector's confidence, the last 300 frames of sung and tuned pitch, the key, the
// tempo button), on the right the compact assistant (KELD ASSIST · OPEN, the chat log or the
// hovered control's card, the request field with SEND, the suggestion chips).
// [editor-thread], inside an ImGui window.

#include <span>
#include <string>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
struct AssistLine;

inline constexpr float PITCH_STRIP_HEIGHT = 156.0f;

// The strip over `rect` for one frame. Adds one tuner reading to the history.
void pitch_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

// The one-line request field over `rect` (monospace 13, hint "What should I change?"). Enter
// raises `submit` and keeps the keyboard focus for the next request.
void assist_input_field(const Ui& ui, std::string& text, const ControlRect& rect, bool& submit);

// One chat line as the compact log shows it: a request as "› " and the text in monospace 12 and
// Accent 2, a reply in proportional 12.5 and Text, wrapped at `wrap_width`.
struct LogLineLayout {
    std::string text;
    FitFont font;
    Rgba color;
    float wrap_width = 0.0f;
    float height = 0.0f;
};
[[nodiscard]] LogLineLayout layout_log_line(const Ui& ui, const AssistLine& line, float wrap_width);

}  // namespace keld
