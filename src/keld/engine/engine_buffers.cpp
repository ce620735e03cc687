/*
 * Keeps each copy's delay and reverb buffers in step with its settings, and serves the rack slots
 * and pads alongside. While the engine runs, copy_spaces_follow asks for a key and swaps in what
 * has arrived, and chain_engine_serve does the building on the main thread. chain_engine_prepare
 * builds directly instead, so it must not overlap with processing.
 */
#include "keld/engine/engine_buffers.h"

#include <utility>

namespace keld {
namespace {

constexpr std::size_t DELAY_SLOT = 5;
constexpr std::size_t REVERB_SLOT = 6;
static_assert(COPY_SLOT_SECTIONS[DELAY_SLOT] == section::DELAY);
static_assert(COPY_SLOT_SECTIONS[REVERB_SLOT] == section::REVERB);

// Keys of a copy's space hand-over.
constexpr std::uint64_t SPACE_NONE = 0;
// Delay and reverb share one key, so a copy gets both even when only one of its slots is set.
constexpr std::uint64_t SPACE_BUILT = 1;

// Any other key gives an empty state; swapping that in is how a copy lets its buffers go.
SpaceState copy_space_new(float rate, std::uint64_t key) {
    return key == SPACE_BUILT ? space_new(rate, false) : SpaceState{};
}

// Vectors move without allocating or freeing: the swap only trades ownership.
void swap_space(SpaceState& a, SpaceState& b) noexcept {
    std::swap(a.delay, b.delay);
    std::swap(a.reverb, b.reverb);
}

}  // namespace

// The index is checked against both the running copies and the fixed tables before either table is
// read.
bool copy_space_wanted(const ChainEngine& e, std::size_t c) noexcept {
    if (c >= e.copies.size() || c >= COPY_COUNT || !e.copy_settings[c]) return false;
    return e.copy_anchor[c][DELAY_SLOT] != TAP_OFF || e.copy_anchor[c][REVERB_SLOT] != TAP_OFF;
}

void copy_spaces_follow(ChainEngine& e) noexcept {
    for (std::size_t c = 0; c < e.copies.size(); ++c) {
        ChainEngine& copy = *e.copies[c];
        if (!copy.space_handover) continue;
        fw::Handover<SpaceState>& h = *copy.space_handover;
        h.ask(copy_space_wanted(e, c) ? SPACE_BUILT : SPACE_NONE);
        if (fw::HandoverBox<SpaceState>* box = h.take()) {
            swap_space(copy.space, box->value);
            // After the swap the box holds the copy's former buffers, so giving it back leaves
            // their release to the main thread.
            h.give_back(box);
        }
    }
}

void chain_engine_serve(ChainEngine& e) {
    rack_serve(e.rack);
    for (auto& pad : e.perform.pads) rack_slot_serve(pad);
    for (auto& copy : e.copies) {
        rack_serve(copy->rack);
        if (!copy->space_handover) continue;
        const float rate = copy->sample_rate;
        copy->space_handover->serve([rate](std::uint64_t key) { return copy_space_new(rate, key); });
    }
}

// Changes nothing and stops at the first open request, so it can be polled to decide whether
// chain_engine_serve has work.
bool chain_engine_asked(const ChainEngine& e) noexcept {
    const auto rack_asked = [](const RackState& rack) {
        for (const auto& slot : rack.slots)
            if (rack_slot_asked(slot)) return true;
        return false;
    };
    if (rack_asked(e.rack)) return true;
    for (const auto& pad : e.perform.pads)
        if (rack_slot_asked(pad)) return true;
    for (const auto& copy : e.copies) {
        if (rack_asked(copy->rack)) return true;
        if (copy->space_handover && copy->space_handover->asked()) return true;
    }
    return false;
}

void chain_engine_prepare(ChainEngine& e, const Settings& main) {
    rack_prepare(e.rack, main.rack);
    if (e.perform.rate != 0.0f) perform_prepare(e.perform, main.pad_fx);
    for (std::size_t c = 0; c < e.copies.size(); ++c) {
        ChainEngine& copy = *e.copies[c];
        if (c < COPY_COUNT && e.copy_settings[c]) rack_prepare(copy.rack, e.copy_settings[c]->rack);
        const std::uint64_t key = copy_space_wanted(e, c) ? SPACE_BUILT : SPACE_NONE;
        // A copy whose hand-over already holds the wanted key keeps its space, and with it any
        // sounding tail.
        if (!copy.space_handover || copy.space_handover->held() == key) continue;
        SpaceState fresh = copy_space_new(copy.sample_rate, key);
        // The former buffers end up in `fresh` and are freed at the end of this pass. The
        // hand-over is then replaced, because this space was not built through it.
        swap_space(copy.space, fresh);
        copy.space_handover = std::make_unique<fw::Handover<SpaceState>>(key);
    }
}

}  // namespace keld
