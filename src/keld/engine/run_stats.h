#pragma once
// A position's output peak and activity sums over a run of records, as its common step takes
// them where it does nothing else: two samples' pairs side by side in four lanes. A section that
// walks its run anyway can take them on its way, in the same lanes and order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "keld/dsp/stereo_sample.h"
#include "keld/dsp/vec4.h"

namespace keld {

// The run's own values, before they join the position's: the largest |x| of its outputs (a NaN
// never raises it), its input energy and the energy of what the section changed.
struct RunStats {
    float peak = 0.0f;
    float in = 0.0f;
    float change = 0.0f;
};

// RunStats lane by lane: add() takes the outputs and the pairs they are mixed against of samples
// k and k + 1 (left, right, left, right), or of a last odd sample with zeros in the upper lanes.
// The peak is exact in any order; the sums are a meter's energies, added lane by lane in the
// order of the samples.
struct RunStatsLanes {
    Vec4 peaks{}, in{}, change{};

    void add(Vec4 out, Vec4 dry) noexcept {
        add_peak(out);
        const Vec4 c = out - dry;
        in += dry * dry;
        change += c * c;
    }

    // The peak alone, for a run whose sums nothing reads.
    void add_peak(Vec4 out) noexcept {
        constexpr std::uint32_t MAGNITUDE_BITS = 0x7fffffffu;  // all but the sign: |x|
        const Vec4 magnitude = reinterpret_cast<Vec4>(reinterpret_cast<Bits4>(out) & MAGNITUDE_BITS);
        peaks = peaks < magnitude ? magnitude : peaks;  // as std::max(peak, |x|): a NaN never raises it
    }

    RunStats sums() const noexcept {
        return {.peak = std::max({peaks[0], peaks[1], peaks[2], peaks[3]}),
                .in = (in[0] + in[1]) + (in[2] + in[3]),
                .change = (change[0] + change[1]) + (change[2] + change[3])};
    }
};

// The peak and sums of a run whose outputs are the pairs they are mixed against (a section that
// only delays its input), from those pairs in order: what RunStatsLanes takes from the records
// and the same pairs, to the bit. Four steps a trip, as the common step's walk.
[[gnu::always_inline]] inline RunStats pass_stats_body(const StereoSample* pairs, std::size_t n) noexcept {
    static_assert(sizeof(StereoSample) == 2 * sizeof(float));
    RunStatsLanes lanes;
    std::size_t k = 0;
#pragma GCC unroll 4
    for (; k + 2 <= n; k += 2) {
        Vec4 d;
        std::memcpy(&d, &pairs[k], sizeof d);
        lanes.add(d, d);
    }
    if (k < n) {
        const Vec4 d{pairs[k].left, pairs[k].right, 0.0f, 0.0f};
        lanes.add(d, d);
    }
    return lanes.sums();
}

}  // namespace keld
