#pragma once
// What the engine tests share: the block length they run the chain in, and settings whose output
// is the chain's result.

#include <cstddef>

#include "keld/records/settings.h"

namespace keld::test_engine {

inline constexpr std::size_t BLOCK = 512;

// Fully wet, every section off. Engines in mode 4 add no latency, so the output lines up with the
// input.
inline Settings wet() {
    Settings s;
    s.mix = 1.0f;
    return s;
}

}  // namespace keld::test_engine
