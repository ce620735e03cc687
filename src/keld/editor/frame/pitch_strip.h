#pragma once
// The pitch strip at the top of the full view: on the left a live tuner (the note, the cents
// off, the detector's confidence, the last 300 frames of sung and tuned pitch, the key, the
// tempo button), on the right the compact assistant (KELD ASSIST · OPEN, the chat log or the
// hovered control's card, the request field with SEND, the suggestion chips).
// [editor-thread], inside an ImGui window.

#include <span>
#include <string>
#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
struct AssistLine;

inline constexpr float PITCH_STRIP_HEIGHT = 156.0f;

// The strip over `rect` for one frame. Adds one tuner reading to the history.
void pitch_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

// How a request field looks: its id in the area, the hint shown while empty (a literal: ImGui
// reads it up to its terminating NUL), the font and the inner margins.
struct InputFieldLook {
    std::string_view id;
    std::string_view hint;
    FitFont font;
    float pad_x = 0.0f, pad_y = 0.0f;
};
inline constexpr InputFieldLook COMPACT_INPUT{.id = "keld_ask",
                                              .hint = "What should I change?",
                                              .font = {FontFamily::Monospace, 13.0f},
                                              .pad_x = 8,
                                              .pad_y = 7};

// The one-line request field over `rect` (the compact one: monospace 13, hint "What should I
// change?"). Enter raises `submit` and keeps the keyboard focus for the next request.
void assist_input_field(const Ui& ui, std::string& text, const ControlRect& rect, bool& submit,
                        const InputFieldLook& look = COMPACT_INPUT);

// The fonts of a chat log's requests and replies; the compact log's by default.
struct LogLineFonts {
    FitFont user{FontFamily::Monospace, 12.0f};
    FitFont reply{FontFamily::Proportional, 12.5f};
};

// One chat line as a log shows it: a request as "› " and the text in Accent 2, a reply in Text,
// wrapped at `wrap_width`.
struct LogLineLayout {
    std::string text;
    FitFont font;
    Rgba color;
    float wrap_width = 0.0f;
    float height = 0.0f;
};
[[nodiscard]] LogLineLayout layout_log_line(const Ui& ui, const AssistLine& line, float wrap_width,
                                            const LogLineFonts& fonts = {});
// Paints a laid-out line from `top` down, only the wrapped rows wholly inside `clip`.
void draw_log_line(const Ui& ui, float x, float top, const LogLineLayout& line, const ControlRect& clip);

}  // namespace keld
