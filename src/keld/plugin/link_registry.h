#pragma once
// The process-wide table through which the instances of one host process find each other for
// the vocal bus. Every slot field is an atomic: the holder writes, other instances read without
// a lock and accept a half-updated slot. The table is made on first use and lives until the
// process ends.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace keld {

inline constexpr std::size_t LINK_SLOT_COUNT = 32;
inline constexpr std::size_t FOLLOW_VALUE_COUNT = 12;
inline constexpr std::uint64_t LINK_LIVE_MS = 1500;  // a slot not refreshed for this long is gone

// One instance's published state.
struct LinkSlot {
    std::array<std::atomic<float>, FOLLOW_VALUE_COUNT> follow_values{};  // normalised; NaN = missing
    std::atomic<std::uint64_t> stamp{0};         // ms of the last publication; 0 = never
    std::atomic<float> level{0.0f};              // vocal-bus level
    std::atomic<float> level_pair{0.0f};         // second vocal-bus reading
    std::atomic<std::uint32_t> key_note_map{0};  // entry i in bits 2i, 2i + 1
    std::atomic<float> tempo{0.0f};              // BPM of the publisher's own tempo, else 0
    std::atomic<std::uint8_t> in_use{0};         // 1 while an instance holds the slot
    std::atomic<std::uint8_t> role{0};           // 0 OFF, 1 LEAD, 2 BACKING
    std::atomic<std::uint8_t> key{0};
    std::atomic<std::uint8_t> scale{0};
    std::atomic<std::uint8_t> number{0};  // index + 1, set when claimed
};

using LinkSlots = std::array<LinkSlot, LINK_SLOT_COUNT>;

// What an instance publishes each block.
struct LinkPublish {
    std::array<float, FOLLOW_VALUE_COUNT> follow_values{};
    float level = 0.0f, level_pair = 0.0f;
    std::array<std::uint8_t, 12> key_note_map{};  // each 0..2
    float tempo = 0.0f;
    std::uint8_t role = 0, key = 0, scale = 0;
};

// What a reader learns of the leads: the first live lead's settings and the loudest one's levels.
struct LeadState {
    std::array<float, FOLLOW_VALUE_COUNT> follow_values{};
    float level = 0.0f, level_pair = 0.0f;
    std::array<std::uint8_t, 12> key_note_map{};
    float tempo = 0.0f;
    std::uint8_t key = 0, scale = 0, number = 0;
    bool found = false;
};

// Lists the pitch editors of the process hand each other, by the storing instance's slot.
struct PeerList {
    std::mutex mutex;
    std::vector<std::pair<std::uint64_t, std::vector<std::uint64_t>>> entries;
};

// The process's slot table, every slot zero at first. [thread-safe]
LinkSlots& link_registry_slots() noexcept;
// The process's peer list. [thread-safe]
PeerList& link_registry_peer_list() noexcept;
// Milliseconds since the registry clock's first use (monotonic). [thread-safe]
std::uint64_t link_registry_now() noexcept;

// Takes the first free slot (compare-and-exchange of `in_use`) and readies it: role OFF, levels
// 0, never published, number index + 1. None when every slot is held. [thread-safe; audio-thread ok]
std::optional<std::size_t> link_registry_claim(LinkSlots& slots) noexcept;
std::optional<std::size_t> link_registry_claim() noexcept;  // the process's table

// Frees slot `index` (role OFF, level 0, not in use); an index beyond the table is ignored.
// [thread-safe]
void link_registry_release(std::size_t index) noexcept;

// Live: held, published, and refreshed less than 1.5 s before `now` (a stamp after `now` is fresh).
[[nodiscard]] bool link_slot_live(const LinkSlot& slot, std::uint64_t now) noexcept;

// Writes `record` into slot `index`, then stamps it max(now, 1); an index beyond the table is
// ignored. Only the slot's holder calls it. [audio-thread ok]
void link_registry_publish(LinkSlots& slots, std::size_t index, const LinkPublish& record,
                           std::uint64_t now) noexcept;

// The first live lead's settings and the levels of the loudest live lead, skipping `exclude`.
// [audio-thread ok]
[[nodiscard]] LeadState link_registry_read_lead(const LinkSlots& slots, std::optional<std::size_t> exclude,
                                                std::uint64_t now) noexcept;

// The list stored under the first live lead slot (other than `own`) that has a non-empty one.
// Allocates; takes the peer list's mutex. [main-thread, editor]
[[nodiscard]] std::optional<std::vector<std::uint64_t>> link_registry_peers(const LinkSlots& slots,
                                                                            PeerList& peers,
                                                                            std::optional<std::size_t> own,
                                                                            std::uint64_t now);
// A live slot as the vocal bus lists it: its number, role byte and voice level (linear).
struct LiveLink {
    std::uint8_t number = 0;
    std::uint8_t role = 0;
    float level = 0.0f;
    bool operator==(const LiveLink&) const = default;
};
// Every live slot, the caller's own included, in slot order. Allocates. [editor-thread]
[[nodiscard]] std::vector<LiveLink> link_registry_live_list(const LinkSlots& slots, std::uint64_t now);

// Replaces the list stored under `key`. Allocates; takes the peer list's mutex. [main-thread, editor]
void link_registry_remove(PeerList& peers, std::uint64_t key, std::vector<std::uint64_t> list);

}  // namespace keld
