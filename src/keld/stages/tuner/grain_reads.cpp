/*
 * Holds the slow path of read_at() and the callable form of the eight-lane grain read, whose body
 * is inlined elsewhere.
 */
#include "keld/stages/tuner/grain_reads.h"

#include "keld/dsp/float_convert.h"
#include "keld/dsp/instruction_set.h"

namespace keld {

[[gnu::cold, gnu::noinline]] ReadAt read_at_far(double position) noexcept {
    // A double of 2^52 or more is already whole, so only the cast to int64 needs guarding.
    const double fl = std::floor(position);
    return {.i = std::isnan(fl) ? 0 : saturating_cast<std::int64_t>(fl),
            .t = std::isfinite(position) ? static_cast<float>(position - fl) : 0.0f};
}

bool grain_lanes_read(const float* ring, double first, double mark, double a, float formant,
                      GrainLanes& l) noexcept {
    return Kernel<grain_detail::grain_lanes<>>::run(ring, first, mark, a, formant, l);
}

}  // namespace keld
