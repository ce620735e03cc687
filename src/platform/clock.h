#pragma once
#include <cstdint>

namespace platform {

// Milliseconds of the monotonic clock (CLOCK_MONOTONIC): never goes back, unaffected by changes of the
// wall-clock time; its zero is arbitrary, so only differences mean anything. [thread-safe]
std::uint64_t monotonic_ms() noexcept;

}  // namespace platform
