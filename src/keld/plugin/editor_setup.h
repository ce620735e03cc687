#pragma once
// What the plug-in hands the shared state before its editor exists: the MIDI map slots restored
// from the persisted map, the live chain order and the time-sync slots. Each step reads one
// persisted field under its read lock, waiting for it; a broken lock gives the documented
// default.

#include <cstdint>
#include <optional>
#include <string_view>

#include "framework/param_list.h"
#include "keld/params/keld_params.h"
#include "keld/plugin/shared_state.h"

namespace keld {

// Position of the first entry with id `id`; none when absent. [any thread]
std::optional<std::size_t> find_param_index(const fw::ParamList& list, std::string_view id) noexcept;

// The editor action code of a "midi-map" key "act:<i32>[:anything]"; none when the key is not
// one or its number is not a plain decimal i32 (optional sign, at least one digit). [thread-safe]
std::optional<std::int32_t> parse_action_key(std::string_view key) noexcept;

// Resets every MIDI slot, then restores ranges and modes from "midi-map-opts", the takeover mode
// from "midi-takeover" (2 on a broken lock) and the targets from "midi-map": an action key gives
// its code, any other key the position of the parameter with that id in `list`. [main-thread]
void restore_midi_map(PersistedFields& fields, const fw::ParamList& list, SharedState& shared);

// The stored "chain-order", normalised, into the shared chain order. [main-thread]
void publish_chain_order(PersistedFields& fields, SharedState& shared);

// The time-sync slots of the main set and of each section copy from their "ms-sync" lists; a
// broken lock leaves every slot of that row in milliseconds (-1). [main-thread]
void publish_time_sync(KeldParams& params, SharedState& shared);

}  // namespace keld
