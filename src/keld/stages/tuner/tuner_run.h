#pragma once
// The tuner over a run of samples while the grain engine's lead sings alone: the per-sample work in
// one tight loop, the settings looked at once, the pitch values the same from a run's first sample
// to its last. Each sample gets what tuner_process() would give it.

#include <cstddef>
#include <span>

#include "keld/stages/tuner/tuner.h"

namespace keld {

// Samples the next run may take: the analysis hop, if one comes, falls on its first sample.
// [audio-thread]
std::size_t tuner_run_room(const TunerState& t) noexcept;

// Whether tuner_lead_run() may take the next samples with these settings: the grain engine, no
// pitch edit set, every voice but the lead quiet and none of them with output still to come.
// [audio-thread]
bool tuner_lead_alone(const TunerState& t, const TuneSettings& s) noexcept;

// Finite mono samples in place, at most tuner_run_room(t) of them, while tuner_lead_alone(t, s);
// harm_out stays silent. [audio-thread]
void tuner_lead_run(TunerState& t, std::span<float> xy, const TuneSettings& s) noexcept;

}  // namespace keld
