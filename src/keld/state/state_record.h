#pragma once
// The state an instance hands the host and takes back: every host parameter's plain value by
// id, and the persisted fields of the main parameter set and of its section copies (keys "x2:"
// to "x5:" before the field's key), as one record in the state stream (plugin_state.h).
//
// Loading reads, parses and migrates the whole record before anything is applied, so a refused
// stream changes nothing. Then parameters are set through their atomic values and each field is
// replaced under its own write lock, one at a time, after its text has been read: a field whose
// text does not read keeps its value, a parameter id the set does not know or a value of the
// wrong kind is passed over. The caller runs its activation and reset again afterwards when the
// instance is active (that re-derives what activation takes from the state, and rebuilds the
// smoothed values at the loaded ones).
//
// Threads: main thread; the audio thread may read parameters and try-read fields meanwhile.

#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/params/keld_params.h"
#include "keld/state/plugin_state.h"

namespace keld {

using FieldTexts = std::map<std::string, std::string>;  // key -> compact JSON text

// The 43 fields of `params` in declaration order, each read under its read lock, then those of
// its section copies; a field whose lock is broken gets no entry. [main-thread]
[[nodiscard]] FieldTexts serialize_persisted_fields(KeldParams& params);
// Adds copy k's (k from 0) entries under "x" (k + 2) ":" key. [main-thread]
void serialize_copy_fields(const SectionCopies& copies, FieldTexts& out);

// Each entry whose key is one of the 43 is read by that field's reader and, when it reads,
// stored under the field's write lock; other keys are passed over. Then the copies take their
// prefixed entries. [main-thread]
void deserialize_persisted_fields(KeldParams& params, const FieldTexts& fields);
void deserialize_copy_fields(SectionCopies& copies, const FieldTexts& fields);

// The record of the instance as it is now, marked with the version of the product that saves it.
// [main-thread]
[[nodiscard]] PluginState state_record_of(KeldParams& params, std::string_view version);
// Applies a parsed and migrated record: parameters in ascending id order, then the fields.
// [main-thread]
void state_record_apply(KeldParams& params, const PluginState& state);

// The whole state stream. Allocates. [main-thread]
[[nodiscard]] std::vector<std::uint8_t> state_save(KeldParams& params, std::string_view version);
// Reads a state stream into `params`; on an error nothing has changed and the text says why.
// [main-thread]
[[nodiscard]] std::expected<void, std::string> state_load(KeldParams& params,
                                                          std::span<const std::uint8_t> stream);

}  // namespace keld
