#pragma once
// What the DYNAMICS tab and its pages draw alike: a knob cell's id, caption and accent, the knobs'
// scale, and the small views' fonts and repaint interval.

#include <chrono>
#include <string_view>

#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/palette.h"

namespace keld {

struct DynamicsKnob {
    std::string_view id, caption;
    ThemeSlot accent;
};

inline constexpr float DYNAMICS_KNOB_SCALE = 0.86f;
// How often the views ask for a frame while they show the audio.
inline constexpr auto DYNAMICS_VIEW_REPAINT = std::chrono::milliseconds(60);
inline constexpr FitFont DYNAMICS_VIEW_TITLE_FONT{FontFamily::Proportional, 8.5f};
inline constexpr FitFont DYNAMICS_VIEW_FREQ_FONT{FontFamily::Proportional, 7.5f};

}  // namespace keld
