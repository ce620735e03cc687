#pragma once
// The tuner's note map from the key, the scale and, for the custom scale, the twelve Note
// parameters.

#include "keld/plugin/param_handles.h"
#include "keld/records/stage_settings.h"

namespace keld {

// Which pitch classes (index 0 = C) the voice snaps to (0), leaves off (1) or passes unprocessed (2):
// the scale's notes from the key, or with the custom scale the Note parameters clamped to 0 .. 2.
// [audio-thread]
NoteMap note_map(const ParamHandles& params) noexcept;

}  // namespace keld
