#pragma once
// Section copies at their tap points: each runs one slot's section again through its own
// sub-engine on the chain signal and is mixed back by the slot's CopyOpt.

#include <array>
#include <cstddef>
#include <optional>

#include "keld/engine/chain_engine.h"
#include "keld/engine/chain_process.h"

namespace keld {

// Which copyable sections a copy keeps, by slot (the order of COPY_SLOT_SECTIONS).
using CopySlotFlags = std::array<bool, COPY_SLOTS>;

// Switches off every copyable section whose slot is not kept; the space switch stays on only
// with a kept delay or reverb. [thread-safe]
void copy_keep_slots(Settings& settings, const CopySlotFlags& keep) noexcept;

// A copy's settings with every copyable section off except the one of `slot` (0 .. 6). [thread-safe]
Settings copy_slot_settings(const Settings& copy, std::size_t slot) noexcept;

// Runs, in copy then slot order, every copy slot whose tap is at position `boundary`, on the n
// samples that the control lanes hold, and mixes each back into the lanes. Nothing runs while
// `simple_chain` is set. Main engine only. [audio-thread]
void run_copies_at(ChainEngine& engine, std::size_t boundary, const ChainOrder& order, std::size_t n,
                   std::optional<Sidechain> sidechain, double tempo, std::optional<double> position) noexcept;

}  // namespace keld
