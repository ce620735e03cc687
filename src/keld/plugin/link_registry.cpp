#include "keld/plugin/link_registry.h"

namespace keld {

LinkSlots& link_registry_slots() noexcept {
    // Constant-initialised (all zero, no constructor runs at load); one table per process.
    static LinkSlots slots;
    return slots;
}

std::optional<std::size_t> link_registry_claim() noexcept {
    LinkSlots& slots = link_registry_slots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        LinkSlot& s = slots[i];
        std::uint8_t free = 0;
        if (!s.in_use.compare_exchange_strong(free, 1, std::memory_order_acq_rel)) continue;
        s.role.store(0, std::memory_order_relaxed);
        s.level.store(0.0f, std::memory_order_relaxed);
        s.level_pair.store(0.0f, std::memory_order_relaxed);
        s.stamp.store(0, std::memory_order_relaxed);
        s.number.store(static_cast<std::uint8_t>(i + 1), std::memory_order_relaxed);
        return i;
    }
    return std::nullopt;
}

void link_registry_release(std::size_t index) noexcept {
    LinkSlots& slots = link_registry_slots();
    if (index >= slots.size()) return;
    LinkSlot& s = slots[index];
    s.role.store(0, std::memory_order_relaxed);
    s.level.store(0.0f, std::memory_order_relaxed);
    s.in_use.store(0, std::memory_order_release);
}

}  // namespace keld
