#pragma once
// The MODULATE WITH picker beside a control's menu: every modulation source in three columns of
// groups (LFOs; followers, random and step sequencers, arp; macros, morph, MIDI), the sources that
// already move the control marked "ON". [editor-thread], inside the ImGui area that holds it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "keld/editor/core/control_response.h"

namespace keld {

inline constexpr float MOD_PICKER_W = 528.0f;
inline constexpr float MOD_PICKER_H = 514.0f;
inline constexpr float MOD_PICKER_COLUMN_W = 172.0f;
inline constexpr float MOD_PICKER_ROW_H = 21.0f;
inline constexpr float MOD_PICKER_ROWS_TOP = 28.0f;

// Draws the picker over `rect` with columns `column_width` wide. `over` is set while a row is
// hovered, `hint` takes the hovered row's text, `chosen` the clicked row's source.
void mod_source_picker(const Ui& ui, const ControlRect& rect, float column_width,
                       std::span<const std::uint8_t> current, bool& over, std::string& hint,
                       std::optional<std::uint8_t>& chosen);

}  // namespace keld
