#pragma once
// The engine's latency in samples: what the plug-in core reports and what the output stage's dry
// path is delayed by.

#include <cstdint>

#include "keld/records/section_order.h"

namespace keld {

struct ChainEngine;
struct Settings;

// Oversamplers (tone, FX, output), their 4x extras, the tuners, restoration, arpeggiator, the engine-rate
// limiter look-ahead and the linear-phase EQ, in wrapping u32 arithmetic. [the engine's thread]
std::uint32_t chain_latency(const ChainEngine& e) noexcept;

// Samples section `id` delays the chain by at its place in the order (the tune section's tuner
// is not counted: what it delays is what the section itself puts out). [the engine's thread]
std::uint64_t section_delay(const ChainEngine& e, SectionId id) noexcept;

// Samples by which the output of section `upto` lags the chain input: restoration, then the
// sections up to and including it in the order. [the engine's thread]
std::uint64_t delay_through(const ChainEngine& e, const Settings& s, SectionId upto) noexcept;

// Samples between section `from` and the main output: the sections after it in the order, then
// the output stage's oversampler and limiter look-ahead. [the engine's thread]
std::uint64_t delay_to_output(const ChainEngine& e, const Settings& s, SectionId from) noexcept;

}  // namespace keld
