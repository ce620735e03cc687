#pragma once
// The editor's lifecycle and frame loop: what runs when the window opens, each frame's guarded
// update, and how soon the next frame is due. All on the editor window's thread, with the
// window's ImGui context current.

#include <chrono>
#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/editor_fonts.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_ref.h"

namespace keld {

// Where users report a failing page; named once for the whole editor.
inline constexpr std::string_view SUPPORT_EMAIL = ZT_KELD_SUPPORT_EMAIL;
// How long the failure message stays on the hint line after the frame that failed.
inline constexpr double FAILURE_HINT_SECONDS = 6.0;

// Window open: the editor style in the instance's theme, and the whole chain audible again
// (no solo).
void editor_build(HostSetter& setter, EditorState& state);

// One frame: `editor_frame` under a guard that turns a failure inside it (a C++ exception)
// into a closed page and a hint, with ImGui's window and id stacks recovered so the frame
// still ends. `input`: events arrived for this frame. Returns the repaint delay. `frame` is
// what runs guarded (tests give a failing one).
void editor_frame(const Ui& ui, HostSetter& setter, EditorState& state);
using EditorFrameFn = void (*)(const Ui& ui, HostSetter& setter, EditorState& state);
std::chrono::milliseconds guarded_editor_update(const Ui& ui, HostSetter& setter, EditorState& state,
                                                bool input, EditorFrameFn frame = &editor_frame);

// The frame: the instance's theme into the process-wide palette (a broken "theme" lock reads
// as theme 0), the style when the theme changed since it was applied, then `main_frame` in a
// borderless panel over the whole window.

// 16 ms while there was activity in the last 1.5 s (33 ms with "ui_eco"), 100 ms up to 10 s,
// then 250 ms. Activity: a timed capture running, the host transport playing, input this
// frame, a shared activity level above 0.0001 (NaN is not), a widget held or dragged. Sets
// `last_activity` when there was some.
std::chrono::milliseconds repaint_delay(EditorState& state, bool input);

// The text size changed by more than 0.001 since the font set was built.
[[nodiscard]] bool editor_fonts_due(const EditorState& state) noexcept;
// Rebuilds `fonts` in `atlas` at the state's text size when it is due, between frames, from
// the base sizes each time (scales never compound); true when it rebuilt.
bool editor_fonts_refresh(EditorState& state, ImFontAtlas& atlas, EditorFonts& fonts);

}  // namespace keld
