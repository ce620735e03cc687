#pragma once
// The VOCAL BUS chip of the pitch strip and its popup: this instance's role (OFF, LEAD, BACKING),
// a backing instance's duck, carve, FOLLOW KEY / TEMPO and FOLLOW LEAD'S SOUND, how far it steps
// back right now, and the instances linked in this host process. The chip and popup only read
// the shared state and the link registry and set the bus parameters (one gesture each, no undo
// step; the drag values as every drag value does). [editor-thread], inside an ImGui window,
// unless marked.

#include <cstdint>
#include <string>
#include <vector>

#include "keld/editor/core/control_response.h"
#include "keld/plugin/link_registry.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr float BUS_POPUP_W = 300.0f;
inline constexpr float BUS_POPUP_H = 150.0f, BUS_POPUP_BACKING_H = 282.0f;
inline constexpr std::size_t BUS_LIST_MAX = 8;
inline constexpr float BUS_QUIET_DB = -50.0f;  // at or below: listed dimmed

// [SECTION] Without drawing [thread-safe]

// "busrole"'s plain value as a role 0 (OFF), 1 (LEAD) or 2 (BACKING).
[[nodiscard]] std::uint8_t bus_role(float plain) noexcept;
// "BUS: OFF", "BUS: LEAD", "BUS: BACK", or "BUS: BACK?" for a backing instance without a lead.
[[nodiscard]] std::string bus_chip_label(std::uint8_t role, std::uint32_t lead);
[[nodiscard]] std::string bus_chip_hint(std::uint8_t role, std::uint32_t own, std::uint32_t lead);
[[nodiscard]] float bus_popup_height(std::uint8_t role) noexcept;
// The duck meter's filled fraction: dB / 12 within 0 .. 1 (negative and NaN as 0).
[[nodiscard]] float bus_duck_fraction(float duck_db) noexcept;

// One entry of the LINKED NOW row.
struct BusListEntry {
    std::string text;  // "#3 lead"
    std::uint8_t role = 0;
    bool own = false;
    bool dimmed = false;  // singing at or below -50 dB
};
// The first eight live slots as the row shows them.
[[nodiscard]] std::vector<BusListEntry> bus_list_entries(const std::vector<LiveLink>& live,
                                                         std::uint32_t own);

// [SECTION] Drawing

// The chip in `rect` (66 x 16) and, while open, its popup below it.
void vocal_bus_menu(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
