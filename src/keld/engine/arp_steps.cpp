#include "keld/engine/arp_steps.h"

#include <algorithm>
#include <ranges>

#include "keld/engine/chain_engine.h"
#include "keld/engine/chain_latency.h"
#include "keld/records/section_order.h"
#include "keld/stages/tone/os_path.h"

namespace keld {
namespace {

// Samples the chain is late at the arpeggiator's input. The linear-phase EQ counts once.
std::uint64_t latency_ahead(const ChainEngine& e, const Settings& s) noexcept {
    const auto arp = std::ranges::find(s.order, section::ARP);
    std::uint64_t d = e.restore_latency + eq_latency_before(e.linear_eq_active, s.order, section::ARP);
    const std::uint64_t os = e.oversampling_latency;
    for (auto it = s.order.begin(); it != arp; ++it) {
        if (*it == section::TONE && os != 0) d += os + (e.tone_4x ? OS_FOUR_X_EXTRA : 0);
        if (*it == section::FX && os != 0) d += os + (e.fx_4x ? OS_FOUR_X_EXTRA : 0);
        if (*it == section::TUNE && !e.tuner_bypassed && e.tune.built) d += e.tune.main.latency;
    }
    return d;
}

}  // namespace

ArpSection arp_section_new(float rate, std::uint64_t quality_mode, bool main_engine,
                           std::size_t max_latency) {
    ArpSection a;
    if (!main_engine) return a;
    a.built = true;
    a.state = arp_state_new(rate, quality_mode);
    for (StemDelay& d : a.stem_rings) d = stem_delay_new(max_latency + 2);
    a.stem = std::make_unique<ArpStemLanes>();
    return a;
}

void arp_section_reset(ArpSection& a) noexcept {
    if (!a.built) return;
    arp_state_reset(a.state);
    for (StemDelay& d : a.stem_rings) stem_delay_clear(d);
    std::construct_at(a.stem.get());
    a.stem_silent = {};
    a.ahead = 0;
}

void arp_block(ChainEngine& e, const Settings& s) noexcept {
    ArpSection& a = e.arp;
    if (!a.built) return;
    const bool on = s.arp.on;
    const std::uint64_t wanted = on && a.state.compensate ? a.state.latency : 0;
    if (wanted != e.arp_latency || (on && !e.arp_was_on)) {
        e.arp_latency = wanted;
        arp_state_reset(a.state);
    }
    e.arp_was_on = on;
    a.ahead = latency_ahead(e, s);
    a.stem_delay =
        std::min<std::uint64_t>(delay_to_output(e, s, section::ARP), a.stem_rings[0].ring.buffer.size() - 1);
}

void arp_prime(ChainEngine& e, bool on) noexcept {
    if (!e.arp.built) return;
    e.arp_latency = on && e.arp.state.compensate ? e.arp.state.latency : 0;
    e.arp_was_on = on;
}

void run_arp(ChainEngine& e, SampleRecord& r, const SectionContext& ctx) noexcept {
    ArpSection& a = e.arp;
    if (!a.built) return;
    const bool on = ctx.settings.arp.on;
    if (on) {
        const double beats = r.beat - static_cast<double>(a.ahead) * ctx.tempo / 60.0 / e.sample_rate;
        const StereoSample out =
            arp_process(a.state, r.left, r.right, ctx.settings.arp, ctx.playing, beats, ctx.tempo);
        // Placement and stage options mix against the dry pair the arpeggiator delayed.
        e.latent_dry = StereoSample{a.state.dry_out_l, a.state.dry_out_r};
        r.left = out.left;
        r.right = out.right;
        r.stereo = true;
        // The wet pair as it leaves the section; the stem delays take it to the main output.
        if (e.stem_outputs_on) {
            a.stem->left[ctx.index] = a.state.wet_l;
            a.stem->right[ctx.index] = a.state.wet_r;
        }
    }
}

bool arp_passes(const ChainEngine& e, const Settings& s) noexcept {
    return !e.arp.built || !s.arp.on;
}

bool arp_stem_silent(const ChainEngine& e, std::size_t c) noexcept {
    return c < 2 && e.arp.stem_silent[c];
}

void arp_stems_finish(ArpSection& a, bool on, std::size_t n) noexcept {
    if (!a.built) return;
    const std::array<std::span<float>, 2> lanes{std::span(a.stem->left).first(n),
                                                std::span(a.stem->right).first(n)};
    for (std::size_t c = 0; c < 2; ++c) {
        if (!on) std::ranges::fill(lanes[c], 0.0f);  // silence while the section is off
        a.stem_silent[c] = stem_delay_run(a.stem_rings[c], lanes[c], a.stem_delay, !on);
    }
}

void arp_stems_sleep(ArpSection& a) noexcept {
    a.stem_silent.fill(true);
}

ArpReadout arp_readout(const ChainEngine& e) noexcept {
    ArpReadout out;
    const ArpState& st = e.arp.state;
    if (!e.arp.built || !e.arp_was_on) return out;
    out.sung = st.tuner.voiced;
    out.input_level = st.follow;
    if (st.voice_count == 0) return out;
    out.count = static_cast<std::uint8_t>(std::min<std::uint64_t>(st.voice_count, ARP_VOICES));
    for (std::size_t k = 0; k < out.count; ++k) out.gate = std::max(out.gate, st.env[k]);
    std::copy(st.glided.begin(), st.glided.end(), out.notes.begin());
    out.gate = std::clamp(out.gate, 0.0f, 1.0f);
    out.step = static_cast<std::int64_t>(st.shown_step);
    return out;
}

std::span<const float> arp_stem(const ChainEngine& e, std::size_t c, std::size_t n) noexcept {
    if (!e.arp.stem || c > 1) return {};
    return std::span<const float>(c == 0 ? e.arp.stem->left : e.arp.stem->right)
        .first(std::min(n, MAX_CHUNK));
}

}  // namespace keld
