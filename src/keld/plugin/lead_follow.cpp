#include "keld/plugin/lead_follow.h"

#include <algorithm>
#include <cmath>

namespace keld {

std::array<std::optional<std::size_t>, FOLLOW_VALUE_COUNT> follow_param_indices(
    std::span<const ParamIndexEntry> index) noexcept {
    std::array<std::optional<std::size_t>, FOLLOW_VALUE_COUNT> out{};
    for (std::size_t i = 0; i < FOLLOW_VALUE_COUNT; ++i) out[i] = param_index_of(index, FOLLOW_PARAM_IDS[i]);
    return out;
}

FollowResult follow_lead_sound(FollowState& state, bool enabled, float amount, const FollowValues& own,
                               const FollowValues& lead) noexcept {
    FollowResult out{};
    const bool lead_finite = std::ranges::all_of(lead, [](float v) { return std::isfinite(v); });
    if (!enabled || !(amount > 0.0f) || !lead_finite) {
        state.started = false;
        return out;
    }
    if (!state.started) {
        state.started = true;
        state.anchor = lead;
        state.base = own;
        state.last = own;
        return out;
    }
    for (std::size_t i = 0; i < FOLLOW_VALUE_COUNT; ++i) {
        // A NaN own value fails every comparison: never shifted, never written.
        if (std::abs(own[i] - state.last[i]) > FOLLOW_EPSILON) state.base[i] += own[i] - state.last[i];
        const float d = std::clamp(state.base[i] + (lead[i] - state.anchor[i]) * amount, 0.0f, 1.0f);
        if (std::abs(d - own[i]) > FOLLOW_EPSILON) out[i] = d;
        state.last[i] = d;
    }
    return out;
}

}  // namespace keld
