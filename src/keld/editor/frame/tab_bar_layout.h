#pragma once
// The tab bar's arithmetic without drawing: the row's geometry in fit or scroll mode, the item
// list with each copy placed after the section it follows, where a dropped copy plays, where a
// dragged section tab stands on the row without its copies, the options badge and the CPU text
// of the hover lines. [thread-safe] for everything below.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "keld/editor/core/section_tabs.h"
#include "keld/records/chain_side.h"
#include "keld/records/copy_opt.h"

namespace keld {

inline constexpr float TAB_MIN_WIDTH = 56.0f;
inline constexpr float TAB_GAP = 5.0f;
inline constexpr float TAB_END_CONTROLS = 144.0f;  // "+", lock, CHAIN PRESETS, SAFE
inline constexpr float TAB_SCROLL_INSET = 24.0f;   // room for the arrows in scroll mode
inline constexpr std::uint8_t ANCHOR_START = 253;  // a copy played before the first section
inline constexpr std::uint8_t ANCHOR_END = 255;    // ... after the last

struct TabBarGeometry {
    float tab_width = 0.0f;  // w
    float pitch = 0.0f;      // p = w + gap
    float content = 0.0f;    // C: the items and the end controls
    float origin = 0.0f;     // ox: where item 0 stands at scroll 0
    float right = 0.0f;      // xr: the right edge of what is shown
    float max_scroll = 0.0f;
    bool scrolling = false;
};

// The row of `n` items over x0..x1: fit mode while tabs can be at least 56 wide, else scroll
// mode with 24-point insets for the arrows.
[[nodiscard]] TabBarGeometry tab_bar_geometry(float x0, float x1, std::size_t n) noexcept;

enum class TabItemKind : std::uint8_t { Section, Copy };

// One entry of the row: a section tab (index = its display position) or a copy tab (index = its
// place in "section-copies").
struct TabBarItem {
    TabItemKind kind = TabItemKind::Section;
    std::size_t index = 0;
    bool operator==(const TabBarItem&) const = default;
};

struct TabBarItems {
    std::vector<TabBarItem> items;
    std::vector<std::size_t> section_item;  // item position of each display position
    std::vector<std::size_t> copy_item;     // item position of each copy
};

// The display position a copy follows (none: before the first tab) from its first entry in
// "section-copies-at": no entry or 255 the last position; else the last non-HARMONY position of
// that chain section, else the last position of it, else the last position.
[[nodiscard]] std::optional<std::size_t> copy_place(std::span<const std::uint8_t> display_order,
                                                    std::span<const SectionCopyAt> at, SectionCopy copy);

// The copies anchored at the start, then each section tab followed by its copies in list order.
[[nodiscard]] TabBarItems tab_bar_items(std::span<const std::uint8_t> display_order,
                                        std::span<const SectionCopy> copies,
                                        std::span<const SectionCopyAt> at);

// The anchor of a copy dropped before item `q`: the chain section of the nearest section tab left
// of it, 255 when that is the last tab, 253 when there is none.
[[nodiscard]] std::uint8_t copy_drop_anchor(const TabBarItems& row,
                                            std::span<const std::uint8_t> display_order,
                                            std::size_t q) noexcept;

// The item gap a copy dragged to `px` drops into: (px - o) / p rounded, within 0..n.
[[nodiscard]] std::size_t copy_drop_slot(float px, float row_left, float pitch, std::size_t n) noexcept;

// The x a dragged section tab at pointer `px` has on a row from which the copies are removed.
[[nodiscard]] float section_drag_x(const TabBarItems& row, float px, float row_left, float pitch,
                                   float content) noexcept;

// "P", a channel letter (M, S, L, R), "F", "=" and "Ø" for the options that differ from the
// plain series mix; empty for the defaults.
[[nodiscard]] std::string options_badge(const CopyOpt& options);

// " · CPU 1.2%" with the group note of the tabs that share a CPU group.
[[nodiscard]] std::string tab_cpu_text(std::uint8_t tab, float share);

// Whether a tab's menu offers the section's mixing options: all but TUNE, HARMONY, KELD ARP and
// PITCH EDIT.
[[nodiscard]] bool tab_has_options(std::uint8_t tab) noexcept;

// The CPU group (0..10) a tab's share is measured in.
[[nodiscard]] std::uint8_t tab_cpu_group(std::uint8_t tab) noexcept;

// The tab of a copy section index (EQ 1, DYNAMICS 2, TONE 5, FX 6, RACK 7, DELAY 9, REVERB 10
// and above).
[[nodiscard]] std::uint8_t tab_of_copy_section(std::uint8_t section) noexcept;

}  // namespace keld
