#pragma once
// The first step of every settings snapshot: every field of `Settings` from the parameters'
// current plain values (modulation included) and three persisted fields. Fields only the block
// knows get a neutral value here; the synced times and the block settings fill them afterwards.

#include "keld/engine/settings.h"
#include "keld/plugin/snapshot_source.h"

namespace keld {

// Behind and front amounts of a voice with a back switch and a front/back value (-100 .. 100):
// behind 1 and front -1 when pushed back, else behind = clamp(0.5 - v / 200, 0, 1), front = v / 100.
struct BehindFront {
    float behind, front;
};
BehindFront behind_front(bool back, float front_back) noexcept;

// The whole record from the source's parameters; "section-opts", "place-off" and "pad-cfg" with one
// try of their locks each, keeping the last copy read while the editor writes. Never waits, never
// allocates. [audio-thread, or the take render worker with its own source]
Settings build_settings(SnapshotSource& src) noexcept;

}  // namespace keld
