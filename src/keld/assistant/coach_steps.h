#pragma once
// COACH ME: eight fixed steps that build a vocal chain, from the voice and its level to loudness
// and safety. Each explains one section, names its tab and offers a "Do it for me" setting.
// Data and a pure function. [thread-safe]

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "keld/assistant/param_change.h"

namespace keld {

inline constexpr std::uint8_t COACH_NO_TAB = 255;

struct CoachStep {
    std::string_view title;
    std::string_view text;
    std::span<const ParamChange> changes;  // all Set; none for the listen step
    std::uint8_t tab = COACH_NO_TAB;       // section tab order; COACH_NO_TAB for none
    bool listen_step = false;              // the first step listens instead of changing
};

inline constexpr std::size_t COACH_STEP_COUNT = 8;
extern const std::array<CoachStep, COACH_STEP_COUNT> coach_steps;

// "COACH · step n+1 of 8: title", then the step's text and its hint on lines of their own.
// Requires n < 8.
[[nodiscard]] std::string coach_step_header(std::size_t n);

}  // namespace keld
