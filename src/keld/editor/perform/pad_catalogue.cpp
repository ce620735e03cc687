/*
 * Looks up named pads and turns a catalogue row into pads ready for the board. Both work on
 * constant tables, and only the conversion makes copies.
 */
#include "keld/editor/perform/pad_catalogue.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "keld/editor/perform/pad_kits.h"

namespace keld {

const NamedPad* find_named_pad(std::string_view name) noexcept {
    const auto it = std::ranges::find(NAMED_PADS, name, &NamedPad::name);
    // The result points into the constant table, so the caller doesn't own it and it never
    // dangles.
    return it == NAMED_PADS.end() ? nullptr : &*it;
}

std::vector<PadConfig> pads_from_catalogue_row(const CatalogueRow& row) {
    std::vector<PadConfig> pads;
    pads.reserve(row.pads.size());
    for (const CatalogueEntry& e : row.pads) {
        const std::array<float, 3> defaults = pad_effect_defaults(e.effect);
        // Each knob falls back by itself: a row with only a set keeps that value and takes b and c
        // from the effect.
        const auto knob = [&](float stored, std::size_t k) {
            return std::isfinite(stored) ? stored : defaults[k];
        };
        pads.push_back({.effect = e.effect,
                        .a = knob(e.a, 0),
                        .b = knob(e.b, 1),
                        .c = knob(e.c, 2),
                        .mix = 1.0f,
                        .name = std::string(e.name),
                        .color = e.color});
    }
    return pads;
}

}  // namespace keld
