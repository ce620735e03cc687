#pragma once
// The engine's latency in samples: what the plug-in core reports and what the output stage's dry
// path is delayed by.

#include <cstdint>

namespace keld {

struct ChainEngine;

// Oversamplers (tone, FX, output), their 4x extras, the tuners, restoration, arpeggiator, the engine-rate
// limiter look-ahead and the linear-phase EQ, in wrapping u32 arithmetic. [the engine's thread]
std::uint32_t chain_latency(const ChainEngine& e) noexcept;

}  // namespace keld
