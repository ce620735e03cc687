#pragma once
// The JSON forms of the records of artists.json and section_presets.json, for the other files
// that carry them (preset packs). [thread-safe]

#include "keld/presets/user_files.h"
#include "keld/records/json_codec.h"

namespace keld {

template <>
struct JsonCodec<SectionPreset> {
    static void write(JsonWriter& w, const SectionPreset& p);
    static JsonResult<SectionPreset> read(const JsonNode& n);
};
template <>
struct JsonCodec<Artist> {
    static void write(JsonWriter& w, const Artist& a);
    static JsonResult<Artist> read(const JsonNode& n);
};

}  // namespace keld
