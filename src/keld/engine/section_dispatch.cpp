#include "keld/engine/section_dispatch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "keld/dsp/span_peak.h"
#include "keld/dsp/vec4.h"
#include "keld/engine/arp_steps.h"
#include "keld/engine/pass_records.h"
#include "keld/engine/rack_steps.h"
#include "keld/engine/record_quads.h"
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

// Runs of the mono sections go through their stage in slices of this many samples, the mids and
// sides gathered on the stack.
constexpr std::size_t SLICE = 256;

// The mids and sides of a slice of records, their input pairs kept as the dry signal.
struct MidSideSlice {
    std::array<float, SLICE> mid, side;
};

// Records from .. from + n: each pair into the dry signal, its mid and side into `m`. Four mono
// records at a time, their pairs side by side (mid_side gives a mono record's left and +0); four
// with a stereo one among them, and the rest, a record at a time, the plain form.
void gather(const RecordRun& run, std::size_t from, std::size_t n, MidSideSlice& m) noexcept {
    static_assert(sizeof(StereoSample) == 2 * sizeof(float));
    const SampleRecord* const r = run.records.data() + from;
    StereoSample* const dry = run.dry.data() + from;
    const auto one = [&](std::size_t k) {
        dry[k] = {r[k].left, r[k].right};
        const MidSide ms = mid_side(r[k]);
        m.mid[k] = ms.mid;
        m.side[k] = ms.side;
    };
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        if (any_stereo4(&r[k])) {
            for (std::size_t j = k; j < k + 4; ++j) one(j);
            continue;
        }
        const PairQuad q = pairs_of4(&r[k]);
        store_pairs4(&dry[k], q);
        store4(&m.mid[k], lefts4(q));
        store4(&m.side[k], Vec4{});
    }
    for (; k < n; ++k) one(k);
}

// put_mid_side of mid[k] and side[k] into records from + k, k < n: four records at a time, their
// pairs side by side (each lane put_mid_side's arithmetic); the rest one at a time, the plain form.
void scatter(const RecordRun& run, std::size_t from, std::size_t n, const float* mid,
             const float* side) noexcept {
    SampleRecord* const r = run.records.data() + from;
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const Vec4 md = load4(mid + k), sd = load4(side + k);
        put_pairs4(&r[k], interleave4(md + sd, md - sd));
    }
    for (; k < n; ++k) put_mid_side(r[k], {mid[k], side[k]});
}

void run_eq_records(ChainEngine& e, const RecordRun& run, const SectionContext& ctx) noexcept {
    if (run.first == 0) eq_section_refresh(e.eq, ctx.settings, e.linear_eq_active);
    if (e.eq.linear_on) {
        for (std::size_t k = 0; k < run.records.size(); ++k) {
            eq_step(e, run.records[k], ctx.settings);
            run.dry[k] = e.eq.dry;
        }
        e.latent_dry.reset();
        return;
    }
    MidSideSlice m;
    std::array<float, SLICE> out;
    for (std::size_t from = 0; from < run.records.size(); from += SLICE) {
        const std::size_t n = std::min(SLICE, run.records.size() - from);
        gather(run, from, n, m);
        record_eq_input(e, {m.mid.data(), n});
        eq_process_run(e.eq.iir, ctx.settings, {m.mid.data(), n}, {out.data(), n});
        scatter(run, from, n, out.data(), m.side.data());
    }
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

// A mono section over a run, a slice at a time: `process` works on the mids in place and the sides
// come back around it; the section's input and output peaks in the frame are raised on the way.
template <class Process>
void run_mid_in_place(const RecordRun& run, Frame& a, std::size_t in_at, std::size_t out_at,
                      Process&& process) noexcept {
    MidSideSlice m;
    for (std::size_t from = 0; from < run.records.size(); from += SLICE) {
        const std::size_t n = std::min(SLICE, run.records.size() - from);
        gather(run, from, n, m);
        const std::span<float> mid(m.mid.data(), n);
        a[in_at] = span_peak(a[in_at], mid);
        process(mid);
        a[out_at] = span_peak(a[out_at], mid);
        scatter(run, from, n, m.mid.data(), m.side.data());
    }
}

void run_cleanup_records(ChainEngine& e, const RecordRun& run, const SectionContext& ctx) noexcept {
    const Settings& s = ctx.settings;
    if (run.first == 0) cleanup_refresh(e.cleanup, s);
    Frame& a = e.peak_frame;
    CleanupPeaks peaks;
    run_mid_in_place(run, a, frame_at::CLEANUP_IN, frame_at::CLEANUP_OUT,
                     [&](std::span<float> mid) { cleanup_process_run(e.cleanup, s, mid, peaks); });
    if (s.clean_on) {
        a[frame_at::GATE_GAIN] = std::min(a[frame_at::GATE_GAIN], peaks.gate_gain);
        peak(a[frame_at::BREATH_DB], peaks.breath_db);
        peak(a[frame_at::CLICK_CHANGE], peaks.click_change);
    }
    a[frame_at::LEVELER_DB] = s.clean_on ? e.cleanup.meters.leveler_db : 0.0f;
}

void run_dynamics_records(ChainEngine& e, const RecordRun& run, const SectionContext& ctx) noexcept {
    const Settings& s = ctx.settings;
    if (run.first == 0) dynamics_refresh(e.dynamics, s);
    Frame& a = e.peak_frame;
    DynamicsPeaks peaks;
    run_mid_in_place(run, a, frame_at::DYNAMICS_IN, frame_at::DYNAMICS_OUT,
                     [&](std::span<float> mid) { dynamics_process_run(e.dynamics, s, mid, peaks); });
    // The block values hold the largest reduction of the chunk so far; a frame is shorter.
    if (s.dyn_on) {
        peak(a[frame_at::COMP1_GR], peaks.comp1);
        if (s.comp2_on) peak(a[frame_at::COMP2_GR], peaks.comp2);
        if (s.mb_on && !s.mb_compare)
            for (std::size_t b = 0; b < 3; ++b) peak(a[frame_at::MULTIBAND_GR + b], peaks.multiband[b]);
    }
    if (s.ds_on) peak(a[frame_at::DEESS_GR], peaks.deess);
}

}  // namespace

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
            return run_cleanup_records(e, run, ctx);
        case section::EQ:
            return run_eq_records(e, run, ctx);
        case section::DYNAMICS:
            return run_dynamics_records(e, run, ctx);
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
