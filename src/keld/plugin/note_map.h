#pragma once
// The tuner's note map from the key, the scale and, for the custom scale, the twelve Note
// parameters; and the arpeggiator settings that carry it.

#include "keld/engine/stage_settings.h"
#include "keld/plugin/param_handles.h"
#include "keld/plugin/snapshot_source.h"

namespace keld {

// Which pitch classes (index 0 = C) the voice snaps to (0), leaves off (1) or passes unprocessed (2):
// the scale's notes from the key, or with the custom scale the Note parameters clamped to 0 .. 2.
// [audio-thread]
NoteMap note_map(const ParamHandles& params) noexcept;

// The arpeggiator record from the "arp" parameters, the key, the note map and the step grid (read
// with one try of its lock; the last grid read when busy). Held and played notes are empty here.
// [audio-thread]
ArpSettings arp_settings_from_params(SnapshotSource& src) noexcept;

}  // namespace keld
