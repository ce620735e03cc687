#pragma once
// The EDIT PADS board of the PERFORM page: one pad's effect (with the PAD EFFECT chooser), name,
// colour, HOLD TO HEAR, RESET and knobs, and the pad sets row (SAVE SET, LOAD SET). Every change
// is written into "pad-cfg" at once; HOLD TO HEAR plays the pad's switch through a host gesture.
// [editor-thread], inside the main frame's window.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/perform/pad_kits.h"
#include "keld/records/pad_config.h"

namespace keld {

struct EditorState;

// The board's popups: one open at a time, kept in EditorState::pad_board_popup.
enum PadBoardPopup : std::uint8_t { NO_PAD_POPUP = 0, PAD_EFFECT_POPUP = 1, LOAD_SET_POPUP = 2 };

// The board over `rect` (its bottom is not used) for the edited pad, from `pads`, the page's
// eight pads of this frame.
void fx_pads_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect,
                   std::span<const PadConfig> pads);

// A knob of the board: dragged right or up (Shift a fifth of the speed), a double-click types an
// amount ("d" or "default": `default_value`). The new value when it changed this frame.
[[nodiscard]] std::optional<float> pad_knob(const Ui& ui, EditorState& state, const ControlRect& rect,
                                            ImGuiID id, std::string_view caption, float value,
                                            const std::string& value_text, float default_value, Rgba colour);

// What the PAD EFFECT chooser shows and what it reports.
struct PadEffectGrid {
    std::uint64_t effect = 0;  // the pad's current effect
    std::uint8_t color = 0;
    std::size_t pad = 0;
    bool close = false;  // set after a choice
};
// The chooser's 41 entries inside `box` (628 x 342); a choice sets the pad's effect with its
// defaults.
void pad_effect_editor(const Ui& ui, EditorState& state, const ControlRect& box, PadEffectGrid& grid);

// What the LOAD SET list shows and what it reports.
struct PadSetsList {
    std::span<const PadKit> entries;  // the Classic Kits, then the saved sets
    std::size_t factory = 0;          // how many leading entries are factory kits
    bool close = false;               // set after a choice
};
// The list's entries inside `box`; a choice loads that set onto the board.
void pad_sets_menu(const Ui& ui, EditorState& state, const ControlRect& box, PadSetsList& list);

}  // namespace keld
