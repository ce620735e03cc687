#pragma once
// The value entry: the one-line box in which a control's value is typed. A double-click on a
// control's number opens it pre-filled with the value (without unit, fully selected); Enter
// applies the typed value as one undoable change, Escape or a click elsewhere cancels. One entry
// is open per editor; opening another control's replaces it. A control that is not drawn keeps
// its entry open until it is drawn again.
// [editor-thread], inside an ImGui window, for everything below.

#include <cstdint>
#include <string>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/text_fit.h"

namespace keld {

struct EditorState;

struct ValueEntryKeys {
    bool enter = false;   // Return or keypad Enter pressed this frame
    bool escape = false;  // Escape pressed this frame
};

// The keys that end a value entry, as pressed during this frame (not held, not repeated) in the
// current Dear ImGui context's input.
[[nodiscard]] ValueEntryKeys value_entry_keys();

inline constexpr std::string_view VALUE_ENTRY_HINT =
    "Type a value and press Enter (Escape = cancel). Units are optional: 250, 4.5k, -12, L60 \u00b7 \"d\" = "
    "default";

struct ValueEntryOutcome {
    enum Kind : std::uint8_t { Closed, Editing, Confirmed } kind = Closed;
    std::string text;  // the typed text when confirmed
};

// Opens the entry for control `id` with the parameter's unmodulated value as text (no unit, white
// space trimmed), replacing any open entry.
void open_value_entry(EditorState& state, std::uint64_t id, const ParamRef& param);

// The box of control `id` over `rect` (grown by 4 left and right, 1 up and down), when the open
// entry is this control's: painted, edited, and given the keyboard focus with the whole text
// selected on its first frame; the hint line explains it. Enter confirms with the text; Escape,
// or the focus moving away after the first frame, closes it. Another control's entry is left
// alone and this control's outcome is closed.
ValueEntryOutcome value_entry_box(const Ui& ui, EditorState& state, std::uint64_t id, const ControlRect& rect,
                                  const FitFont& font);

// The box for a parameter control: true while this control's entry is open (the control draws the
// box in place of its number). A confirmed text that reads as a value is one undo step and one
// complete gesture; one that does not changes nothing.
bool run_value_entry(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
                     std::uint64_t id, const ControlRect& rect, const FitFont& font);

}  // namespace keld
