#include "keld/engine/stem_delay.h"

#include <bit>

namespace keld {
namespace {

// Every sample +0, not -0: only then is skipping the ring exact to the bit.
bool all_positive_zero(std::span<const float> x) noexcept {
    std::uint32_t bits = 0;
    for (float v : x) bits |= std::bit_cast<std::uint32_t>(v);
    return bits == 0;
}

}  // namespace

StemDelay stem_delay_new(std::size_t min_length) {
    StemDelay d{.ring = delay_ring_new(min_length)};
    d.quiet = d.ring.buffer.size();
    return d;
}

void stem_delay_clear(StemDelay& d) noexcept {
    delay_ring_clear(d.ring);
    d.quiet = d.ring.buffer.size();
}

bool stem_delay_run(StemDelay& d, std::span<float> lane, std::uint64_t delay) noexcept {
    const bool silent_in = all_positive_zero(lane);
    if (silent_in && d.quiet >= d.ring.buffer.size()) return true;  // the lane stays +0
    // +0 samples at the lane's end, which the ring keeps as its newest.
    std::size_t trailing = lane.size();
    if (!silent_in) {
        trailing = 0;
        while (std::bit_cast<std::uint32_t>(lane[lane.size() - 1 - trailing]) == 0) ++trailing;
    }
    d.quiet = silent_in ? d.quiet + lane.size() : trailing;
    for (float& x : lane) {
        delay_ring_push(d.ring, x);
        x = delay_ring_at(d.ring, delay + 1);
    }
    return all_positive_zero(lane);
}

}  // namespace keld
