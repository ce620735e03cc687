#include "keld/engine/block_publish.h"

#include <algorithm>
#include <cmath>

#include "keld/engine/rack_steps.h"

namespace keld {
namespace {

constexpr float ACTIVITY_MOVE = 0.2f;
constexpr float HELD_FALL = 0.92f;  // per block
constexpr double SHARE_KEEP = 0.7;  // published shares move 30 % towards each new measurement

// Main-chain CPU values 1 .. 11: the sections each one times.
struct CpuGroup {
    std::array<SectionId, 3> ids;
    std::size_t count;
};
constexpr std::array<CpuGroup, 11> CPU_GROUPS{{
    {{section::CLEANUP}, 1},
    {{section::EQ}, 1},
    {{section::DYNAMICS}, 1},
    {{section::TUNE, section::HARMONY}, 2},
    {{section::TONE}, 1},
    {{section::FX}, 1},
    {{section::RACK}, 1},
    {{section::DOUBLER, section::DELAY, section::REVERB}, 3},
    {{section::IMAGER}, 1},
    {{}, 0},  // the output pass
    {{section::ARP}, 1},
}};
constexpr std::size_t CPU_OUTPUT_GROUP = 9;
static_assert(1 + CPU_GROUPS.size() + COPY_COUNT * COPY_SLOTS == CPU_VALUE_COUNT);

void cpu_shares(ChainEngine& e, std::size_t n) noexcept {
    const double block_s = static_cast<double>(n) / e.sample_rate;
    for (std::size_t g = 0; g < CPU_GROUPS.size(); ++g) {
        double seconds = g == CPU_OUTPUT_GROUP ? e.output_seconds : 0.0;
        for (std::size_t k = 0; k < CPU_GROUPS[g].count; ++k)
            seconds += e.section_seconds[CPU_GROUPS[g].ids[k]];
        float& share = e.meters.cpu[1 + g];
        share = static_cast<float>(SHARE_KEEP * share + (1.0 - SHARE_KEEP) * (seconds / block_s * 100.0));
    }
    // 12 + 7 x copy + slot: the copies' runs at their taps.
    for (std::size_t c = 0; c < COPY_COUNT; ++c) {
        for (std::size_t slot = 0; slot < COPY_SLOTS; ++slot) {
            float& share = e.meters.cpu[1 + CPU_GROUPS.size() + COPY_SLOTS * c + slot];
            share = static_cast<float>(SHARE_KEEP * share +
                                       (1.0 - SHARE_KEEP) * (e.copy_seconds[c][slot] / block_s * 100.0));
        }
    }
}

void section_activity(ChainEngine& e, TakeRecorder& take) noexcept {
    for (SectionId id = 0; id < SECTION_COUNT; ++id) {
        if (e.activity_in[id] > 1e-9f) {
            const float a = std::min(std::sqrt(e.activity_change[id] / e.activity_in[id]), 1.0f);
            auto& cell = take.section_activity[id];
            const float v = cell.load(std::memory_order_relaxed);
            cell.store(v + ACTIVITY_MOVE * (a - v), std::memory_order_relaxed);
        }
        e.activity_in[id] = e.activity_change[id] = 0.0f;
    }
}

// The de-esser's eight bands and the smoother's twenty regions with their held maxima, which then
// fall by 0.92 per block.
void dynamics_meters(DynamicsState& d, TakeRecorder& take) noexcept {
    static_assert(DYN_METER_COUNT == SMART_BANDS && SMOOTH_METER_COUNT == SMOOTH_BANDS);
    for (std::size_t k = 0; k < SMART_BANDS; ++k) {
        take.dyn_meters[k].store(d.smart.smoothed[k], std::memory_order_relaxed);
        take.dyn_meters_held[k].store(d.smart.held[k], std::memory_order_relaxed);
        d.smart.held[k] *= HELD_FALL;
    }
    for (std::size_t k = 0; k < SMOOTH_BANDS; ++k) {
        take.smooth_meters[k].store(d.smooth.smoothed[k], std::memory_order_relaxed);
        take.smooth_meters_held[k].store(d.smooth.held[k], std::memory_order_relaxed);
        d.smooth.held[k] *= HELD_FALL;
    }
}

void pocket_values(const OutputStage& o, const Settings& s, TakeRecorder& take) noexcept {
    for (std::size_t k = 0; k < POCKET_BANDS; ++k) {
        take.pocket_lift[k].store(s.pocket_on ? o.pocket.boost[k] : 0.0f, std::memory_order_relaxed);
        take.pocket_cover[k].store(s.pocket_on ? o.pocket.masking[k] : POCKET_COVER_FLOOR_DB,
                                   std::memory_order_relaxed);
    }
}

void section_meters(const ChainEngine& e, const Settings& s, BlockMeters& m) noexcept {
    static_assert(METER_EQ_BANDS == EQ_BANDS);
    const CleanupMeters& c = e.cleanup.meters;
    const bool clean = s.clean_on;
    m.gate_open = clean ? c.gate_gain : 1.0f;
    m.gate_level_db = clean ? c.gate_level_max_db : NO_GATE_READING_DB;
    m.leveler_db = clean ? c.leveler_db : 0.0f;
    m.breath_db = clean ? c.breath_db : 0.0f;
    const DynamicsMeters& d = e.dynamics.meters;
    m.comp1_gr = d.comp1_block;
    m.comp2_gr = d.comp2_block;
    m.deess_gr = d.deess_block;
    m.band_gains = d.mb_block;
    m.eq_dyn_gains = e.eq.iir.dyn_applied;
}

}  // namespace

void publish_block(ChainEngine& e, const Settings& s, std::size_t n, BlockFacts facts) noexcept {
    if (facts.profiled) cpu_shares(e, n);
    section_meters(e, s, e.meters);
    if (!e.take) return;
    TakeRecorder& take = *e.take;
    dynamics_meters(e.dynamics, take);
    section_activity(e, take);
    rack_publish(e.rack, take);
    publish_transport(e, facts);
    pocket_values(e.output, s, take);
    live_analysis_publish(e.live, take, n);
}

void publish_transport(ChainEngine& e, BlockFacts facts) noexcept {
    if (!e.take) return;
    TakeRecorder& take = *e.take;
    take.sample_rate.store(e.sample_rate, std::memory_order_relaxed);
    take.sidechain_connected.store(facts.sidechain ? 1 : 0, std::memory_order_relaxed);
    take.transport_running.store(facts.position ? 1 : 0, std::memory_order_relaxed);
    if (facts.position)
        take.position_offset.store(static_cast<float>(std::max(*facts.position, 0.0)),
                                   std::memory_order_relaxed);
}

}  // namespace keld
