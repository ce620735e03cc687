/*
 * Turns a stored byte list into a runnable chain order and answers questions about positions in
 * it. normalize_order repairs or rejects the list and ends with is_valid_order, so order_text and
 * pitch_edit_apart work on a full permutation. eq_latency_before gets a full-length order and does
 * its own fallback to the default.
 */
#include "keld/records/section_order.h"

#include <algorithm>

namespace keld {

// Thirteen places and thirteen allowed ids: with no repeat and no harmony, none can be missing, so
// no separate completeness check is needed.
bool is_valid_order(std::span<const std::uint8_t, ORDER_LENGTH> order) noexcept {
    std::array<bool, SECTION_COUNT> seen{};
    for (auto id : order) {
        // The range test must come first, as a stored byte can be up to 255 and `seen` has 14
        // entries.
        if (id >= SECTION_COUNT || id == section::HARMONY || seen[id]) return false;
        seen[id] = true;
    }
    return true;
}

ChainOrder normalize_order(std::span<const std::uint8_t> stored) noexcept {
    if (stored.size() > ORDER_LENGTH) return DEFAULT_ORDER;
    // One slot more than an order so that an insertion never needs a bounds check of its own.
    std::array<std::uint8_t, ORDER_LENGTH + 1> list{};
    std::size_t n = stored.size();
    std::copy(stored.begin(), stored.end(), list.begin());

    // Inserts `id` right after the first `anchor`, or at the end without one.
    auto insert_after = [&](std::uint8_t anchor, std::uint8_t id) {
        auto end = list.begin() + static_cast<std::ptrdiff_t>(n);
        auto at = std::find(list.begin(), end, anchor);
        auto pos = at == end ? end : at + 1;
        // The ranges overlap, so the tail moves from its last element backwards. `n` is at most 12
        // here.
        std::copy_backward(pos, end, end + 1);
        *pos = id;
        ++n;
    };
    // Each pass adds an id or returns. Order 0 .. 10 gets 13 behind 4, then 12 behind 3, reaching
    // 13 entries.
    while (n < ORDER_LENGTH) {
        auto end = list.begin() + static_cast<std::ptrdiff_t>(n);
        const bool has_arp = std::find(list.begin(), end, section::ARP) != end;
        const bool has_pitch_edit = std::find(list.begin(), end, section::PITCH_EDIT) != end;
        if (!has_arp) {
            insert_after(section::TONE, section::ARP);
        } else if (!has_pitch_edit) {
            insert_after(section::TUNE, section::PITCH_EDIT);
        } else {
            // Both newer sections are there and the list is still short, so an older section is
            // missing.
            return DEFAULT_ORDER;
        }
    }
    ChainOrder order{};
    std::copy_n(list.begin(), ORDER_LENGTH, order.begin());
    // Repeats and unknown ids in the list are caught only here.
    return is_valid_order(order) ? order : DEFAULT_ORDER;
}

std::string order_text(std::span<const std::uint8_t> stored) {
    std::string text;
    for (auto id : normalize_order(stored)) {
        text += SECTION_NAMES[id];
        text += " > ";
    }
    text += LIMITER_NAME;
    return text;
}

std::optional<std::size_t> order_position(const ChainOrder& order, SectionId id) noexcept {
    auto at = std::find(order.begin(), order.end(), id);
    if (at == order.end()) return std::nullopt;
    return static_cast<std::size_t>(at - order.begin());
}

std::uint64_t eq_latency_before(bool linear_eq, std::span<const std::uint8_t, ORDER_LENGTH> order,
                                SectionId id) noexcept {
    if (!linear_eq) return 0;
    ChainOrder valid = DEFAULT_ORDER;
    if (is_valid_order(order)) std::copy(order.begin(), order.end(), valid.begin());
    const auto eq = order_position(valid, section::EQ);
    const auto at = order_position(valid, id);
    // Strictly ahead: asking for EQ itself gives 0, as does harmony, which has no position.
    return at && eq && *eq < *at ? LINEAR_EQ_LATENCY : 0;
}

bool pitch_edit_apart(bool tuner_bypassed, std::span<const std::uint8_t> stored) noexcept {
    if (tuner_bypassed) return false;
    const ChainOrder order = normalize_order(stored);
    const auto tune = order_position(order, section::TUNE);
    const auto edit = order_position(order, section::PITCH_EDIT);
    // Pitch edit anywhere ahead of tune also counts as apart.
    return tune && edit && *edit != *tune + 1;
}

}  // namespace keld
