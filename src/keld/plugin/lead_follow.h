#pragma once
// A backing instance of the vocal bus following the lead's sound: twelve tone and space controls
// move by the lead's change since the follow started, scaled by "busfollow", from wherever the
// backing's own controls stood. A user move on the backing shifts the follow's base.

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "keld/plugin/link_registry.h"
#include "keld/plugin/param_index.h"

namespace keld {

// The followed controls, in the order the lead publishes them.
inline constexpr std::array<std::string_view, FOLLOW_VALUE_COUNT> FOLLOW_PARAM_IDS{
    "air", "pres", "low", "tilt", "drive", "rev", "rsize", "rpre", "rdamp", "dly", "dlyfb", "dbl"};

inline constexpr float FOLLOW_EPSILON = 1e-6f;  // smaller differences count as none

using FollowValues = std::array<float, FOLLOW_VALUE_COUNT>;  // normalised
using FollowResult = std::array<std::optional<float>, FOLLOW_VALUE_COUNT>;

struct FollowState {
    FollowValues anchor{};  // the lead's values when the follow started
    FollowValues base{};    // the backing's own then, shifted by every user move
    FollowValues last{};    // what this instance last wrote or saw
    bool started = false;
};

// The parameter index of each followed control; none for an id the map lacks. [thread-safe]
[[nodiscard]] std::array<std::optional<std::size_t>, FOLLOW_VALUE_COUNT> follow_param_indices(
    std::span<const ParamIndexEntry> index) noexcept;

// The values to set this block (none: leave it). `own` holds NaN for a control without a
// parameter; `amount` is "busfollow" / 100. The first enabled block only records; a disabled
// call only ends the follow and never reads `own`. [audio-thread]
[[nodiscard]] FollowResult follow_lead_sound(FollowState& state, bool enabled, float amount,
                                             const FollowValues& own, const FollowValues& lead) noexcept;

}  // namespace keld
