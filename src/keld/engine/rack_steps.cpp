#include "keld/engine/rack_steps.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "keld/engine/pass_records.h"

namespace keld {

namespace {

void rack_block(ChainEngine& e, const SectionContext& ctx, double fx_beat) noexcept {
    const Settings& s = ctx.settings;
    // The effects follow the effects clock: its own tempo when one is set, else the host's.
    const bool own_clock = s.fx_tempo > 1.0;
    const double tempo = own_clock ? std::clamp(s.fx_tempo, 20.0, 400.0) : ctx.tempo;
    rack_update(e.rack, s.rack, tempo, own_clock || ctx.playing, fx_beat);
}

// The rack's pair from a record and its output back into it: a mono chain carries its signal in
// the left lane.
template <class Tick>
[[gnu::always_inline]] inline void rack_pair(SampleRecord& r, Tick&& tick) noexcept {
    const StereoSample y = tick(StereoSample{r.left, r.stereo ? r.right : r.left});
    r.stereo = r.stereo || y.left != y.right;
    r.left = y.left;
    r.right = y.right;
}

[[gnu::always_inline]] inline void rack_sample(ChainEngine& e, SampleRecord& r, const Settings& s,
                                               float sidechain) noexcept {
    const float pitch = r.pitch;
    rack_pair(r, [&](StereoSample x) {
        return rack_section_tick(e.rack, x, s.rack, s.rack_on, s.rack_mix, sidechain, pitch);
    });
}

}  // namespace

void run_rack(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    if (ctx.index == 0) rack_block(e, ctx, r.fx_beat);
    rack_sample(e, r, ctx.settings, ctx.sidechain);
}

void run_rack_records(ChainEngine& e, const RecordRun& run, SectionContext& ctx) noexcept {
    if (run.records.empty()) return;
    if (run.first == 0) rack_block(e, ctx, run.records[0].fx_beat);
    if (!ctx.settings.rack_on) {
        // Off, each tick passes its pair through and only moves the rack's beat position on: the
        // same here without a call per sample. Records whose lanes are even leave as they came: a
        // pass, whose peak and sums the position before left.
        const double step = e.rack.beats_per_sample;
        double position = e.rack.position;
        if (e.pass_stats && e.pass_even) {
            pass_records(e, run);
#pragma GCC unroll 4
            for (std::size_t k = 0; k < run.records.size(); ++k) position += step;
        } else {
            // Each record's input kept on the same pass.
            const std::span<SampleRecord> records = run.records;
            const std::span<StereoSample> dry = run.dry;
#pragma GCC unroll 4
            for (std::size_t k = 0; k < records.size(); ++k) {
                SampleRecord& r = records[k];
                dry[k] = {r.left, r.right};
                rack_pair(r, [](StereoSample x) { return x; });
                position += step;
            }
        }
        e.rack.position = position;
        return;
    }
    keep_inputs(run);
    for (std::size_t k = 0; k < run.records.size(); ++k)
        rack_sample(e, run.records[k], ctx.settings, run.sidechain[run.first + k]);
}

void rack_publish(RackState& rack, TakeRecorder& take) noexcept {
    static_assert(RACK_ACTIVITY_COUNT == RACK_SLOTS);
    for (std::size_t i = 0; i < RACK_SLOTS; ++i)
        take.rack_activity[i].store(rack.activity[i], std::memory_order_relaxed);
    rack.activity.fill(0.0f);
}

}  // namespace keld
