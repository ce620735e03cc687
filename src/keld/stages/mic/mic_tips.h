#pragma once
// Advice for the microphone a vocal was recorded with, shown by the MIC MODELER panel.

#include <cstdint>
#include <string>
#include <vector>

#include "keld/records/mic_models.h"

namespace keld {

namespace mic_tip {
inline constexpr std::uint32_t AUTO_GAIN = 0;
inline constexpr std::uint32_t DE_ESS = 1;
inline constexpr std::uint32_t NOISE_REMOVER = 2;
inline constexpr std::uint32_t SET_DISTANCE = 3;
}  // namespace mic_tip

struct MicTip {
    std::string title;
    std::uint32_t kind = 0;  // mic_tip
    float value = 0.0f;      // de-esser frequency in Hz for DE_ESS
    std::string text;
};

// Tips for the recorded-with `choice` at `distance` cm, in the order auto gain, de-ess, noise
// remover, set distance. Allocates. [editor]
std::vector<MicTip> mic_tips(const MicChoice& choice, float distance);

}  // namespace keld
