#include "keld/engine/section_copies.h"

#include <algorithm>
#include <chrono>

#include "keld/engine/copy_mix.h"
#include "keld/engine/segments.h"

namespace keld {

void copy_keep_slots(Settings& s, const CopySlotFlags& keep) noexcept {
    const auto kept = [&](SectionId id) {
        const auto* at = std::find(COPY_SLOT_SECTIONS.begin(), COPY_SLOT_SECTIONS.end(), id);
        return keep[static_cast<std::size_t>(at - COPY_SLOT_SECTIONS.begin())];
    };
    s.eq_on = s.eq_on && kept(section::EQ);
    const bool dynamics = kept(section::DYNAMICS);
    s.dyn_on = s.dyn_on && dynamics;
    s.ds_on = s.ds_on && dynamics;
    s.comp2_on = s.comp2_on && dynamics;
    s.mb_on = s.mb_on && dynamics;
    s.sm_on = s.sm_on && dynamics;
    s.tone_on = s.tone_on && kept(section::TONE);
    s.fx_on = s.fx_on && kept(section::FX);
    s.rack_on = s.rack_on && kept(section::RACK);
    s.dly_on = s.dly_on && kept(section::DELAY);
    s.rev_on = s.rev_on && kept(section::REVERB);
    s.space_on = s.space_on && (kept(section::DELAY) || kept(section::REVERB));
}

Settings copy_slot_settings(const Settings& copy, std::size_t slot) noexcept {
    Settings s = copy;
    CopySlotFlags keep{};
    keep[slot] = true;
    copy_keep_slots(s, keep);
    return s;
}

void run_copies_at(ChainEngine& e, std::size_t boundary, const ChainOrder& order, std::size_t n,
                   std::optional<Sidechain> sc, double tempo, std::optional<double> position) noexcept {
    if (e.simple_chain || !e.control || !e.copy_dry) return;
    ControlLanes& lanes = *e.control;
    CopyDry& dry = *e.copy_dry;
    const float note = e.tuner_voiced ? e.tuner_note : 0.0f;
    const std::size_t copies = std::min(e.copies.size(), COPY_COUNT);
    for (std::size_t c = 0; c < copies; ++c) {
        if (!e.copy_settings[c]) continue;
        for (std::size_t slot = 0; slot < COPY_SLOTS; ++slot) {
            if (tap_position(e.copy_anchor[c][slot], order) != static_cast<int>(boundary)) continue;
            // A delay or reverb slot whose buffers are still on their way leaves the signal as it is.
            const SectionId id = COPY_SLOT_SECTIONS[slot];
            if ((id == section::DELAY || id == section::REVERB) && !space_built(e.copies[c]->space)) continue;
            const Settings slot_settings = copy_slot_settings(*e.copy_settings[c], slot);
            std::copy_n(lanes.left.begin(), n, dry.left.begin());
            std::copy_n(lanes.right.begin(), n, dry.right.begin());
            const auto start = std::chrono::steady_clock::now();
            chain_process(*e.copies[c], {lanes.left.data(), n}, {lanes.right.data(), n}, std::nullopt,
                          slot_settings, tempo, position);
            e.copy_seconds[c][slot] +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::fill_n(lanes.stereo.begin(), n, std::uint8_t{1});

            const CopyOpt& opt = e.copy_opts[c][slot];
            if (copy_opt_neutral(opt)) continue;  // the copy's output simply replaces the signal
            CopyMixState& state = e.copy_mix[c][slot];
            for (std::size_t i = 0; i < n; ++i) {
                const float side = sc ? (sc->left[i] + sc->right[i]) * 0.5f : 0.0f;
                const StereoSample out = mix_copy(opt, state, e.copy_coefs, {dry.left[i], dry.right[i]},
                                                  {lanes.left[i], lanes.right[i]}, note, side);
                lanes.left[i] = out.left;
                lanes.right[i] = out.right;
            }
        }
    }
}

}  // namespace keld
