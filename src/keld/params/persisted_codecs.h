#pragma once
// JSON forms of the two persisted records that no other reader covers:
//   CustomTheme   {"name", "slots"}, both required, or [name, slots]; each slot exactly three
//                 integers 0..255 ([r, g, b])
//   MsSyncEntry   [parameter id, i32 division]
// [thread-safe]

#include "keld/records/custom_theme.h"
#include "keld/records/json_codec.h"
#include "keld/records/tempo_divisions.h"

namespace keld {

template <>
struct JsonCodec<CustomTheme> {
    static void write(JsonWriter& w, const CustomTheme& theme);
    static JsonResult<CustomTheme> read(const JsonNode& n);
};

template <>
struct JsonCodec<MsSyncEntry> {
    static void write(JsonWriter& w, const MsSyncEntry& entry);
    static JsonResult<MsSyncEntry> read(const JsonNode& n);
};

}  // namespace keld
