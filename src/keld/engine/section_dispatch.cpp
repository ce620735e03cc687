#include "keld/engine/section_dispatch.h"

#include <atomic>
#include <cstdint>

#include "keld/engine/arp_steps.h"
#include "keld/engine/rack_steps.h"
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

void run_cleanup(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    if (ctx.index == 0) cleanup_refresh(e.cleanup, ctx.settings);
    const MidSide in = mid_side(r);
    put_mid_side(r, {cleanup_process(e.cleanup, ctx.settings, in.mid), in.side});
}

// The EQ's input, for the editor's before-and-after display: into the live engine's recorder, or
// into a section copy's own history ring.
void record_eq_input(ChainEngine& e, float x) noexcept {
    constexpr auto relaxed = std::memory_order_relaxed;
    if (e.take) {
        const std::uint64_t pos = e.take->eq_ring_pos.load(relaxed);
        e.take->eq_ring[pos % TAKE_EQ_RING].store(x, relaxed);
        e.take->eq_ring_pos.store(pos + 1, relaxed);
    } else if (e.history_handle && !e.history_handle->ring.empty()) {
        PitchHistory& h = *e.history_handle;
        const std::uint64_t pos = h.ring_writes.load(relaxed);
        h.ring[pos % h.ring.size()].store(x, relaxed);
        h.ring_writes.store(pos + 1, relaxed);
    }
}

void run_eq(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    if (ctx.index == 0) eq_section_refresh(e.eq, ctx.settings, e.linear_eq_active);
    if (e.eq.linear_on) {
        eq_section_dry(e.eq, {r.left, r.right});
        e.latent_dry = e.eq.dry;
    }
    const MidSide in = mid_side(r);
    record_eq_input(e, in.mid);
    put_mid_side(r, eq_section_process(e.eq, ctx.settings, in));
}

void run_dynamics(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    if (ctx.index == 0) dynamics_refresh(e.dynamics, ctx.settings);
    const MidSide in = mid_side(r);
    put_mid_side(r, {dynamics_process(e.dynamics, ctx.settings, in.mid), in.side});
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

}  // namespace keld
