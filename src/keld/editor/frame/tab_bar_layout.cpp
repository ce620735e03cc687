/*
 * Pure arithmetic for a scrolling row of section and copy tabs, plus small per-tab lookups and
 * texts. tab_bar_items asks copy_place where each copy belongs and merges sections and copies into
 * one list with index maps back. The two drop functions reverse that: a pointer x becomes an item
 * gap, and the gap becomes the anchor that copy_place can read again. Nothing is kept between
 * calls, so the row and display order passed together must match.
 */
#include "keld/editor/frame/tab_bar_layout.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace keld {

namespace {

constexpr std::array<bool, TAB_COUNT> TAB_HAS_OPTIONS{true, true, true, false, false, true,  true,
                                                      true, true, true, true,  true,  false, false};
// Tabs 3, 4 and 13 share group 3, and tabs 8, 9 and 10 share group 7; tab_cpu_text tests for these
// two numbers, so change both together.
constexpr std::array<std::uint8_t, TAB_COUNT> CPU_GROUP_OF_TAB{0, 1, 2, 3, 3, 4, 5, 6, 7, 7, 7, 8, 10, 3};
constexpr std::array<std::uint8_t, COPY_SLOTS> TAB_OF_COPY_SECTION{1, 2, 5, 6, 7, 9, 10};
constexpr std::array<std::string_view, 5> CHANNEL_LETTERS{"", "M", "S", "L", "R"};

std::uint8_t chain_section_of(std::uint8_t tab) noexcept {
    // 0xFF equals ANCHOR_END, which copy_place handles before its search, so an unknown tab never
    // matches an anchor there.
    return tab < TAB_COUNT ? SECTION_TABS[tab].chain_section : 0xFF;
}

}  // namespace

TabBarGeometry tab_bar_geometry(float x0, float x1, std::size_t n) noexcept {
    TabBarGeometry g;
    const float count = static_cast<float>(std::max<std::size_t>(n, 1));
    const float fit = (x1 - x0 - TAB_END_CONTROLS - TAB_GAP * count) / count;
    // Over 0..1000, 14 items fit at about 56.1 each. With 15 the fit is 52.1, so tabs stay 56
    // wide, content is 15 * 61 + 144 = 1059, the insets leave 952, and max_scroll is 107.
    g.tab_width = std::max(fit, TAB_MIN_WIDTH);
    g.pitch = g.tab_width + TAB_GAP;
    g.content = static_cast<float>(n) * g.pitch + TAB_END_CONTROLS;
    g.scrolling = !(fit >= TAB_MIN_WIDTH);
    if (g.scrolling) {
        g.origin = x0 + TAB_SCROLL_INSET;
        g.right = x1 - TAB_SCROLL_INSET;
        g.max_scroll = std::max(g.content - (g.right - g.origin), 0.0f);
    } else {
        g.origin = x0;
        g.right = x1;
    }
    return g;
}

std::optional<std::size_t> copy_place(std::span<const std::uint8_t> display_order,
                                      std::span<const SectionCopyAt> at, SectionCopy copy) {
    const std::size_t last = display_order.empty() ? 0 : display_order.size() - 1;
    const auto entry = std::ranges::find_if(at, [&](const SectionCopyAt& a) {
        return std::get<0>(a) == std::get<0>(copy) && std::get<1>(a) == std::get<1>(copy);
    });
    if (entry == at.end()) return last;
    const std::uint8_t anchor = std::get<2>(*entry);
    if (anchor == ANCHOR_START) return std::nullopt;
    if (anchor == ANCHOR_END) return last;
    std::optional<std::size_t> any;
    // Runs from the right, so the first match is the last position of that chain section; a
    // HARMONY match is only remembered in case no other tab matches.
    for (std::size_t t = display_order.size(); t-- > 0;) {
        if (chain_section_of(display_order[t]) != anchor) continue;
        if (display_order[t] != HARMONY_TAB) return t;
        if (!any) any = t;
    }
    return any.value_or(last);
}

TabBarItems tab_bar_items(std::span<const std::uint8_t> display_order, std::span<const SectionCopy> copies,
                          std::span<const SectionCopyAt> at) {
    TabBarItems row;
    row.items.reserve(display_order.size() + copies.size());
    row.section_item.resize(display_order.size());
    row.copy_item.resize(copies.size());
    std::vector<std::optional<std::size_t>> places(copies.size());
    for (std::size_t c = 0; c < copies.size(); ++c) places[c] = copy_place(display_order, at, copies[c]);

    const auto add_copies_at = [&](std::optional<std::size_t> place) {
        for (std::size_t c = 0; c < copies.size(); ++c) {
            if (places[c] != place) continue;
            // The position is taken before the push, so it is the index of the item about to be
            // added. Copies sharing a place keep their list order.
            row.copy_item[c] = row.items.size();
            row.items.push_back({TabItemKind::Copy, c});
        }
    };
    add_copies_at(std::nullopt);
    for (std::size_t t = 0; t < display_order.size(); ++t) {
        row.section_item[t] = row.items.size();
        row.items.push_back({TabItemKind::Section, t});
        add_copies_at(t);
    }
    return row;
}

std::uint8_t copy_drop_anchor(const TabBarItems& row, std::span<const std::uint8_t> display_order,
                              std::size_t q) noexcept {
    for (std::size_t i = std::min(q, row.items.size()); i-- > 0;) {
        const TabBarItem& item = row.items[i];
        if (item.kind != TabItemKind::Section) continue;
        // The last tab yields ANCHOR_END instead of its own section, so the copy stays at the end
        // if the tabs are reordered later.
        if (item.index + 1 >= display_order.size()) return ANCHOR_END;
        return chain_section_of(display_order[item.index]);
    }
    return ANCHOR_START;
}

std::size_t copy_drop_slot(float px, float row_left, float pitch, std::size_t n) noexcept {
    const float at = std::max((px - row_left) / pitch, 0.0f);
    // Checked before lround, so NaN or a huge value is never converted to an integer. With pitch
    // 61, an offset of 80 gives gap 1 and 100 gives gap 2.
    if (!(at < static_cast<float>(n))) return n;  // also NaN
    return std::min(static_cast<std::size_t>(std::lround(at)), n);
}

float section_drag_x(const TabBarItems& row, float px, float row_left, float pitch, float content) noexcept {
    const std::size_t n = row.items.size();
    const float x = std::clamp(px, row_left, row_left + content);
    const float along = (x - row_left) / pitch;
    const std::size_t m = std::min(static_cast<std::size_t>(std::floor(std::max(along, 0.0f))), n);
    std::size_t k = 0;
    for (std::size_t i = 0; i < m; ++i) k += row.items[i].kind == TabItemKind::Section ? 1 : 0;
    // Over a copy the fraction is dropped, so the x holds still at the next section's left edge.
    // For section, copy, section at pitch 61, offset 91.5 gives 61 and offset 152.5 gives 91.5.
    const float r = m < n && row.items[m].kind == TabItemKind::Section ? along - static_cast<float>(m) : 0.0f;
    return (static_cast<float>(k) + r) * pitch + row_left;
}

std::string options_badge(const CopyOpt& options) {
    std::string badge;
    if (options.parallel) badge += 'P';
    // Channel 0 adds nothing, and values above 4 show as R.
    badge += CHANNEL_LETTERS[std::min<std::size_t>(options.chan, CHANNEL_LETTERS.size() - 1)];
    if (options.follow != 0) badge += 'F';
    if (options.auto_match) badge += '=';
    if (options.invert) badge += "\u00d8";
    return badge;
}

bool tab_has_options(std::uint8_t tab) noexcept {
    return tab < TAB_COUNT && TAB_HAS_OPTIONS[tab];
}

std::uint8_t tab_cpu_group(std::uint8_t tab) noexcept {
    return CPU_GROUP_OF_TAB[std::min<std::size_t>(tab, TAB_COUNT - 1)];
}

std::string tab_cpu_text(std::uint8_t tab, float share) {
    std::string_view note;
    if (tab_cpu_group(tab) == 3) note = " (Tune + Harmony + Pitch Edit together)";
    if (tab_cpu_group(tab) == 7) note = " (Doubler + Delay + Reverb together)";
    return fmt::format(" \u00b7 CPU {:.1f}%{}", share, note);
}

std::uint8_t tab_of_copy_section(std::uint8_t section) noexcept {
    return TAB_OF_COPY_SECTION[std::min<std::size_t>(section, TAB_OF_COPY_SECTION.size() - 1)];
}

}  // namespace keld
