#include "keld/engine/stem_delay.h"

#include <bit>
#include <cstring>

#include "keld/dsp/vec4.h"

namespace keld {
namespace {

// Every sample +0, not -0: only then is skipping the ring exact to the bit. Every silent stem's
// lane is looked at each chunk: sixteen samples a step, in four vectors.
bool all_positive_zero(std::span<const float> x) noexcept {
    constexpr std::size_t STEP = 16;
    Bits4 a{}, b{}, c{}, d{};
    std::size_t k = 0;
    for (; k + STEP <= x.size(); k += STEP) {
        Bits4 v[4];
        std::memcpy(v, x.data() + k, sizeof v);
        a |= v[0];
        b |= v[1];
        c |= v[2];
        d |= v[3];
    }
    const Bits4 any = (a | b) | (c | d);
    std::uint32_t bits = any[0] | any[1] | any[2] | any[3];
    for (; k < x.size(); ++k) bits |= std::bit_cast<std::uint32_t>(x[k]);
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

bool stem_delay_run(StemDelay& d, std::span<float> lane, std::uint64_t delay, bool silent) noexcept {
    const bool silent_in = silent || all_positive_zero(lane);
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
