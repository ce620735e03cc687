#include "keld/dsp/stereo_spreader.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "keld/dsp/float_convert.h"

namespace keld {
namespace {

constexpr float ALLPASS_GAIN = 0.6f;

// Schroeder all-pass of exactly `delay` samples.
float allpass(DelayRing& ring, std::uint64_t delay, float in) noexcept {
    const float u = delay_ring_at(ring, delay);
    const float v = in - ALLPASS_GAIN * u;
    delay_ring_push(ring, v);
    return u + ALLPASS_GAIN * v;
}

}  // namespace

StereoSpreader spreader_new(float rate) {
    const auto d1 = saturating_cast<std::uint64_t>(std::floor(0.0029f * rate));
    const auto d2 = saturating_cast<std::uint64_t>(std::floor(0.0043f * rate));
    const auto d3 = saturating_cast<std::uint64_t>(std::floor(0.0067f * rate));
    return StereoSpreader{
        .ring1 = delay_ring_new(d1 + 4),
        .ring2 = delay_ring_new(d2 + 4),
        .ring3 = delay_ring_new(d3 + 4),
        .side_lp = {.a = one_pole_coeff(rate, 150.0f)},
        .mid_lp = {.a = one_pole_coeff(rate, 180.0f)},
        .d1 = d1,
        .d2 = d2,
        .d3 = d3,
    };
}

void spreader_reset(StereoSpreader& sp) noexcept {
    delay_ring_clear(sp.ring1);
    delay_ring_clear(sp.ring2);
    delay_ring_clear(sp.ring3);
    sp.side_lp.y = 0.0f;
    sp.mid_lp.y = 0.0f;
    sp.heard = false;
}

StereoSample spreader_tick_filtered(StereoSpreader& sp, float left, float right, float width,
                                    float balance) noexcept {
    const float m = (left + right) / 2.0f;
    const float s = (left - right) / 2.0f;
    const float w = std::clamp(width, 0.0f, 3.0f);
    if (!(w > 1.0f)) {
        // At unit width and below the decorrelated side is not heard: its filters stand still,
        // and start again from silence once the width rises above 1.
        spreader_reset(sp);
        return spreader_balance(m, s * w, balance_gains(balance));
    }
    // +0 into a spreader that has heard nothing else since its reset keeps its rings and
    // low-passes at +0, where they are: stepping them would change nothing, so an unused
    // spreader (a section or bus with nothing to say) costs no all-passes.
    sp.heard =
        sp.heard || std::bit_cast<std::uint32_t>(left) != 0 || std::bit_cast<std::uint32_t>(right) != 0;
    float s_lp = 0.0f, d = 0.0f;
    if (sp.heard) {
        s_lp = one_pole_process(sp.side_lp, s);
        const float h = m - one_pole_process(sp.mid_lp, m);
        d = allpass(sp.ring3, sp.d3, allpass(sp.ring2, sp.d2, allpass(sp.ring1, sp.d1, h)));
    }
    return spreader_balance(m, s + (w - 1.0f) * (0.45f * d + 0.9f * (s - s_lp)), balance_gains(balance));
}

}  // namespace keld
