#pragma once
// The two lists the voice builder scores a style group's candidates by: presets that suit a higher
// voice and presets that are rap styles. The style groups themselves are the genre recipes
// (presets/randomize.h): LISTEN TO YOUR VOICE and RANDOMIZE offer the same 17. Data only. No Dear
// ImGui here. [thread-safe]

#include <array>
#include <string_view>

namespace keld {

extern const std::array<std::string_view, 28> HIGHER_VOICE_STYLES;
extern const std::array<std::string_view, 25> RAP_STYLES;

}  // namespace keld
