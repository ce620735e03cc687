/*
 * Serves one effect's factory presets in display order and tells which of them a slot's current
 * knobs and mix correspond to. The sorted lists hold pointers into RACK_PRESETS and live until the
 * program ends, so the spans handed out stay valid. An index from the matcher counts within the
 * span it was given, not within the table.
 */
#include "keld/presets/rack_presets.h"

#include <algorithm>
#include <cmath>

#include "platform/text.h"

namespace keld {

namespace {

constexpr std::size_t EFFECT_COUNT = RACK_PRESET_COUNT / RACK_PRESETS_PER_EFFECT;  // 32

using SortedEffect = std::array<const RackPreset*, RACK_PRESETS_PER_EFFECT>;

bool name_before(const RackPreset* a, const RackPreset* b) {
    const std::string la = platform::ascii_lower(a->name);
    const std::string lb = platform::ascii_lower(b->name);
    return la != lb ? la < lb : a->name < b->name;
}

// Built once, on first use: each effect's presets in the order the lists show them.
const std::array<SortedEffect, EFFECT_COUNT>& sorted_effects() {
    static const std::array<SortedEffect, EFFECT_COUNT> sorted = [] {
        std::array<SortedEffect, EFFECT_COUNT> lists{};
        std::array<std::size_t, EFFECT_COUNT> filled{};
        for (const RackPreset& preset : RACK_PRESETS) {
            // Kind 0 wraps to a huge index because the subtraction is unsigned, so the single
            // bound test below drops it together with kinds above 32.
            const std::size_t e = preset.kind - 1u;
            if (e < EFFECT_COUNT && filled[e] < RACK_PRESETS_PER_EFFECT) lists[e][filled[e]++] = &preset;
        }
        // The comparison reads through every pointer, so the table must fill all 25 places of each
        // kind.
        for (SortedEffect& list : lists) std::stable_sort(list.begin(), list.end(), name_before);
        return lists;
    }();
    return sorted;
}

}  // namespace

std::span<const RackPreset* const> rack_effect_presets(std::uint64_t kind) {
    if (kind < 1 || kind > EFFECT_COUNT) return {};
    return sorted_effects()[kind - 1];
}

std::optional<std::size_t> rack_preset_match(std::span<const RackPreset* const> presets,
                                             const std::array<float, 6>& values, float mix) {
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const RackPreset& p = *presets[i];
        // A mix of 99.5 matches a stored 100; 99 does not.
        bool near = std::fabs(p.mix - mix) < RACK_PRESET_MIX_TOLERANCE;
        for (std::size_t k = 0; near && k < values.size(); ++k)
            near = std::fabs(p.values[k] - values[k]) < RACK_PRESET_VALUE_TOLERANCE;
        if (near) return i;
    }
    return std::nullopt;
}

}  // namespace keld
