#pragma once
// The chain-order gestures behind the tab bar and the MIXER page: the tabs in chain order with
// HARMONY placed after its anchor, where a dragged tab would drop, the drop itself, the reset to
// the standard order, solo and the texts about the chain. Every change of the order is one undo
// step and goes through `set_chain_order`. No drawing here. [editor-thread] for everything below.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "keld/editor/core/section_tabs.h"

namespace keld {

struct EditorState;
struct SharedState;
struct Ui;

// Section names in undo labels and log lines, by SectionId.
inline constexpr std::array<std::string_view, SECTION_COUNT> SECTION_LABELS{
    "CLEANUP", "EQ",    "DYNAMICS", "TUNE + HARMONY", "TONE",    "FX",         "RACK",
    "DOUBLER", "DELAY", "REVERB",   "IMAGER",         "HARMONY", "PITCH EDIT", "KELD ARP"};

inline constexpr std::uint8_t HARM_SIDE_LEFT = 1;
inline constexpr std::uint8_t HARM_SIDE_RIGHT = 0;
inline constexpr std::uint8_t HARM_SIDE_NONE = 2;

struct DropSlot {
    // Insertion index 0..13 in the chain order; over HARMONY, the 1-based place of the section
    // shown before it.
    std::uint64_t index = 0;
    bool found = true;
    float marker_x = 0.0f;
    std::uint8_t harmony_side = HARM_SIDE_NONE;
};

// The tab row a drag happens on: the tabs from left to right, the first tab's left edge and the
// tab pitch (width + gap).
struct TabRow {
    std::span<const std::uint8_t> tabs;
    float origin_x = 0.0f;
    float tab_width = 0.0f;
    float gap = 0.0f;
};

// The 14 tabs in chain order; HARMONY follows "harm-anchor" but never comes before tune, nor
// after a doubler, delay, reverb or imager that follows tune (at the end on a broken lock).
[[nodiscard]] std::array<std::uint8_t, TAB_COUNT> tab_display_order(const EditorState& state);

// Where `dragged` (a SectionId; tune and harmony as 3) would drop with the pointer at `pointer_x`.
[[nodiscard]] DropSlot drop_slot_at(const EditorState& state, const TabRow& row, float pointer_x,
                                    SectionId dragged);

// Drops `dragged` there: one undo step; a changed order is stored, named "Moved <name> in the
// chain" and logged with the new chain; dropped on HARMONY's left half it becomes HARMONY's
// anchor, and the anchor section moved elsewhere gives HARMONY back to tune. Ends the drag.
void move_section_to(EditorState& state, const TabRow& row, float pointer_x, SectionId dragged);

// The standard order and HARMONY after tune, as one undo step, logged.
void reset_chain_order(EditorState& state);

// With Ctrl or Command held the tab's solo bit flips in the mask; otherwise the tab alone is
// soloed, or nothing when it was soloed alone. Returns and publishes the new mask.
std::uint64_t toggle_solo(const Ui& ui, EditorState& state, std::uint8_t tab);
// The same rule without the GUI: the mask after a click on `tab`.
[[nodiscard]] std::uint64_t solo_mask_after(std::uint64_t mask, std::uint8_t tab, bool flip) noexcept;

// "CLEANUP + TONE": the soloed tabs' titles in tab order; empty for an empty mask.
[[nodiscard]] std::string solo_section_names(std::uint64_t mask);

// "cleanup > EQ > ... > imager > limiter" for the live order. [thread-safe]
[[nodiscard]] std::string chain_order_text(const SharedState& shared);

}  // namespace keld
