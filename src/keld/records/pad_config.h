#pragma once
// One FX pad of the PERFORM page: the effect it plays, its three knobs, mix, name and colour.
// Stored in the persisted field "pad-cfg" (eight pads), in the A/B extras and in pad_sets.json.

#include <cstdint>
#include <string>

namespace keld {

struct PadConfig {
    std::uint64_t effect = 0;  // 0..8 a pad effect; 9 and above rack effect (effect - 8)
    float a = 0.0f;            // first knob, normalised 0..1
    float b = 0.0f;            // second knob
    float c = 0.0f;            // third knob
    float mix = 1.0f;          // dry/wet; 1.0 whenever an effect is chosen
    std::string name;          // empty: no name of its own
    std::uint8_t color = 0;    // colour number; only the low three bits count
    bool operator==(const PadConfig&) const = default;
};

}  // namespace keld
