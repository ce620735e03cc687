#pragma once
// The rack slot's effect picker: a popup over the editor with the 32 effects on the left, the
// browsed effect's knobs, INIT and NONE, and a grid of its 25 factory presets. It changes nothing
// itself: the RACK panel applies what it reports. The browsed effect is kept per slot in the
// toolkit memory ("ztkeld_rk_browse" and the slot index). [editor-thread], inside an ImGui frame.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "keld/editor/core/control_response.h"
#include "keld/presets/rack_presets.h"

namespace keld {

inline constexpr float RACK_PICKER_W = 680.0f;
inline constexpr float RACK_PICKER_MAX_H = 520.0f;

struct RackPickerOutput {
    ControlRect rect;                    // the popup
    bool close = false;                  // CLOSE was clicked
    std::optional<std::uint64_t> init;   // INIT of that effect, or 0 for NONE
    const RackPreset* picked = nullptr;  // a preset of `browsed`
    std::uint64_t browsed = 1;
};

// Where the popup goes in the editor window `screen`: 680 wide, min(height - 120, 520) tall, its
// left edge at max(left + 6, centre - 340), its top 80 below the window's. [thread-safe]
[[nodiscard]] ControlRect rack_picker_rect(const ControlRect& screen) noexcept;

// The popup of slot `slot` (0..5, whose effect is `slot_kind`) over `popup`; `opened_now` on the
// frame the panel opened it. Hovered controls write `hint`.
RackPickerOutput rack_slot_picker(const Ui& ui, const ControlRect& popup, std::uint64_t slot_kind,
                                  std::size_t slot, bool opened_now, std::string& hint);

// The popup's body over `popup` in the current window: the effect list, the detail line, INIT,
// NONE and the preset grid of `browsed`, which a click in the list changes.
void rack_picker_body(const Ui& ui, const ControlRect& popup, std::uint64_t slot_kind, std::size_t slot,
                      RackPickerOutput& out, std::string& hint);
// The 32 effect rows in a scroll area over `rect` ("rk_fx_list").
void rack_effect_list(const Ui& ui, const ControlRect& rect, std::uint64_t slot_kind, std::uint64_t& browsed);
// The presets of `kind` in three columns in a scroll area over `rect` ("rk_fx_presets").
void rack_preset_grid(const Ui& ui, const ControlRect& rect, std::uint64_t kind, const RackPreset*& picked,
                      std::string& hint);

}  // namespace keld
