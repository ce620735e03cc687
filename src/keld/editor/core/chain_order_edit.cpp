/*
 * Turns a tab drag into a new chain order and keeps HARMONY, which has no place of its own in that
 * order, shown after an anchor section. The tab row follows from the order and the anchor; a
 * pointer position on that row becomes an insertion slot, and the drop turns the slot into a new
 * order and anchor. Both the drop and the reset push their undo step before either one changes.
 * Solo is separate: a mask of tab bits in the shared state.
 */
#include "keld/editor/core/chain_order_edit.h"

#include <algorithm>
#include <vector>

#include <imgui.h>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"

namespace keld {

namespace {

constexpr SectionId HARM_ANCHOR_DEFAULT = section::TUNE;

std::optional<std::uint8_t> read_anchor(const EditorState& state) {
    if (const auto anchor = instance_params_of(state).fields.harm_anchor.read()) return *anchor;
    return std::nullopt;
}

void write_anchor(EditorState& state, SectionId anchor) {
    if (auto stored = instance_params_of(state).fields.harm_anchor.write()) *stored = anchor;
}

// Doubler, delay, reverb and imager: HARMONY is never shown after one of them that follows tune.
constexpr bool closes_harmony(SectionId id) noexcept {
    // Relies on these four ids being consecutive; an id added between them would count as well.
    return id >= section::DOUBLER && id <= section::IMAGER;
}

std::optional<std::size_t> index_in(std::span<const std::uint8_t> tabs, std::uint8_t tab) {
    const auto it = std::find(tabs.begin(), tabs.end(), tab);
    if (it == tabs.end()) return std::nullopt;
    return static_cast<std::size_t>(it - tabs.begin());
}

}  // namespace

std::array<std::uint8_t, TAB_COUNT> tab_display_order(const EditorState& state) {
    const ChainOrder order = current_chain_order(state);
    const std::size_t tune = order_position(order, section::TUNE).value_or(0);
    std::size_t limit = tune;
    if (const auto anchor = read_anchor(state))
        if (const auto at = order_position(order, *anchor)) limit = std::max(tune, *at);
    // A broken lock leaves limit at tune's place, as the default anchor would.

    std::array<std::uint8_t, TAB_COUNT> tabs{};
    std::size_t n = 0;
    bool placed = false;
    for (std::size_t i = 0; i < ORDER_LENGTH; ++i) {
        // Tested before the section's own tab is added, so HARMONY lands in front of it. With tune
        // at 3, the anchor at 6 and the doubler at 5, HARMONY goes between places 4 and 5.
        if (!placed && i > tune && closes_harmony(order[i])) {
            tabs[n++] = HARMONY_TAB;
            placed = true;
        }
        tabs[n++] = tab_of_section(order[i]);
        if (!placed && i == limit) {
            tabs[n++] = HARMONY_TAB;
            placed = true;
        }
    }
    if (!placed) tabs[n++] = HARMONY_TAB;
    return tabs;
}

DropSlot drop_slot_at(const EditorState& state, const TabRow& row, float pointer_x, SectionId dragged) {
    const ChainOrder order = current_chain_order(state);
    const float pitch = row.tab_width + row.gap;
    // Left edges by place in the chain, not in the row; where HARMONY sits between two sections,
    // their edges lie two pitches apart.
    std::array<float, ORDER_LENGTH> left{};
    for (std::size_t i = 0; i < ORDER_LENGTH; ++i) {
        const std::size_t j = index_in(row.tabs, tab_of_section(order[i])).value_or(0);
        left[i] = row.origin_x + static_cast<float>(j) * pitch;
    }
    const float half_gap = row.gap * 0.5f;

    DropSlot slot;
    slot.index = ORDER_LENGTH;
    const float end = row.origin_x + static_cast<float>(row.tabs.size()) * pitch - half_gap;
    slot.marker_x = end;
    bool between = false;
    for (std::size_t i = 0; i + 1 < ORDER_LENGTH; ++i) {
        // Halfway between two left edges is the tab's middle plus half a gap. With tabs 90 wide
        // and a gap of 10, edges at 0 and 100 give 50: a pointer at 49 takes slot 0, one at 50
        // goes on to the next test.
        if ((left[i] + left[i + 1]) * 0.5f > pointer_x) {
            slot.index = i;
            slot.marker_x = left[i] - half_gap;
            between = true;
            break;
        }
    }
    if (!between && (left[ORDER_LENGTH - 1] + end + half_gap) * 0.5f > pointer_x) {
        slot.index = ORDER_LENGTH - 1;
        slot.marker_x = left[ORDER_LENGTH - 1] - half_gap;
    }

    // Over HARMONY a drop means "play before harmony's voices": the section goes right behind the
    // one HARMONY is shown after. Tune and the sections HARMONY never follows keep the plain slot.
    const auto harmony = index_in(row.tabs, HARMONY_TAB);
    if (harmony && *harmony > 0 && dragged != section::TUNE && !closes_harmony(dragged)) {
        const float x_h = row.origin_x + static_cast<float>(*harmony) * pitch;
        const float half_tab = row.tab_width * 0.5f;
        // The zone reaches a gap and half a tab beyond HARMONY on both sides: for x_h 400, width
        // 90 and gap 10 it runs from 345 to 545, with the halves parting at 445.
        if (pointer_x >= x_h - row.gap - half_tab && pointer_x <= x_h + row.tab_width + row.gap + half_tab) {
            const std::uint8_t before = row.tabs[*harmony - 1];
            const SectionId before_section = before < TAB_COUNT ? SECTION_TABS[before].chain_section : 0xFF;
            if (const auto place = order_position(order, before_section)) {
                // Both halves give the same place in the order; harmony_side, and through it the
                // anchor, decides on which side of HARMONY the section is shown.
                slot.index = *place + 1;
                if (pointer_x < x_h + half_tab) {
                    slot.marker_x = x_h - half_gap;
                    slot.harmony_side = HARM_SIDE_LEFT;
                } else {
                    slot.marker_x = x_h + row.tab_width + half_gap;
                    slot.harmony_side = HARM_SIDE_RIGHT;
                }
            }
        }
    }
    return slot;
}

void move_section_to(EditorState& state, const TabRow& row, float pointer_x, SectionId dragged) {
    const DropSlot slot = drop_slot_at(state, row, pointer_x, dragged);
    const std::optional<std::uint8_t> old_anchor = read_anchor(state);
    push_undo_step(state);

    const ChainOrder current = current_chain_order(state);
    if (const auto from = order_position(current, dragged)) {
        std::vector<std::uint8_t> order(current.begin(), current.end());
        std::uint64_t index = slot.index;
        // The slot counts places with the dragged section still in the order. Taking it out of
        // place 2 shifts the later ones down, so slot 5 becomes 4, still in front of the same
        // section.
        if (*from < index) --index;
        order.erase(order.begin() + static_cast<std::ptrdiff_t>(*from));
        order.insert(
            order.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(index, order.size())),
            dragged);
        const ChainOrder moved = normalize_order(order);
        if (moved != current) {
            set_chain_order(state, moved);
            const std::string_view name = SECTION_LABELS[dragged];
            set_undo_label(state, "Moved " + std::string(name) + " in the chain");
            state.assist_log.push_back(
                {false, "Moved " + std::string(name) + " \u00b7 chain: " + chain_order_text(*state.shared)});
        }
    }

    // The anchor is written whether or not the order changed; a broken lock writes nothing.
    if (old_anchor) {
        // With tune as anchor, EQ dropped on the left half becomes the anchor and shows before
        // HARMONY; on the right half tune stays the anchor and HARMONY shows before EQ.
        SectionId anchor = *old_anchor;
        if (slot.harmony_side == HARM_SIDE_LEFT)
            anchor = dragged;
        else if (dragged == *old_anchor)
            anchor = HARM_ANCHOR_DEFAULT;
        write_anchor(state, anchor);
    }
    state.section_drag.reset();
}

void reset_chain_order(EditorState& state) {
    push_undo_step(state);
    set_undo_label(state, "Chain order reset");
    set_chain_order(state, DEFAULT_ORDER);
    // Without this, HARMONY would still follow its old anchor in the standard order.
    write_anchor(state, HARM_ANCHOR_DEFAULT);
    state.assist_log.push_back({false, "Section order reset to the standard chain."});
}

std::uint64_t solo_mask_after(std::uint64_t mask, std::uint8_t tab, bool flip) noexcept {
    const std::uint64_t bit = tab_solo_bit(tab);
    // With mask 5 and a tab whose bit is 1, a flip gives 4; a plain click gives 1, and a second
    // one gives 0.
    if (flip) return mask ^ bit;
    return mask == bit ? 0 : bit;
}

std::uint64_t toggle_solo(const Ui&, EditorState& state, std::uint8_t tab) {
    const ImGuiIO& io = ImGui::GetIO();
    const std::uint64_t mask = solo_mask_after(state.shared->solo_mask.load(std::memory_order_relaxed), tab,
                                               io.KeyCtrl || io.KeySuper);
    state.shared->solo_mask.store(mask, std::memory_order_relaxed);
    return mask;
}

std::string solo_section_names(std::uint64_t mask) {
    std::string names;
    for (std::uint8_t tab = 0; tab < TAB_COUNT; ++tab) {
        if ((mask & tab_solo_bit(tab)) == 0) continue;
        if (!names.empty()) names += " + ";
        names += SECTION_TABS[tab].title;
    }
    return names;
}

std::string chain_order_text(const SharedState& shared) {
    std::array<std::uint8_t, ORDER_LENGTH> bytes{};
    // Each place is loaded by itself, without a lock.
    for (std::size_t i = 0; i < ORDER_LENGTH; ++i)
        bytes[i] = shared.chain_order[i].load(std::memory_order_relaxed);
    return order_text(bytes);
}

}  // namespace keld
