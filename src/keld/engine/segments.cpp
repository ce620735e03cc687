#include "keld/engine/segments.h"

#include <algorithm>

namespace keld {

int tap_position(std::uint8_t tap, const ChainOrder& order) noexcept {
    switch (tap) {
        case TAP_OFF:
            return -1;
        case TAP_BEFORE_FIRST:
            return 0;
        case TAP_AFTER_LAST:
            return static_cast<int>(ORDER_LENGTH);
        default: {
            // Directly after the section; after the last position when the section is not in the order.
            const auto at = order_position(order, tap);
            return at ? static_cast<int>(*at) + 1 : static_cast<int>(ORDER_LENGTH);
        }
    }
}

bool section_on(const Settings& s, SectionId id) noexcept {
    switch (id) {
        case section::CLEANUP:
            return s.clean_on;
        case section::EQ:
            return s.eq_on;
        case section::DYNAMICS:
            return s.dyn_on || s.ds_on || s.comp2_on || s.mb_on || s.sm_on;
        case section::TUNE:
            return s.tune.enabled;
        case section::TONE:
            return s.tone_on;
        case section::FX:
            return s.fx_on;
        case section::RACK:
            return s.rack_on;
        case section::DOUBLER:
            return s.dbl_on;
        case section::DELAY:
            return s.dly_on;
        case section::REVERB:
            return s.rev_on;
        case section::IMAGER:
            return s.img_on;
        case section::HARMONY:
            return s.tune.harm_enabled;
        case section::PITCH_EDIT:
            return s.pitch_edit_on;
        case section::ARP:
            return s.arp.on;
        default:
            return false;
    }
}

PositionList chain_positions(const ChainEngine& engine, const Settings& settings) noexcept {
    PositionList list;
    for (SectionId id : settings.order) {
        if (engine.copy_index != 0 && !(copy_runs(id) && section_on(settings, id))) continue;
        list.ids[list.count++] = id;
    }
    return list;
}

Segments chain_segments(const ChainEngine& engine, const PositionList& positions) noexcept {
    // Which of the 14 possible tap positions (0 .. 13) are used this block.
    std::array<bool, ORDER_LENGTH + 1> used{};
    if (engine.copy_index == 0) {
        ChainOrder order = DEFAULT_ORDER;
        std::copy_n(positions.ids.begin(), ORDER_LENGTH, order.begin());
        const std::size_t copies = std::min(engine.copies.size(), COPY_COUNT);
        for (std::size_t c = 0; c < copies; ++c) {
            if (!engine.copy_settings[c]) continue;
            for (std::uint8_t tap : engine.copy_anchor[c]) {
                const int at = tap_position(tap, order);
                if (at >= 0) used[static_cast<std::size_t>(at)] = true;
            }
        }
    }
    Segments seg;
    seg.bounds[0] = 0;
    for (std::size_t at = 0; at < used.size(); ++at) {
        if (used[at]) seg.bounds[++seg.count] = static_cast<std::uint8_t>(at);
    }
    seg.bounds[++seg.count] = static_cast<std::uint8_t>(positions.count);
    return seg;
}

}  // namespace keld
