#pragma once
// One host block through the whole vocal chain of one engine.

#include <optional>
#include <span>

#include "keld/engine/chain_engine.h"
#include "keld/records/settings.h"

namespace keld {

// The host's sidechain input pair.
struct Sidechain {
    std::span<const float> left;
    std::span<const float> right;
};

// Processes `left` and `right` in place, continuing the previous call's audio; blocks longer than
// MAX_CHUNK run as consecutive chunks. Every buffer given should be as long as `left`; a shorter
// one shortens the block to it, so nothing is read or written out of bounds, and `left` and `right`
// are silent past it. A NaN or infinite input sample, main or sidechain, counts as 0. `position` is
// the host's
// song position in beats at the first sample, absent when the transport gives none. Allocates
// nothing, takes no lock. [audio-thread, or the render worker for a render engine]
void chain_process(ChainEngine& engine, std::span<float> left, std::span<float> right,
                   std::optional<Sidechain> sidechain, const Settings& settings, double tempo,
                   std::optional<double> position) noexcept;

}  // namespace keld
