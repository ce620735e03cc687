#pragma once
// The MIDI map and its learn slot, as the audio thread and the editor share them: which target
// each controller or note drives, over which range and in which mode, the counters the editor
// watches, and the learn request. Part of the plug-in's shared block; the editor's widgets are
// handed this record alone.
//
// Every cell is an atomic, used relaxed unless its line names an order.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace keld {

inline constexpr std::size_t MIDI_SLOT_COUNT = 256;  // controllers 0..127, then notes 0..127
inline constexpr std::int32_t NO_TARGET = -1;
// MIDI map targets from here on are editor action codes, below it parameter indices.
inline constexpr std::int32_t MIDI_ACTION_BASE = 1 << 24;

struct MidiLinks {
    // Slot c: controller c for c < 128, note c - 128 above. A target is NO_TARGET, a parameter
    // index, or an editor action code from MIDI_ACTION_BASE.
    std::array<std::atomic<std::int32_t>, MIDI_SLOT_COUNT>
        target;  // compare-and-exchange when a learn clears
    std::array<std::atomic<std::uint32_t>, MIDI_SLOT_COUNT> fired;  // audio: incremented when an action fires
    std::array<std::atomic<float>, MIDI_SLOT_COUNT> min;            // normalised
    std::array<std::atomic<float>, MIDI_SLOT_COUNT> max;
    std::array<std::atomic<std::uint8_t>, MIDI_SLOT_COUNT> mode;  // 0 absolute; 1, 2, 3 relative encodings

    // MIDI learn: the editor stores a target; the audio thread exchanges it with NO_TARGET on the
    // next controller or note, maps that slot and increments `learn_count`.
    std::atomic<std::int32_t> learn_target{NO_TARGET};
    std::atomic<std::uint32_t> learn_count{0};
    // Editor: incremented after it changes a slot of the map.
    std::atomic<std::uint32_t> generation{0};
    // `midi_map_changes` when the table was last written into "midi-map" and "midi-map-opts", or
    // when those fields last filled the table.
    std::atomic<std::uint32_t> mirrored{0};
};

// Every slot unmapped with range 0..1 and mode 0, and no learn pending. [main-thread]
void midi_links_reset(MidiLinks& links) noexcept;

// The map-changed counter: the audio thread's learns plus the editor's slot edits; it moves
// whenever a binding, range or kind changed. [thread-safe]
[[nodiscard]] inline std::uint32_t midi_map_changes(const MidiLinks& links) noexcept {
    return links.learn_count.load(std::memory_order_acquire) +
           links.generation.load(std::memory_order_acquire);
}

}  // namespace keld
