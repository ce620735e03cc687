#include "keld/engine/tone_fx_imager_steps.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace keld {
namespace {

float mid_of(const SampleRecord& r) noexcept {
    return r.stereo ? (r.left + r.right) * 0.5f : r.left;
}

// A non-finite side would pass the delay ring and reach the next section: it counts as none.
float side_of(const SampleRecord& r) noexcept {
    const float s = r.stereo ? (r.left - r.right) * 0.5f : 0.0f;
    return std::isfinite(s) ? s : 0.0f;
}

}  // namespace

void run_tone(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    if (ctx.index == 0) tone_prepare(e.tone, ctx.settings);
    const float side = tone_side(e.tone, side_of(r));
    const float x = mid_of(r);
    const float y =
        tone_tick(e.tone, std::span(e.oversamplers).subspan<OS_TONE_FIRST, TONE_OVERSAMPLERS>(), x);
    float& in_peak = e.peak_frame[frame_at::TONE_IN];
    float& out_peak = e.peak_frame[frame_at::TONE_OUT];
    in_peak = std::max(in_peak, std::fabs(x));
    out_peak = std::max(out_peak, std::fabs(y));
    r.left = y + side;
    r.right = y - side;
    r.stereo = r.stereo || side != 0.0f;
    if (tone_latency(e.tone) > 0) {
        const float dry = tone_dry(e.tone);
        e.latent_dry = StereoSample{dry + side, dry - side};
    }
}

void run_fx(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    if (ctx.index == 0) fx_prepare(e.fx, ctx.settings);
    const float side = fx_side(e.fx, side_of(r));
    const StereoSample y =
        fx_tick(e.fx, std::span(e.oversamplers).subspan<OS_FX_FIRST, FX_OVERSAMPLERS>(), mid_of(r));
    r.left = y.left + side;
    r.right = y.right - side;
    r.stereo = r.stereo || r.left != r.right;
    float& out_peak = e.peak_frame[frame_at::FX_OUT];
    out_peak = std::max({out_peak, std::fabs(r.left), std::fabs(r.right)});
    if (fx_latency(e.fx) > 0) {
        const float dry = fx_dry(e.fx);
        e.latent_dry = StereoSample{dry + side, dry - side};
    }
}

void run_imager(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    if (ctx.index == 0) imager_prepare(e.imager, ctx.settings);
    if (!e.imager.block.active) {
        // The meters hold under compare; an imager switched off reads as mono-compatible.
        if (!ctx.settings.img_on) e.imager_meters.correlation = 1.0f;
        return;
    }
    const StereoSample y = imager_tick(e.imager, {r.left, r.right}, e.imager_meters);
    r.left = y.left;
    r.right = y.right;
    r.stereo = true;
}

}  // namespace keld
