#include "platform/clock.h"

#include <time.h>

namespace platform {

std::uint64_t monotonic_ms() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    constexpr std::uint64_t MS_PER_S = 1000, NS_PER_MS = 1'000'000;
    return static_cast<std::uint64_t>(now.tv_sec) * MS_PER_S +
           static_cast<std::uint64_t>(now.tv_nsec) / NS_PER_MS;
}

}  // namespace platform
