#include "keld/engine/section_copies.h"

#include <algorithm>

#include "keld/engine/copy_mix.h"
#include "keld/engine/segments.h"

namespace keld {

Settings copy_slot_settings(const Settings& copy, std::size_t slot) noexcept {
    Settings s = copy;
    const SectionId keep = COPY_SLOT_SECTIONS[slot];
    s.eq_on = copy.eq_on && keep == section::EQ;
    const bool dynamics = keep == section::DYNAMICS;
    s.dyn_on = copy.dyn_on && dynamics;
    s.ds_on = copy.ds_on && dynamics;
    s.comp2_on = copy.comp2_on && dynamics;
    s.mb_on = copy.mb_on && dynamics;
    s.sm_on = copy.sm_on && dynamics;
    s.tone_on = copy.tone_on && keep == section::TONE;
    s.fx_on = copy.fx_on && keep == section::FX;
    s.rack_on = copy.rack_on && keep == section::RACK;
    s.dly_on = copy.dly_on && keep == section::DELAY;
    s.rev_on = copy.rev_on && keep == section::REVERB;
    s.space_on = copy.space_on && (keep == section::DELAY || keep == section::REVERB);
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
            const Settings slot_settings = copy_slot_settings(*e.copy_settings[c], slot);
            std::copy_n(lanes.left.begin(), n, dry.left.begin());
            std::copy_n(lanes.right.begin(), n, dry.right.begin());
            chain_process(*e.copies[c], {lanes.left.data(), n}, {lanes.right.data(), n}, std::nullopt,
                          slot_settings, tempo, position);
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
