#pragma once
// The largest state an instance takes from a host, in bytes as the host's stream holds them.
// Every reader of host state (the CLAP state extension, a product's own record reader) refuses
// more than this, so a crafted or damaged project cannot make the plug-in buffer or parse an
// unbounded amount. A real state is well under 1 MiB.

#include <cstdint>

namespace fw {

inline constexpr std::uint64_t MAX_STATE_BYTES = std::uint64_t{64} << 20;  // 64 MiB

}  // namespace fw
