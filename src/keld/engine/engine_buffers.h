#pragma once
// The buffers an engine builds only for what its settings use: each rack slot's and rack pad's
// effect buffers, and a section copy's delay and reverb while one of its delay or reverb slots is
// set. The engine thread asks for them per block and keeps playing while they are on their way
// (a waiting slot passes its input); the main thread builds and frees them (framework/handover.h).

#include <array>
#include <cstddef>
#include <optional>

#include "keld/engine/chain_engine.h"

namespace keld {

// Whether copy `c`'s delay or reverb slot is set while the copy runs. [thread-safe]
bool copy_space_wanted(const ChainEngine& engine, std::size_t c) noexcept;

// Block step of the main engine: each copy asks for its delay and reverb (or lets them go) and
// takes them when they arrived. Never allocates, frees or waits. [audio-thread]
void copy_spaces_follow(ChainEngine& engine) noexcept;

// Frees what the engine and its copies handed back and builds what they ask for. Allocates.
// [main-thread, also while the engine runs]
void chain_engine_serve(ChainEngine& engine);

// Whether the engine or one of its copies asked for `chain_engine_serve`. [thread-safe]
bool chain_engine_asked(const ChainEngine& engine) noexcept;

// Builds at once what `main`, the copies' settings and anchors the engine holds ask for, so that
// the first block hears every effect and copy. Allocates. [main-thread, while the engine does not run]
void chain_engine_prepare(ChainEngine& engine, const Settings& main);

}  // namespace keld
