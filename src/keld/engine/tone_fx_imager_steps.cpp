#include "keld/engine/tone_fx_imager_steps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "keld/dsp/delay_ring.h"

namespace keld {
namespace {

// Runs go through a stage's run form in slices of this many samples, gathered on the stack.
constexpr std::size_t RUN_SLICE = 256;

float mid_of(const SampleRecord& r) noexcept {
    return r.stereo ? (r.left + r.right) * 0.5f : r.left;
}

// A non-finite side would pass the delay ring and reach the next section: it counts as none.
float side_of(const SampleRecord& r) noexcept {
    const float s = r.stereo ? (r.left - r.right) * 0.5f : 0.0f;
    return std::isfinite(s) ? s : 0.0f;
}

// One sample of tone on the record; returns the pair the common step mixes against. The peaks are
// the caller's, kept in registers over a run.
[[gnu::always_inline]] inline StereoSample tone_sample(ChainEngine& e, SampleRecord& r, float& in_peak,
                                                       float& out_peak) noexcept {
    const StereoSample in{r.left, r.right};
    const float side = tone_side(e.tone, side_of(r));
    const float x = mid_of(r);
    const float y =
        tone_tick(e.tone, std::span(e.oversamplers).subspan<OS_TONE_FIRST, TONE_OVERSAMPLERS>(), x);
    in_peak = std::max(in_peak, std::fabs(x));
    out_peak = std::max(out_peak, std::fabs(y));
    r.left = y + side;
    r.right = y - side;
    r.stereo = r.stereo || side != 0.0f;
    if (tone_latency(e.tone) == 0) return in;
    const float dry = tone_dry(e.tone);
    return {dry + side, dry - side};
}

// One sample of FX on the record; returns the pair the common step mixes against.
[[gnu::always_inline]] inline StereoSample fx_sample(ChainEngine& e, SampleRecord& r,
                                                     float& out_peak) noexcept {
    const StereoSample in{r.left, r.right};
    const float side = fx_side(e.fx, side_of(r));
    const StereoSample y =
        fx_tick(e.fx, std::span(e.oversamplers).subspan<OS_FX_FIRST, FX_OVERSAMPLERS>(), mid_of(r));
    r.left = y.left + side;
    r.right = y.right - side;
    r.stereo = r.stereo || r.left != r.right;
    out_peak = std::max({out_peak, std::fabs(r.left), std::fabs(r.right)});
    if (fx_latency(e.fx) == 0) return in;
    const float dry = fx_dry(e.fx);
    return {dry + side, dry - side};
}

// A section that only delays its input (tone switched off, FX resting) over a run of records, read
// straight from them: record k's output pair comes from the input of record k - `latency`, the
// first `latency` from the samples still in the rings. `out(k, mid, side)` is called from the last
// record to the first, so that each input is read before its record is written; the rings are left
// as pushing mid_of and side_of of every record in turn leaves them. `latency` below
// PASS_MAX_LATENCY.
constexpr std::size_t PASS_MAX_LATENCY = 32;  // the rings hold 32 samples; the paths delay at most 24

template <class Out>
[[gnu::always_inline]] inline void delayed_pass(DelayRing& mids, DelayRing& sides, std::uint64_t latency,
                                                std::span<SampleRecord> records, Out&& out) noexcept {
    const std::size_t n = records.size();
    const std::size_t held = std::min<std::size_t>(n, latency);
    std::array<float, PASS_MAX_LATENCY> held_mid, held_side;
    for (std::size_t k = 0; k < held; ++k) {
        held_mid[k] = delay_ring_at(mids, latency - k);
        held_side[k] = delay_ring_at(sides, latency - k);
    }
    // Only the newest pushes stay in a ring.
    for (std::size_t k = n - std::min<std::size_t>(n, mids.mask + 1); k < n; ++k)
        mids.buffer[(mids.pos + 1 + k) & mids.mask] = mid_of(records[k]);
    for (std::size_t k = n - std::min<std::size_t>(n, sides.mask + 1); k < n; ++k)
        sides.buffer[(sides.pos + 1 + k) & sides.mask] = side_of(records[k]);
    mids.pos = (mids.pos + n) & mids.mask;
    sides.pos = (sides.pos + n) & sides.mask;
    for (std::size_t k = n; k-- > held;) {
        const SampleRecord& in = records[k - latency];
        out(k, mid_of(in), side_of(in));
    }
    for (std::size_t k = held; k-- > 0;) out(k, held_mid[k], held_side[k]);
}

// Tone switched off and at rest over a run, as tone_sample gives it record by record; false, with
// nothing done, where a non-finite mid would come out of the dry ring (the tick starts the section
// clean there). The peaks skip NaNs, so their order does not show.
bool tone_pass_records(ChainEngine& e, const RecordRun& run, float& in_peak, float& out_peak) noexcept {
    Tone& t = e.tone;
    const std::uint64_t latency = tone_latency(t);
    if (latency >= PASS_MAX_LATENCY) return false;
    bool finite = true;
    float in = in_peak;
    for (const SampleRecord& r : run.records) {
        const float x = mid_of(r);
        finite = finite && std::isfinite(x);
        in = std::max(in, std::fabs(x));
    }
    for (std::uint64_t d = 1; d <= latency; ++d) finite = finite && std::isfinite(delay_ring_at(t.dry, d));
    if (!finite) return false;
    const bool latent = latency > 0;
    float out = out_peak;
    delayed_pass(t.dry, t.side, latency, run.records, [&](std::size_t k, float y, float s) {
        SampleRecord& r = run.records[k];
        const StereoSample pair{r.left, r.right};
        out = std::max(out, std::fabs(y));
        r.left = y + s;
        r.right = y - s;
        r.stereo = r.stereo || s != 0.0f;
        run.dry[k] = latent ? StereoSample{y + s, y - s} : pair;
    });
    in_peak = in;
    out_peak = out;
    return true;
}

// A resting FX over a run, as fx_sample gives it record by record (a resting tick is the dry ring
// alone). The peak skips NaNs, so its order does not show.
void fx_pass_records(ChainEngine& e, const RecordRun& run, float& out_peak) noexcept {
    const bool latent = fx_latency(e.fx) > 0;
    float peak = out_peak;
    delayed_pass(e.fx.dry, e.fx.side, fx_latency(e.fx), run.records, [&](std::size_t k, float y, float s) {
        SampleRecord& r = run.records[k];
        const StereoSample pair{r.left, r.right};
        r.left = y + s;
        r.right = y - s;
        r.stereo = r.stereo || r.left != r.right;
        peak = std::max({peak, std::fabs(r.left), std::fabs(r.right)});
        run.dry[k] = latent ? StereoSample{r.left, r.right} : pair;
    });
    out_peak = peak;
}

// Whether the imager runs this block; else its meters read as they should while it rests.
bool imager_runs(ChainEngine& e, const Settings& s) noexcept {
    if (e.imager.block.active) return true;
    // The meters hold under compare; an imager switched off reads as mono-compatible.
    if (!s.img_on) e.imager_meters.correlation = 1.0f;
    return false;
}

}  // namespace

void run_tone(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    if (ctx.index == 0) tone_prepare(e.tone, ctx.settings);
    const StereoSample dry =
        tone_sample(e, r, e.peak_frame[frame_at::TONE_IN], e.peak_frame[frame_at::TONE_OUT]);
    if (tone_latency(e.tone) > 0) e.latent_dry = dry;
}

void run_tone_records(ChainEngine& e, const RecordRun& run, const SectionContext& ctx) noexcept {
    if (run.first == 0) tone_prepare(e.tone, ctx.settings);
    float in_peak = e.peak_frame[frame_at::TONE_IN];
    float out_peak = e.peak_frame[frame_at::TONE_OUT];
    if (tone_passes(e.tone) && tone_pass_records(e, run, in_peak, out_peak)) {
        e.peak_frame[frame_at::TONE_IN] = in_peak;
        e.peak_frame[frame_at::TONE_OUT] = out_peak;
        return;
    }
    const bool latent = tone_latency(e.tone) > 0;
    std::array<float, RUN_SLICE> mid, side, dry;
    for (std::size_t from = 0; from < run.records.size(); from += RUN_SLICE) {
        const std::span<SampleRecord> records =
            run.records.subspan(from, std::min(RUN_SLICE, run.records.size() - from));
        const std::size_t n = records.size();
        for (std::size_t k = 0; k < n; ++k) {
            const SampleRecord& r = records[k];
            mid[k] = mid_of(r);
            side[k] = side_of(r);
            in_peak = std::max(in_peak, std::fabs(mid[k]));
            if (!latent) run.dry[from + k] = {r.left, r.right};
        }
        tone_run(e.tone, std::span(e.oversamplers).subspan<OS_TONE_FIRST, TONE_OVERSAMPLERS>(),
                 std::span(mid).first(n), std::span(side).first(n), std::span(dry).first(n));
        for (std::size_t k = 0; k < n; ++k) {
            SampleRecord& r = records[k];
            const float y = mid[k], s = side[k];
            out_peak = std::max(out_peak, std::fabs(y));
            r.left = y + s;
            r.right = y - s;
            r.stereo = r.stereo || s != 0.0f;
            if (latent) run.dry[from + k] = {dry[k] + s, dry[k] - s};
        }
    }
    e.peak_frame[frame_at::TONE_IN] = in_peak;
    e.peak_frame[frame_at::TONE_OUT] = out_peak;
}

void run_fx(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    if (ctx.index == 0) fx_prepare(e.fx, ctx.settings);
    const StereoSample dry = fx_sample(e, r, e.peak_frame[frame_at::FX_OUT]);
    if (fx_latency(e.fx) > 0) e.latent_dry = dry;
}

void run_fx_records(ChainEngine& e, const RecordRun& run, const SectionContext& ctx) noexcept {
    if (run.first == 0) fx_prepare(e.fx, ctx.settings);
    float out_peak = e.peak_frame[frame_at::FX_OUT];
    if (fx_resting(e.fx) && fx_latency(e.fx) < PASS_MAX_LATENCY) {
        fx_pass_records(e, run, out_peak);
    } else {
        for (std::size_t k = 0; k < run.records.size(); ++k)
            run.dry[k] = fx_sample(e, run.records[k], out_peak);
    }
    e.peak_frame[frame_at::FX_OUT] = out_peak;
}

void run_imager(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    if (ctx.index == 0) imager_prepare(e.imager, ctx.settings);
    if (!imager_runs(e, ctx.settings)) return;
    const StereoSample y = imager_tick(e.imager, {r.left, r.right});
    r.left = y.left;
    r.right = y.right;
    r.stereo = true;
    e.imager_meters = imager_meters(e.imager);
}

void run_imager_records(ChainEngine& e, const RecordRun& run, const SectionContext& ctx) noexcept {
    if (run.first == 0) imager_prepare(e.imager, ctx.settings);
    if (!imager_runs(e, ctx.settings)) return keep_inputs(run);
    std::array<float, RUN_SLICE> left, right;
    for (std::size_t from = 0; from < run.records.size(); from += RUN_SLICE) {
        const std::span<SampleRecord> records =
            run.records.subspan(from, std::min(RUN_SLICE, run.records.size() - from));
        for (std::size_t k = 0; k < records.size(); ++k) {
            left[k] = records[k].left;
            right[k] = records[k].right;
            run.dry[from + k] = {left[k], right[k]};
        }
        imager_run(e.imager, {left.data(), records.size()}, {right.data(), records.size()});
        for (std::size_t k = 0; k < records.size(); ++k) {
            records[k].left = left[k];
            records[k].right = right[k];
            records[k].stereo = true;
        }
    }
    e.imager_meters = imager_meters(e.imager);
}

}  // namespace keld
