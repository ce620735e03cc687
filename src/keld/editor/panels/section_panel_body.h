#pragma once
// The body of the section frame: the common look of every section body (45 % opacity while the
// section is off, painted shapes included; disabled while a frozen copy is shown; 4 x 4 spacing)
// and the body of the open tab. Also `fit_text`, the shrink-to-fit caption with a soft glow.
// [editor-thread], inside an ImGui window.

#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// Opacity of an off section's body.
inline constexpr float OFF_BODY_OPACITY = 0.45f;

// The open tab's body in the current window's remaining content area. `section_on` is the tab's
// on/off switch; with `frozen` the body ignores all input.
void section_panel_body(const Ui& ui, HostSetter& setter, EditorState& state, bool section_on, bool frozen);

// The font `fit_text` draws a `text_width` wide text with: above a maximum width of 4 and
// narrower than the text, the size times max_width / text_width, never below 6.5. [thread-safe]
[[nodiscard]] FitFont fit_text_font(const FitFont& font, float text_width, float max_width) noexcept;
// Measures the text in `font`, shrinks it by `fit_text_font` and paints it with a glow.
void fit_text(const Painter& painter, float x, float y, FitAnchor anchor, std::string_view text,
              const FitFont& font, Rgba color, float max_width);

}  // namespace keld
