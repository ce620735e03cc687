#include "keld/plugin/link_registry.h"

#include <algorithm>
#include <chrono>

namespace keld {

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

std::uint32_t pack_note_map(const std::array<std::uint8_t, 12>& map) noexcept {
    std::uint32_t packed = 0;
    for (std::size_t i = 0; i < map.size(); ++i) packed |= static_cast<std::uint32_t>(map[i] & 3u) << (2 * i);
    return packed;
}

std::array<std::uint8_t, 12> unpack_note_map(std::uint32_t packed) noexcept {
    std::array<std::uint8_t, 12> map{};
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint8_t>((packed >> (2 * i)) & 3u);
    return map;
}

bool live_lead(const LinkSlot& s, std::uint64_t now) noexcept {
    return link_slot_live(s, now) && s.role.load(relaxed) == 1;
}

}  // namespace

LinkSlots& link_registry_slots() noexcept {
    // Constant-initialised (all zero, no constructor runs at load); one table per process.
    static LinkSlots slots;
    return slots;
}

PeerList& link_registry_peer_list() noexcept {
    static PeerList peers;
    return peers;
}

std::uint64_t link_registry_now() noexcept {
    static const auto origin = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - origin;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

std::optional<std::size_t> link_registry_claim(LinkSlots& slots) noexcept {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        LinkSlot& s = slots[i];
        std::uint8_t free = 0;
        if (!s.in_use.compare_exchange_strong(free, 1, std::memory_order_acq_rel)) continue;
        s.role.store(0, relaxed);
        s.level.store(0.0f, relaxed);
        s.level_pair.store(0.0f, relaxed);
        s.stamp.store(0, relaxed);
        s.number.store(static_cast<std::uint8_t>(i + 1), relaxed);
        return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> link_registry_claim() noexcept {
    return link_registry_claim(link_registry_slots());
}

void link_registry_release(std::size_t index) noexcept {
    LinkSlots& slots = link_registry_slots();
    if (index >= slots.size()) return;
    LinkSlot& s = slots[index];
    s.role.store(0, relaxed);
    s.level.store(0.0f, relaxed);
    s.in_use.store(0, std::memory_order_release);
}

bool link_slot_live(const LinkSlot& slot, std::uint64_t now) noexcept {
    if (slot.in_use.load(std::memory_order_acquire) != 1) return false;
    const std::uint64_t stamp = slot.stamp.load(relaxed);
    if (stamp == 0) return false;
    const std::uint64_t age = now >= stamp ? now - stamp : 0;
    return age < LINK_LIVE_MS;
}

std::vector<LiveLink> link_registry_live_list(const LinkSlots& slots, std::uint64_t now) {
    std::vector<LiveLink> live;
    for (const LinkSlot& s : slots)
        if (link_slot_live(s, now))
            live.push_back(LiveLink{s.number.load(relaxed), s.role.load(relaxed), s.level.load(relaxed)});
    return live;
}

void link_registry_publish(LinkSlots& slots, std::size_t index, const LinkPublish& r,
                           std::uint64_t now) noexcept {
    if (index >= slots.size()) return;
    LinkSlot& s = slots[index];
    for (std::size_t i = 0; i < FOLLOW_VALUE_COUNT; ++i)
        s.follow_values[i].store(r.follow_values[i], relaxed);
    s.level.store(r.level, relaxed);
    s.level_pair.store(r.level_pair, relaxed);
    s.key_note_map.store(pack_note_map(r.key_note_map), relaxed);
    s.tempo.store(r.tempo, relaxed);
    s.role.store(r.role, relaxed);
    s.key.store(r.key, relaxed);
    s.scale.store(r.scale, relaxed);
    // Last, with release: a reader that sees the new stamp sees the fields above.
    s.stamp.store(std::max<std::uint64_t>(now, 1), std::memory_order_release);
}

LeadState link_registry_read_lead(const LinkSlots& slots, std::optional<std::size_t> exclude,
                                  std::uint64_t now) noexcept {
    LeadState out;
    float best = -1.0f;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (exclude && *exclude == i) continue;
        const LinkSlot& s = slots[i];
        if (!live_lead(s, now)) continue;
        if (!out.found) {
            for (std::size_t k = 0; k < FOLLOW_VALUE_COUNT; ++k)
                out.follow_values[k] = s.follow_values[k].load(relaxed);
            out.key_note_map = unpack_note_map(s.key_note_map.load(relaxed));
            out.tempo = s.tempo.load(relaxed);
            out.key = s.key.load(relaxed);
            out.scale = s.scale.load(relaxed);
            out.number = s.number.load(relaxed);
            out.found = true;
        }
        const float level = s.level.load(relaxed);
        if (level > best) {
            best = level;
            out.level = level;
            out.level_pair = s.level_pair.load(relaxed);
        }
    }
    return out;
}

std::optional<std::vector<std::uint64_t>> link_registry_peers(const LinkSlots& slots, PeerList& peers,
                                                              std::optional<std::size_t> own,
                                                              std::uint64_t now) {
    std::vector<std::uint64_t> leads;
    for (std::size_t i = 0; i < slots.size(); ++i)
        if ((!own || *own != i) && live_lead(slots[i], now)) leads.push_back(i);
    const std::lock_guard lock(peers.mutex);
    for (const std::uint64_t index : leads) {
        for (const auto& [key, list] : peers.entries)
            if (key == index && !list.empty()) return list;
    }
    return std::nullopt;
}

void link_registry_remove(PeerList& peers, std::uint64_t key, std::vector<std::uint64_t> list) {
    const std::lock_guard lock(peers.mutex);
    std::erase_if(peers.entries, [&](const auto& e) { return e.first == key; });
    peers.entries.emplace_back(key, std::move(list));
}

}  // namespace keld
