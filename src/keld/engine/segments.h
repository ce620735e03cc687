#pragma once
// The positions a chunk runs and where section copies cut them into segments.

#include <array>
#include <cstdint>
#include <span>

#include "keld/engine/chain_engine.h"

namespace keld {

// Positions of one engine, in chain order.
struct PositionList {
    std::array<SectionId, ORDER_LENGTH> ids{};
    std::size_t count = 0;
    std::span<const SectionId> view() const noexcept { return {ids.data(), count}; }
};

// Segment k covers positions [bounds[k], bounds[k + 1]); the first starts at 0, the last ends at
// the number of positions. A tap at 0 or at the end gives an empty first or last segment.
struct Segments {
    std::array<std::uint8_t, 2 + 16> bounds{};
    std::size_t count = 0;  // segments; bounds holds count + 1 entries
};

// Position a copy slot's tap byte stands for in `order`, or -1 when the slot is off. [thread-safe]
int tap_position(std::uint8_t tap, const ChainOrder& order) noexcept;

// Main engine: the whole order, cut at the taps of the copies that have settings this block.
// Copy engine: the copyable sections switched on in `settings`, one segment. [audio-thread]
PositionList chain_positions(const ChainEngine& engine, const Settings& settings) noexcept;
Segments chain_segments(const ChainEngine& engine, const PositionList& positions) noexcept;

// Whether a section is switched on in these settings (dynamics counts any of its units). [thread-safe]
bool section_on(const Settings& settings, SectionId id) noexcept;

}  // namespace keld
