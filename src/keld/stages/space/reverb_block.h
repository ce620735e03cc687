#pragma once
// The reverb tank and section over runs of samples: the same values as their one-sample forms,
// with each stage taken over a slice of samples at a time.

#include <span>

#include "keld/dsp/stereo_sample.h"
#include "keld/records/settings.h"
#include "keld/stages/space/reverb.h"
#include "keld/stages/space/reverb_tank.h"

namespace keld {

// The wet pairs of a run of mono samples, out.size() == x.size(), each as reverb_tank_tick gives
// it. [audio-thread]
void reverb_tank_block(ReverbTank& tank, const ReverbTankRun& run, std::span<const float> x, bool frozen,
                       std::span<StereoSample> out) noexcept;

// The wet pairs of a run of samples, out.size() == in.size(), as reverb_sample gives them one after
// another. [audio-thread]
void reverb_block(ReverbSection& r, const Settings& s, const ReverbRun& run, std::span<const ReverbInput> in,
                  std::span<StereoSample> out, float& peak, float& duck_depth_db) noexcept;

// reverb_block with every freeze step taken one by one: the plain form the tests hold it to.
// [audio-thread]
void reverb_block_reference(ReverbSection& r, const Settings& s, const ReverbRun& run,
                            std::span<const ReverbInput> in, std::span<StereoSample> out, float& peak,
                            float& duck_depth_db) noexcept;

}  // namespace keld
