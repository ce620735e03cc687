#pragma once
// The CPU meter's numbers, without drawing: the eleven groups' captions, the scale the bars share
// and how full each bar is. [thread-safe]

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace keld {

inline constexpr std::size_t CPU_GROUP_COUNT = 11;
inline constexpr std::array<std::string_view, CPU_GROUP_COUNT> CPU_GROUP_CAPTIONS{
    "Cleanup", "EQ", "Dynamics", "Tune+Harm", "Tone", "FX", "Rack", "Space", "Imager", "Output", "Arp"};

// The largest of 1 and the shares (percent); a share that is not a number is ignored, so small
// loads are drawn against 1 % rather than blown up to full bars.
[[nodiscard]] float cpu_meter_scale(std::span<const float> shares) noexcept;

// The filled part of a bar, 0..1: share / scale; negative or not-a-number shares are empty.
[[nodiscard]] float cpu_bar_fill(float share, float scale) noexcept;

}  // namespace keld
