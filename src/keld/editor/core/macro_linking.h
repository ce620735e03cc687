#pragma once
// The macros on the editor side, without drawing: their colours, the captions and target counts
// the MACROS block shows, the padded list the MACROS page edits, and linking the next grabbed
// knob to the macro that is linking. [editor-thread] unless marked.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keld/editor/core/palette.h"
#include "keld/editor/core/param_ref.h"
#include "keld/records/macro_def.h"

namespace keld {

struct EditorState;

inline constexpr std::size_t MACRO_SLOTS = 8;

// Macro `index`'s colour: Accent 1, Highlight, Accent 2, then five fixed colours; indices past 7
// take the last. [thread-safe]
[[nodiscard]] Rgba macro_palette_color(const Theme& theme, std::size_t index) noexcept;

// "MACRO " and the 1-based position.
[[nodiscard]] std::string default_macro_caption(std::size_t index);
// Macro `index`'s caption: the list entry's name, else its default caption (also for an
// unreadable list, passed as null).
[[nodiscard]] std::string macro_caption(const std::vector<MacroDef>* list, std::size_t index);
// The targets of the first entry named `caption`; 0 when none or the list is unreadable.
[[nodiscard]] std::size_t macro_target_count(const std::vector<MacroDef>* list, std::string_view caption);
// Appends entries named by their default caption, without targets, until the list holds eight.
void pad_macro_list(std::vector<MacroDef>& list);

// FROM and TO of a new target at normalised value v (NaN counts as low): the plain values at v
// and at v + 0.3, or at v - 0.3 above 0.7. [thread-safe]
[[nodiscard]] std::pair<float, float> macro_link_range(const fw::Param& param, float v) noexcept;

// A knob's drag start, or its click while a macro is linking: with a macro linking, the knob's
// parameter (never a macro's own) becomes its newest target, with a toast, unless already one;
// linking ends and the MACROS page opens. Nothing while no macro links.
void macro_assign_click(EditorState& state, const ParamRef& param);

}  // namespace keld
