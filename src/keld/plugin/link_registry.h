#pragma once
// The process-wide table through which the instances of one host process find each other for
// the vocal bus. Every slot field is an atomic: the holder writes, other instances read without
// a lock and accept a half-updated slot. The table is made on first use and lives until the
// process ends.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace keld {

inline constexpr std::size_t LINK_SLOT_COUNT = 32;
inline constexpr std::size_t FOLLOW_VALUE_COUNT = 12;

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

// The slot table, every slot zero at first. [thread-safe]
LinkSlots& link_registry_slots() noexcept;

// Takes the first free slot (compare-and-exchange of `in_use`) and readies it: role OFF, levels
// 0, never published, number index + 1. None when every slot is held. [thread-safe; audio-thread ok]
std::optional<std::size_t> link_registry_claim() noexcept;

// Frees slot `index` (role OFF, level 0, not in use); an index beyond the table is ignored.
// [thread-safe]
void link_registry_release(std::size_t index) noexcept;

}  // namespace keld
