#include "keld/plugin/block_settings.h"

#include <algorithm>

#include "keld/plugin/shared_state.h"
#include "keld/plugin/synced_times.h"

namespace keld {

namespace {

constexpr bool bit(std::uint64_t mask, SectionId id) noexcept {
    return ((mask >> id) & 1u) != 0;
}

// Neutral mid/side voicing: side low cut at the bottom of its range, no air, no presence.
constexpr float MS_SIDE_LC_NEUTRAL_HZ = 20.0f;

}  // namespace

namespace {

template <typename T, std::size_t N, typename Out>
void load_all(const std::array<std::atomic<T>, N>& from, std::array<Out, N>& to) noexcept {
    for (std::size_t i = 0; i < N; ++i) to[i] = static_cast<Out>(from[i].load(std::memory_order_relaxed));
}

}  // namespace

BlockShared block_shared_read(const SharedState& shared) noexcept {
    constexpr auto relaxed = std::memory_order_relaxed;
    BlockShared b;
    b.solo_mask = shared.solo_mask.load(relaxed);
    b.mb_solo = shared.mb_solo.load(relaxed);
    b.img_solo = shared.img_solo.load(relaxed);
    b.compare_mask = shared.compare_mask.load(relaxed);
    b.level_match = shared.level_match.reference.load(relaxed);
    b.offline = shared.offline.load(relaxed) != 0;
    b.arp_stopped = shared.arp_stopped.load(relaxed) != 0;
    load_all(shared.chain_order, b.chain_order);
    load_all(shared.tempo_sync.rows, b.time_sync);
    for (std::size_t k = 0; k < COPY_COUNT && k < shared.tempo_sync.copy_rows.size(); ++k) {
        load_all(shared.tempo_sync.copy_rows[k], b.copy_time_sync[k]);
    }
    return b;
}

void apply_solo_mask(Settings& s, std::uint64_t mask) noexcept {
    if (!bit(mask, section::CLEANUP)) s.clean_on = false;
    if (!bit(mask, section::EQ)) s.eq_on = false;
    if (!bit(mask, section::DYNAMICS)) {
        s.dyn_on = false;
        s.ds_on = false;
        s.rider_mode = 0;
    }
    if (!bit(mask, section::TONE)) s.tone_on = false;
    if (!bit(mask, section::FX)) s.fx_on = false;
    if (!bit(mask, section::RACK)) s.rack_on = false;
    if (!bit(mask, section::DOUBLER)) s.dbl_on = false;
    if (!bit(mask, section::DELAY)) {
        s.dly_on = false;
        s.athrow_mode = 0;
    }
    if (!bit(mask, section::REVERB)) s.rev_on = false;
    if (!bit(mask, section::IMAGER)) {
        s.img_on = false;
        s.ms_side_lc = MS_SIDE_LC_NEUTRAL_HZ;
        s.ms_side_air = 0.0f;
        s.ms_mid_pres = 0.0f;
    }
    if (!bit(mask, section::ARP)) s.arp.on = false;

    const bool tune = bit(mask, section::TUNE);
    if (!bit(mask, section::HARMONY)) {
        for (HarmVoice& v : s.tune.harm) v.on = false;
        if (tune) return;
        s.tune.enabled = false;
    } else {
        if (tune) return;
        // Harmony soloed without tune: the tuner only tracks pitch for the voices.
        s.tune.enabled = true;
        s.tune.amount = 0.0f;
        s.tune.vib_depth = 0.0f;
        s.tune.shift = 0.0f;
        s.tune.formant = 0.0f;
        s.tune.oct_down = 0.0f;
        s.tune.oct_up = 0.0f;
    }
    if (!bit(mask, section::PITCH_EDIT)) s.pitch_edit_on = false;
}

Settings block_settings(const BlockContext& ctx, SnapshotSource& src, const BlockShared& shared) noexcept {
    const ParamHandles& p = src.params;
    double tempo = ctx.host_tempo;
    double fx_tempo = 0.0;  // 0: the engine follows the host tempo
    if (ctx.lead_tempo.active) {
        tempo = fx_tempo = ctx.lead_tempo.bpm;
    } else if (p.on(param_slot("tmpown"))) {
        tempo = fx_tempo = p.value(param_slot("tmpbpm"));
    }

    Settings s = settings_with_sync_times(src, shared.chain_order, shared.time_sync, tempo);
    s.fx_tempo = fx_tempo;
    s.cmp_ref = s.lmatch && !shared.offline ? shared.level_match : 0.0f;
    if (shared.solo_mask != 0) apply_solo_mask(s, shared.solo_mask);
    s.mb_solo = shared.mb_solo;
    s.img_solo = shared.img_solo;
    s.mb_compare = (shared.compare_mask & 1u) != 0;
    s.img_compare = (shared.compare_mask & 2u) != 0;
    if (ctx.lead_found) {
        s.bus_duck_db = p.value(param_slot("busduck"));
        s.bus_carve = p.pct(param_slot("buscarve"));
        s.bus_lead = ctx.lead_readings[0];
        s.bus_lead_pres = ctx.lead_readings[1];
        if (p.on(param_slot("buskey"))) {
            s.tune.key = ctx.lead_key;
            s.tune.mask = ctx.lead_note_map;
        }
    }
    if (ctx.render_best) s.oversample = true;
    s.tune.held = ctx.live_notes;
    s.arp.held = ctx.arp_notes;
    if (shared.arp_stopped) s.arp.on = false;
    s.arp.played = ctx.played;
    s.arp.played_n = ctx.played_n;
    s.capture_on = ctx.capture;
    s.cpu_probe = ctx.probe;
    return s;
}

void copy_settings(std::array<std::optional<Settings>, COPY_COUNT>& out, const CopyFlags& flags,
                   std::array<SnapshotSource*, COPY_COUNT> copies, const BlockShared& shared,
                   double host_tempo, LeadTempo lead_tempo, const Settings& main) noexcept {
    // The plug-in's own tempo is not used for copies: they follow the lead or the host.
    const double tempo = lead_tempo.active ? lead_tempo.bpm : host_tempo;
    for (std::size_t k = 0; k < COPY_COUNT; ++k) {
        const auto& f = flags[k];
        const bool any = std::find(f.begin(), f.end(), true) != f.end();
        if (!any || copies[k] == nullptr) {
            out[k].reset();
            continue;
        }

        Settings& c = out[k].emplace(
            settings_with_sync_times(*copies[k], shared.chain_order, shared.copy_time_sync[k], tempo));
        c.fx_tempo = main.fx_tempo;
        c.bypass = main.bypass;
        c.duck_from_sc = main.duck_from_sc;

        copy_keep_slots(c, f);

        // What a copy never runs.
        c.arp.on = false;
        c.tune.enabled = false;
        c.tune.harm_enabled = false;
        c.out_mode = 0;
        c.rider_mode = 0;
        c.athrow_mode = 0;
        for (bool* off : {&c.clean_on, &c.eq_linear, &c.img_on, &c.lim_on, &c.dbl_on, &c.oversample,
                          &c.true_peak, &c.lmatch, &c.freeze, &c.auto_center, &c.match_on, &c.pocket_on,
                          &c.pitch_edit_on, &c.capture_on, &c.cpu_probe}) {
            *off = false;
        }
        c.mix = 1.0f;
        c.cmp_ref = 0.0f;
        c.ms_side_lc = 0.0f;
        c.ms_side_air = 0.0f;
        c.ms_mid_pres = 0.0f;
        c.bus_duck_db = 0.0f;
        c.bus_carve = 0.0f;
        c.auto_loud.reset();
        c.stage_opts.fill(CopyOpt{});
    }
}

}  // namespace keld
