#pragma once
// The 17 style groups LISTEN TO YOUR VOICE offers as starting points (chip label, blurb, factory
// presets in order of preference), and the two lists the voice builder scores candidates by:
// presets that suit a higher voice and presets that are rap styles. Data only. No Dear ImGui
// here. [thread-safe]

#include <array>
#include <span>
#include <string_view>

namespace keld {

struct StyleGroup {
    std::string_view name;   // the chip label
    std::string_view blurb;  // "upfront, punchy and clear."
    std::span<const std::string_view> candidates;
};

inline constexpr std::size_t STYLE_GROUP_COUNT = 17;
// Index = the listen page's style choice.
extern const std::array<StyleGroup, STYLE_GROUP_COUNT> STYLE_GROUPS;

extern const std::array<std::string_view, 28> HIGHER_VOICE_STYLES;
extern const std::array<std::string_view, 25> RAP_STYLES;

}  // namespace keld
