#include "keld/engine/section_dispatch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "keld/dsp/instruction_set.h"
#include "keld/dsp/span_peak.h"
#include "keld/dsp/vec4.h"
#include "keld/engine/arp_steps.h"
#include "keld/engine/pass_records.h"
#include "keld/engine/rack_steps.h"
#include "keld/engine/record_quads.h"
#include "keld/engine/run_stats.h"
#include "keld/engine/space_steps.h"
#include "keld/engine/tone_fx_imager_steps.h"
#include "keld/engine/tune_steps.h"

namespace keld {

namespace {

// Mono sections work on the mid of a stereo chain and add its side back.
MidSide mid_side(const SampleRecord& r) noexcept {
    if (!r.stereo) return {r.left, 0.0f};
    return {(r.left + r.right) * 0.5f, (r.left - r.right) * 0.5f};
}

void put_mid_side(SampleRecord& r, MidSide m) noexcept {
    r.left = m.mid + m.side;
    r.right = m.mid - m.side;
}

// Each section refreshes its designs and per-block values at the first sample of a chunk, the
// only sample every position sees first.

void peak(float& held, float x) noexcept {
    held = std::max(held, std::fabs(x));
}

void run_cleanup(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    if (ctx.index == 0) cleanup_refresh(e.cleanup, ctx.settings);
    const MidSide in = mid_side(r);
    const float out = cleanup_process(e.cleanup, ctx.settings, in.mid);
    put_mid_side(r, {out, in.side});

    Frame& a = e.peak_frame;
    const CleanupMeters& m = e.cleanup.meters;
    const bool on = ctx.settings.clean_on;
    peak(a[frame_at::CLEANUP_IN], in.mid);
    peak(a[frame_at::CLEANUP_OUT], out);
    if (on) {
        a[frame_at::GATE_GAIN] = std::min(a[frame_at::GATE_GAIN], m.gate_gain);
        peak(a[frame_at::BREATH_DB], m.breath_db);
        peak(a[frame_at::CLICK_CHANGE], m.click_change);
    }
    a[frame_at::LEVELER_DB] = on ? m.leveler_db : 0.0f;
}

// The EQ's input, for the editor's before-and-after display: into the live engine's recorder, or
// into a section copy's own history ring. The position moves on once per call.
void record_eq_input(ChainEngine& e, std::span<const float> x) noexcept {
    constexpr auto relaxed = std::memory_order_relaxed;
    if (e.take) {
        std::uint64_t pos = e.take->eq_ring_pos.load(relaxed);
        // Up to the ring's end at a time: no place wrapped per sample.
        for (std::size_t i = 0; i < x.size();) {
            const std::size_t at = pos % TAKE_EQ_RING;
            const std::size_t len = std::min(x.size() - i, TAKE_EQ_RING - at);
#pragma GCC unroll 4
            for (std::size_t k = 0; k < len; ++k) e.take->eq_ring[at + k].store(x[i + k], relaxed);
            i += len;
            pos += len;
        }
        e.take->eq_ring_pos.store(pos, relaxed);
    } else if (e.history_handle && !e.history_handle->ring.empty()) {
        PitchHistory& h = *e.history_handle;
        std::uint64_t pos = h.ring_writes.load(relaxed);
        for (const float v : x) h.ring[pos++ % h.ring.size()].store(v, relaxed);
        h.ring_writes.store(pos, relaxed);
    }
}

void eq_step(ChainEngine& e, SampleRecord& r, const Settings& s) noexcept {
    if (e.eq.linear_on) {
        eq_section_dry(e.eq, {r.left, r.right});
        e.latent_dry = e.eq.dry;
    }
    const MidSide in = mid_side(r);
    record_eq_input(e, {&in.mid, 1});
    put_mid_side(r, eq_section_process(e.eq, s, in));
}

void run_eq(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    if (ctx.index == 0) eq_section_refresh(e.eq, ctx.settings, e.linear_eq_active);
    eq_step(e, r, ctx.settings);
}

void run_dynamics(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    if (ctx.index == 0) dynamics_refresh(e.dynamics, ctx.settings);
    const MidSide in = mid_side(r);
    const float out = dynamics_process(e.dynamics, ctx.settings, in.mid);
    put_mid_side(r, {out, in.side});

    // The block values hold the largest reduction of the chunk so far; a frame is shorter.
    Frame& a = e.peak_frame;
    const DynamicsState& d = e.dynamics;
    const Settings& s = ctx.settings;
    peak(a[frame_at::DYNAMICS_IN], in.mid);
    peak(a[frame_at::DYNAMICS_OUT], out);
    if (s.dyn_on) {
        peak(a[frame_at::COMP1_GR], d.comp1.gain_reduction);
        if (s.comp2_on) peak(a[frame_at::COMP2_GR], d.comp2.gain_reduction);
        if (s.mb_on && !s.mb_compare)
            for (std::size_t b = 0; b < 3; ++b) peak(a[frame_at::MULTIBAND_GR + b], d.multiband.net_db[b]);
    }
    if (s.ds_on)
        peak(a[frame_at::DEESS_GR], s.ds_smart
                                        ? d.smart.gain_reduction
                                        : std::max(d.deess[0].gain_reduction, d.deess[1].gain_reduction));
}

// Runs of the mono sections go through their stage in slices of this many samples, the mids and
// sides gathered on the stack. Even, so that only a run's last slice may end on an odd sample.
constexpr std::size_t SLICE = 256;

// The mids and sides of a slice of records, in one of two rows of mids (the EQ's run writes its
// output into the other).
struct MidSideSlice {
    std::array<std::array<float, SLICE>, 2> mids;
    std::array<float, SLICE> side;
    std::size_t at = 0;  // the row that holds the mids
    bool mono = true;    // no stereo record among them

    float* mid() noexcept { return mids[at].data(); }
};

// Records from .. from + n: each pair into the dry signal, its mid and side into `m`. Four mono
// records at a time, their pairs side by side (mid_side gives a mono record's left and +0); four
// with a stereo one among them, and the rest, a record at a time, the plain form. Built for the
// baseline and for AVX2, which does the same operations in fewer instructions (three-operand forms).
[[gnu::always_inline]] inline void gather(const RecordRun& run, std::size_t from, std::size_t n,
                                          MidSideSlice& m) noexcept {
    static_assert(sizeof(StereoSample) == 2 * sizeof(float));
    const SampleRecord* const r = run.records.data() + from;
    StereoSample* const dry = run.dry.data() + from;
    float* const mid = m.mid();
    const auto one = [&](std::size_t k) {
        dry[k] = {r[k].left, r[k].right};
        const MidSide ms = mid_side(r[k]);
        mid[k] = ms.mid;
        m.side[k] = ms.side;
    };
    m.mono = true;
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        if (any_stereo4(&r[k])) {
            m.mono = false;
            for (std::size_t j = k; j < k + 4; ++j) one(j);
            continue;
        }
        const PairQuad q = pairs_of4(&r[k]);
        store_pairs4(&dry[k], q);
        store4(&mid[k], lefts4(q));
        store4(&m.side[k], Vec4{});
    }
    for (; k < n; ++k) one(k);
}

// A section's output in `m` as put_mid_side leaves it in records from .. from + n, with the peak
// and sums (SUMS; else the peak alone) of those pairs against the ones they are mixed with
// (`run.dry`), added to `lanes` in the order of the samples, two at a time, as run_stats_body adds
// them. LAST: the pairs go into the records; else they become the next section's dry pairs, and
// `m` its mids and sides (mid_side: a mono record's mid is its left and its side stays +0). Four
// records at a time, each lane the plain form's arithmetic; the rest one at a time.
template <bool LAST, bool SUMS>
[[gnu::always_inline]] inline void hand_on(const RecordRun& run, std::size_t from, std::size_t n,
                                           MidSideSlice& m, RunStatsLanes& run_lanes) noexcept {
    SampleRecord* const r = run.records.data() + from;
    StereoSample* const dry = run.dry.data() + from;
    float* const mid = m.mid();
    float* const side = m.side.data();
    const bool mono = m.mono;
    // In registers: the stores below could reach the caller's lanes.
    RunStatsLanes lanes = run_lanes;
    const auto add = [&](Vec4 out, Vec4 in) {
        if constexpr (SUMS) {
            lanes.add(out, in);
        } else {
            lanes.add_peak(out);
        }
    };
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const Vec4 md = load4(mid + k), sd = load4(side + k);
        const Vec4 left = md + sd, right = md - sd;
        const PairQuad out = interleave4(left, right);
        if constexpr (SUMS) {
            const PairQuad in = load_pairs4(&dry[k]);
            add(out.low, in.low);
            add(out.high, in.high);
        } else {
            lanes.add_peak(out.low);
            lanes.add_peak(out.high);
        }
        if constexpr (LAST) {
            put_pairs4(&r[k], out);
        } else {
            store_pairs4(&dry[k], out);
            if (mono || !any_stereo4(&r[k])) {
                store4(mid + k, left);
                continue;
            }
            for (std::size_t j = k; j < k + 4; ++j) {
                const MidSide ms =
                    mid_side({.left = left[j - k], .right = right[j - k], .stereo = r[j].stereo});
                mid[j] = ms.mid;
                side[j] = ms.side;
            }
        }
    }
    for (; k < n; k += 2) {
        Vec4 out{}, in{};
        for (std::size_t j = k; j < std::min(k + 2, n); ++j) {
            const StereoSample pair{mid[j] + side[j], mid[j] - side[j]};
            out[2 * (j - k)] = pair.left;
            out[2 * (j - k) + 1] = pair.right;
            in[2 * (j - k)] = dry[j].left;
            in[2 * (j - k) + 1] = dry[j].right;
            if constexpr (LAST) {
                put_mid_side(r[j], {mid[j], side[j]});
            } else {
                dry[j] = pair;
                const MidSide ms = mid_side({.left = pair.left, .right = pair.right, .stereo = r[j].stereo});
                mid[j] = ms.mid;
                side[j] = ms.side;
            }
        }
        add(out, in);
    }
    run_lanes = lanes;
}

// hand_on for the section at a group's position `last` or not, with the sums where they are read.
// Built for the baseline and for AVX2, as gather is.
[[gnu::always_inline]] inline void section_hand_on(const RecordRun& run, std::size_t from, std::size_t n,
                                                   MidSideSlice& m, RunStatsLanes& lanes, bool last,
                                                   bool sums) noexcept {
    if (last)
        return sums ? hand_on<true, true>(run, from, n, m, lanes)
                    : hand_on<true, false>(run, from, n, m, lanes);
    return sums ? hand_on<false, true>(run, from, n, m, lanes)
                : hand_on<false, false>(run, from, n, m, lanes);
}

// What a group's sections keep for the frame over the run, beyond their input and output peaks.
struct GroupPeaks {
    CleanupPeaks cleanup;
    DynamicsPeaks dynamics;
};

// A section's designs and per-block values, at the chunk's first sample.
void mono_refresh(ChainEngine& e, SectionId id, const Settings& s) noexcept {
    if (id == section::CLEANUP) cleanup_refresh(e.cleanup, s);
    if (id == section::EQ) eq_section_refresh(e.eq, s, e.linear_eq_active);
    if (id == section::DYNAMICS) dynamics_refresh(e.dynamics, s);
}

// One section over the n mids of a slice, in place but for the EQ's, which go into the other row.
// The section's input and output peaks in the frame are raised on the way.
void mono_slice(ChainEngine& e, SectionId id, const Settings& s, MidSideSlice& m, std::size_t n,
                GroupPeaks& p) noexcept {
    Frame& a = e.peak_frame;
    const std::span<float> mid(m.mid(), n);
    if (id == section::EQ) {
        record_eq_input(e, mid);
        m.at ^= 1;
        eq_process_run(e.eq.iir, s, mid, {m.mid(), n});
        return;
    }
    const bool cleanup = id == section::CLEANUP;
    const std::size_t in_at = cleanup ? frame_at::CLEANUP_IN : frame_at::DYNAMICS_IN;
    const std::size_t out_at = cleanup ? frame_at::CLEANUP_OUT : frame_at::DYNAMICS_OUT;
    a[in_at] = span_peak(a[in_at], mid);
    if (cleanup) {
        cleanup_process_run(e.cleanup, s, mid, p.cleanup);
    } else {
        dynamics_process_run(e.dynamics, s, mid, p.dynamics);
    }
    a[out_at] = span_peak(a[out_at], mid);
}

// A section's meters of the whole run into the frame.
void mono_finish(ChainEngine& e, SectionId id, const Settings& s, const GroupPeaks& p) noexcept {
    Frame& a = e.peak_frame;
    if (id == section::CLEANUP) {
        if (s.clean_on) {
            a[frame_at::GATE_GAIN] = std::min(a[frame_at::GATE_GAIN], p.cleanup.gate_gain);
            peak(a[frame_at::BREATH_DB], p.cleanup.breath_db);
            peak(a[frame_at::CLICK_CHANGE], p.cleanup.click_change);
        }
        a[frame_at::LEVELER_DB] = s.clean_on ? e.cleanup.meters.leveler_db : 0.0f;
    }
    if (id == section::DYNAMICS) {
        // The block values hold the largest reduction of the chunk so far; a frame is shorter.
        const DynamicsPeaks& d = p.dynamics;
        if (s.dyn_on) {
            peak(a[frame_at::COMP1_GR], d.comp1);
            if (s.comp2_on) peak(a[frame_at::COMP2_GR], d.comp2);
            if (s.mb_on && !s.mb_compare)
                for (std::size_t b = 0; b < 3; ++b) peak(a[frame_at::MULTIBAND_GR + b], d.multiband[b]);
        }
        if (s.ds_on) peak(a[frame_at::DEESS_GR], d.deess);
    }
}

void run_eq_linear(ChainEngine& e, const RecordRun& run, const SectionContext& ctx) noexcept {
    for (std::size_t k = 0; k < run.records.size(); ++k) {
        eq_step(e, run.records[k], ctx.settings);
        run.dry[k] = e.eq.dry;
    }
    e.latent_dry.reset();
}

// A mono section alone over a run, its peak and sums handed to the common step.
void run_mono_records(ChainEngine& e, SectionId id, const RecordRun& run,
                      const SectionContext& ctx) noexcept {
    if (id == section::EQ && !joins_mono_group(e, id)) {
        if (run.first == 0) mono_refresh(e, id, ctx.settings);
        return run_eq_linear(e, run, ctx);
    }
    RunStats stats;
    dispatch_mono_group(e, {&id, 1}, run, ctx.settings, {&stats, 1});
    e.run_stats = stats;
}

}  // namespace

bool joins_mono_group(const ChainEngine& e, SectionId id) noexcept {
    // The EQ's linear-phase form mixes its output with a latent dry pair, sample by sample.
    return id == section::CLEANUP || id == section::DYNAMICS ||
           (id == section::EQ && !(e.linear_eq_active && e.eq.linear));
}

void dispatch_mono_group(ChainEngine& e, std::span<const SectionId> ids, const RecordRun& run,
                         const Settings& s, std::span<RunStats> stats) noexcept {
    if (run.first == 0)
        for (const SectionId id : ids) mono_refresh(e, id, s);
    // The sums count only with a recorder (add_run_stats).
    const bool sums = e.take != nullptr;
    GroupPeaks peaks;
    std::array<RunStatsLanes, MONO_GROUP_MAX> lanes;
    MidSideSlice m;
    for (std::size_t from = 0; from < run.records.size(); from += SLICE) {
        const std::size_t n = std::min(SLICE, run.records.size() - from);
        Kernel<gather>::run(run, from, n, m);
        for (std::size_t j = 0; j < ids.size(); ++j) {
            mono_slice(e, ids[j], s, m, n, peaks);
            Kernel<section_hand_on>::run(run, from, n, m, lanes[j], j + 1 == ids.size(), sums);
        }
    }
    for (std::size_t j = 0; j < ids.size(); ++j) {
        mono_finish(e, ids[j], s, peaks);
        stats[j] = lanes[j].sums();
    }
}

void dispatch_section(ChainEngine& engine, SectionId id, SampleRecord& record,
                      const SectionContext& context) noexcept {
    switch (id) {
        case section::TONE:
            return run_tone(engine, record, context);
        case section::FX:
            return run_fx(engine, record, context);
        case section::IMAGER:
            return run_imager(engine, record, context);
        case section::CLEANUP:
            return run_cleanup(engine, record, context);
        case section::EQ:
            return run_eq(engine, record, context);
        case section::DYNAMICS:
            return run_dynamics(engine, record, context);
        case section::DOUBLER:
        case section::DELAY:
        case section::REVERB:
            return run_space(engine, id, record, context);
        case section::TUNE:
            return run_tune(engine, record, context);
        case section::PITCH_EDIT:
            return run_pitch_edit(engine, record, context);
        case section::ARP:
            return run_arp(engine, record, context);
        case section::RACK:
            return run_rack(engine, record, context);
        default:     // 11 and above 13 never reach the dispatch: orders are normalised
            return;  // stage not built yet: the sample passes unchanged
    }
}

void dispatch_run(ChainEngine& e, SectionId id, const RecordRun& run, SectionContext& ctx) noexcept {
    const auto each = [&](auto step) { each_record(e, run, ctx, step); };
    switch (id) {
        case section::TONE:
            return run_tone_records(e, run, ctx);
        case section::FX:
            return run_fx_records(e, run, ctx);
        case section::IMAGER:
            return run_imager_records(e, run, ctx);
        case section::CLEANUP:
        case section::EQ:
        case section::DYNAMICS:
            return run_mono_records(e, id, run, ctx);
        case section::DOUBLER:
        case section::DELAY:
        case section::REVERB:
            return run_space_records(e, id, run, ctx);
        case section::TUNE:
            return run_tune_records(e, run, ctx);
        case section::PITCH_EDIT:
            return run_pitch_edit_records(e, run, ctx);
        case section::ARP:
            if (arp_passes(e, ctx.settings)) return pass_records(e, run);
            return each([&](SampleRecord& r, const SectionContext& c) { run_arp(e, r, c); });
        case section::RACK:
            return run_rack_records(e, run, ctx);
        default:
            return pass_records(e, run);
    }
}

}  // namespace keld
