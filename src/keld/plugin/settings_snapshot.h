#pragma once
// The first step of every settings snapshot: every field of `Settings` from the parameters'
// current plain values (modulation included) and the persisted fields, as the field tables
// (settings_fields.h) say. Fields only the block knows get a neutral value here; the synced times
// and the block settings fill them afterwards.

#include <algorithm>

#include "keld/plugin/snapshot_source.h"
#include "keld/records/settings.h"

namespace keld {

// Behind and front amounts of a voice with a back switch and a front/back value (-100 .. 100):
// behind 1 and front -1 when pushed back, else behind = clamp(0.5 - v / 200, 0, 1), front = v / 100.
struct BehindFront {
    float behind, front;
};
inline BehindFront behind_front(bool back, float front_back) noexcept {
    if (back) return {1.0f, -1.0f};
    const float v = std::clamp(front_back, -100.0f, 100.0f);
    return {std::clamp(0.5f - v / 200.0f, 0.0f, 1.0f), front_back / 100.0f};
}

// The whole record from the source's parameters; "section-opts", "place-off", "pad-cfg" and
// "arp-grid" with one try of their locks each, keeping the last copy read while the editor writes.
// Never waits, never allocates. [audio-thread, or the take render worker with its own source]
Settings build_settings(SnapshotSource& src) noexcept;

// The record build_settings(src) gives now, walked only when the source's parameters or one of
// the four fields have changed since the walk kept in `src` (or a read of that walk found its lock
// busy); a source whose parameters share no change count walks every time. Never waits, never
// allocates. [the thread that owns `src`]
const Settings& kept_settings(SnapshotSource& src) noexcept;

}  // namespace keld
