#pragma once
// Block end of the main engine: the CPU shares of the meter record and the per-block cells of the
// take recorder (section activity, flags, pocket values, the live analysis).

#include <cstddef>
#include <optional>

#include "keld/engine/chain_engine.h"
#include "keld/records/settings.h"

namespace keld {

struct BlockFacts {
    bool sidechain = false;          // the host connected the sidechain
    std::optional<double> position;  // beats at the block start, while the transport runs
    bool profiled = false;           // this block timed its sections
};

// The sidechain and transport facts and the rate into the recorder, also while asleep. [audio-thread]
void publish_transport(ChainEngine& e, BlockFacts facts) noexcept;

// After the output pass of `n` samples. [audio-thread]
void publish_block(ChainEngine& e, const Settings& s, std::size_t n, BlockFacts facts) noexcept;

}  // namespace keld
