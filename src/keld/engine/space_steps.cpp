#include "keld/engine/space_steps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "keld/engine/stereo_spreader.h"
#include "keld/stages/reverb_block.h"

namespace keld {
namespace {

// The effects' own tempo when one is set, else the host's.
double block_tempo(const Settings& s, double host_bpm) noexcept {
    return s.fx_tempo > 1.0 ? std::clamp(s.fx_tempo, 20.0, 400.0) : host_bpm;
}

// The mono signal as it stood when the record's group of space sections began.
float group_input(const SampleRecord& r) noexcept {
    return ((r.left - r.space_l) + (r.right - r.space_r)) * 0.5f;
}

// Records the reverb takes at a time, their inputs and wet pairs on the stack (1.5 KiB).
constexpr std::size_t REVERB_SLICE = 64;

// Each record's wet pair from `wet(record, x, sidechain)` for the group's mono input x, through the
// section's width and pan, added to the chain and to the group's sum. A `quiet` section's pairs
// are all +0: into a spreader at rest they come out +0 without stepping it.
template <class Side, class Wet>
[[gnu::always_inline]] inline void each_wet(ChainEngine& e, SectionId id, std::span<SampleRecord> records,
                                            Side&& side, const SectionContext& ctx, bool quiet,
                                            Wet&& wet) noexcept {
    SpaceState& space = e.space;
    const DuckRun duck = duck_run(ctx.settings, ctx.has_sidechain);
    StereoSpreader& spreader = e.spreaders[id];
    const float width = e.section_width[id], pan = e.section_pan[id];
    const auto each = [&](auto&& spread) {
        for (std::size_t k = 0; k < records.size(); ++k) {
            SampleRecord& r = records[k];
            const float sidechain = side(k);
            const float x = group_input(r);
            if (r.duck_level < 0.0f) r.duck_level = space_duck_level(space, duck, x, sidechain);
            const StereoSample out = spread(wet(r, x, sidechain));
            r.left += out.left;
            r.right += out.right;
            r.space_l += out.left;
            r.space_r += out.right;
            r.space_active = true;
            r.stereo = r.stereo || out.left != out.right;
        }
    };
    if (quiet && width <= 1.0f && !spreader.heard) return each([](StereoSample) { return StereoSample{}; });
    // Width and pan act on the wet pair alone.
    each([&](StereoSample w) { return spreader_tick(spreader, w.left, w.right, width, pan); });
}

// A space section over records: its per-block values at the chunk's first sample, its settings
// looked at once for the run.
template <class Side>
void run_section(ChainEngine& e, SectionId id, std::span<SampleRecord> records, bool chunk_start, Side&& side,
                 const SectionContext& ctx) noexcept {
    const Settings& s = ctx.settings;
    SpaceState& space = e.space;
    if (chunk_start) {
        if (id == section::DELAY) delay_block(space.delay, s, block_tempo(s, ctx.tempo));
        if (id == section::DOUBLER) doubler_block(space.doubler, s, records.front().beat);
    }
    if (!s.space_on || records.empty()) return;
    Frame& meters = e.peak_frame;
    switch (id) {
        case section::DOUBLER: {
            const bool quiet = doubler_quiet(s);
            return each_wet(e, id, records, side, ctx, quiet, [&](SampleRecord&, float x, float) {
                if (quiet) return StereoSample{};
                return doubler_tick(space.doubler, s, x, meters[frame_at::DOUBLER_WET]);
            });
        }
        case section::DELAY: {
            const DelayRun run = delay_run(s);
            return each_wet(
                e, id, records, side, ctx, !run.taps && !run.echo, [&](SampleRecord& r, float x, float) {
                    const StereoSample wet =
                        delay_sample(space.delay, s, run, x, r.duck_level, meters[frame_at::DELAY_WET],
                                     meters[frame_at::SPACE_DUCK_DB]);
                    r.space_send = wet.left + wet.right;
                    return wet;
                });
        }
        case section::REVERB: {
            const ReverbRun run = reverb_run(space.reverb, s);
            if (!run.on)
                return each_wet(e, id, records, side, ctx, true,
                                [](SampleRecord&, float, float) { return StereoSample{}; });
            // The reverb runs a slice of samples at a time: their inputs first (the duck level
            // as each_wet would find it), then the wet pairs, then the pairs into the records.
            const DuckRun duck = duck_run(s, ctx.has_sidechain);
            for (std::size_t first = 0; first < records.size(); first += REVERB_SLICE) {
                const std::span<SampleRecord> slice =
                    records.subspan(first, std::min(REVERB_SLICE, records.size() - first));
                std::array<ReverbInput, REVERB_SLICE> in;
                std::array<StereoSample, REVERB_SLICE> wet;
                for (std::size_t k = 0; k < slice.size(); ++k) {
                    SampleRecord& r = slice[k];
                    const float x = group_input(r), sc = side(first + k);
                    if (r.duck_level < 0.0f) r.duck_level = space_duck_level(space, duck, x, sc);
                    in[k] = {.x = x, .delay_send = r.space_send, .duck_level = r.duck_level, .sidechain = sc};
                }
                reverb_block(space.reverb, s, run, std::span(in).first(slice.size()),
                             std::span(wet).first(slice.size()), meters[frame_at::REVERB_WET],
                             meters[frame_at::SPACE_DUCK_DB]);
                each_wet(
                    e, id, slice, [&](std::size_t k) { return side(first + k); }, ctx, false,
                    [&](SampleRecord& r, float, float) {
                        return wet[static_cast<std::size_t>(&r - slice.data())];
                    });
            }
            return;
        }
        default:
            return;
    }
}

}  // namespace

void run_space(ChainEngine& e, SectionId id, SampleRecord& r, const SectionContext& ctx) noexcept {
    run_section(
        e, id, std::span(&r, 1), ctx.index == 0, [&](std::size_t) { return ctx.sidechain; }, ctx);
}

void run_space_records(ChainEngine& e, SectionId id, const RecordRun& run,
                       const SectionContext& ctx) noexcept {
    for (std::size_t k = 0; k < run.records.size(); ++k)
        run.dry[k] = {run.records[k].left, run.records[k].right};
    run_section(
        e, id, run.records, run.first == 0, [&](std::size_t k) { return run.sidechain[run.first + k]; }, ctx);
}

}  // namespace keld
