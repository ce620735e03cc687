/*
 * Clears the MIDI map with relaxed stores but leaves its counters alone, so a reset by itself does
 * not move midi_map_changes.
 */
#include "keld/records/midi_links.h"

namespace keld {

void midi_links_reset(MidiLinks& links) noexcept {
    constexpr auto relaxed = std::memory_order_relaxed;
    for (auto& c : links.target) c.store(NO_TARGET, relaxed);
    for (auto& c : links.min) c.store(0.0f, relaxed);
    for (auto& c : links.max) c.store(1.0f, relaxed);
    for (auto& c : links.mode) c.store(0, relaxed);
    links.learn_target.store(NO_TARGET, relaxed);
}

}  // namespace keld
