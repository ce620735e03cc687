#pragma once
// The harmony bus over a slice of samples.

#include <span>

#include "keld/stages/tuner/harmony.h"

namespace keld {

// harmony_tick() over a slice whose tuner voices are all +0, when every sample of it takes a fast
// case: `lead` in place at the lead level, and true; false, with nothing changed, when some sample
// would take the full path. `gain` holds each sample's pitch-edit gain. [audio-thread]
bool harmony_rest_run(HarmonyBus& h, const Settings& s, std::span<float> lead, std::span<const float> gain,
                      const StereoSpreader& spreader, float width, float balance) noexcept;

}  // namespace keld
