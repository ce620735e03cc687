#pragma once
// ZT TARN's parameters, in host order "on", "hp", "amount", "tilt", "out", and its one
// persisted field, "editor-state". None is smoothed: the block reads plain values once and
// ramps only the output gain itself.

#include <cstdint>
#include <string>

#include "framework/param.h"
#include "framework/param_list.h"
#include "tarn/editor_window_state.h"

namespace tarn {

// Highest "hp" value; 646 and above are empty slots that behave like 0.
inline constexpr std::int32_t MAX_HEADPHONE_SLOT = 4095;

struct TarnParams {
    fw::BoolParam on;       // "Correction On"
    fw::IntParam hp;        // "Headphones": 0 none, 1..645 a table row + 1
    fw::FloatParam amount;  // "Amount", %
    fw::FloatParam tilt;    // "Tilt", dB/oct about 1 kHz
    fw::FloatParam out;     // "Output", dB
    EditorWindowStateField editor_state{TARN_WINDOW_SIZE};

    TarnParams();
    TarnParams(const TarnParams&) = delete;
    TarnParams& operator=(const TarnParams&) = delete;
};

// The five parameters by id, in host order. The entries point into `params`. [main-thread]
[[nodiscard]] fw::ParamList tarn_param_map(TarnParams& params);

// "none" below 1, "<brand> <model>" for 1..645, "slot <v> (empty)" above. [thread-safe]
[[nodiscard]] std::string headphone_name(std::int32_t value);

}  // namespace tarn
