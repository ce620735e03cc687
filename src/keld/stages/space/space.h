#pragma once
// The space sections together: doubler, delay and reverb, and the ducking detector they share.
// The engine's space frame runs them; adjacent ones form a group fed by the same dry signal.

#include <span>

#include "keld/records/settings.h"
#include "keld/stages/space/delay.h"
#include "keld/stages/space/doubler.h"
#include "keld/stages/space/reverb.h"

namespace keld {

struct SpaceState {
    DoublerState doubler;  // unbuilt where the doubler never runs
    DelayState delay;      // delay and reverb unbuilt in a section copy until it runs them
    ReverbSection reverb;
    float duck_env = 0.0f;  // follower of the ducking key
};

// Silent space sections for `rate`; the doubler only `with_doubler`. Allocates. [main-thread]
SpaceState space_new(float rate, bool with_doubler);

// Whether the delay and reverb are built. [thread-safe]
inline bool space_built(const SpaceState& space) noexcept {
    return space.delay.rate != 0.0f && space.reverb.rate != 0.0f;
}

// Silence in place. [audio-thread]
void space_reset(SpaceState& space) noexcept;

// Where the ducking key comes from (the voice, the sidechain, the louder of both or nothing) and
// whether the level is read, for a run of samples that share the settings.
struct DuckRun {
    bool voice = false, sidechain = false;
    bool read = false;
};

// The run values for `s`. [thread-safe]
DuckRun duck_run(const Settings& s, bool has_sidechain) noexcept;

// space_duck_level() with the settings `run` was made from, for the samples of a slice whose
// `level` is below 0 (not yet found), in turn; the others keep theirs. [audio-thread]
void space_duck_levels(SpaceState& space, const DuckRun& run, std::span<const float> x,
                       std::span<const float> sidechain, std::span<float> level) noexcept;

// The sample's duck level, 0 at -45 dBFS and below to 1 at -10 dBFS and above, from the section
// input x, the sidechain or both as the settings choose; moves the follower. 0 while every duck
// amount is 0, when nothing reads it. [audio-thread]
float space_duck_level(SpaceState& space, const Settings& s, float x, float sidechain,
                       bool has_sidechain) noexcept;

}  // namespace keld
