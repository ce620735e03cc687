#pragma once
// JSON forms of the modulation records (`ModConfig` with its `ModRoute`, `LfoDef`, `SeqDef` and
// `GPoint` parts, and the user's `ModPreset` list) and of the arpeggiator's `ArpStep`.
//
// Every record reads from an object (members in any order, other names skipped) or from an
// array of its members in write order. Missing members take the record's defaults: those of
// `mod_config_default` for a `ModConfig`, of LFO 1 for every `LfoDef`, of `default_step_seq` for
// a `SeqDef`, of the default step for an `ArpStep`. A `GPoint` needs x and y; a `ModRoute` needs
// target, src and depth. Nothing is clamped and no list is resized: bringing a configuration to
// its full shape is `mod_config_fill_defaults`' work where it is put to use.
//
// A non-finite f32 is written as that member's default (a route's depth as 0.0, so that the
// route stays inert; a list value as 0.0), so that every written text reads back. [thread-safe]

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keld/records/json_codec.h"
#include "keld/records/mod_config.h"
#include "keld/records/mod_preset.h"
#include "keld/records/stage_settings.h"

namespace keld {

template <>
struct JsonCodec<GPoint> {
    static void write(JsonWriter& w, const GPoint& point);
    static JsonResult<GPoint> read(const JsonNode& n);
};
template <>
struct JsonCodec<SeqDef> {
    static void write(JsonWriter& w, const SeqDef& seq);
    static JsonResult<SeqDef> read(const JsonNode& n);
};
template <>
struct JsonCodec<LfoDef> {
    static void write(JsonWriter& w, const LfoDef& lfo);
    static JsonResult<LfoDef> read(const JsonNode& n);
};
template <>
struct JsonCodec<ModRoute> {
    static void write(JsonWriter& w, const ModRoute& route);
    static JsonResult<ModRoute> read(const JsonNode& n);
};
template <>
struct JsonCodec<ModConfig> {
    static void write(JsonWriter& w, const ModConfig& config);
    static JsonResult<ModConfig> read(const JsonNode& n);
};
// A preset needs `name` and `cfg`; a failed `cfg` fails the preset.
template <>
struct JsonCodec<ModPreset> {
    static void write(JsonWriter& w, const ModPreset& preset);
    static JsonResult<ModPreset> read(const JsonNode& n);
};
template <>
struct JsonCodec<ArpStep> {
    static void write(JsonWriter& w, const ArpStep& step);
    static JsonResult<ArpStep> read(const JsonNode& n);
};

// Compact writers append to `out`; pretty writers continue an enclosing pretty writer (its depth
// and two-space indent).
inline void serialize_gpoint(std::string& out, const GPoint& p) {
    out += json_write_text(p);
}
inline void serialize_gpoint_pretty(JsonWriter& w, const GPoint& p) {
    JsonCodec<GPoint>::write(w, p);
}
inline void serialize_seq_def(std::string& out, const SeqDef& s) {
    out += json_write_text(s);
}
inline void serialize_seq_def_pretty(JsonWriter& w, const SeqDef& s) {
    JsonCodec<SeqDef>::write(w, s);
}
inline void serialize_lfo_def(std::string& out, const LfoDef& l) {
    out += json_write_text(l);
}
inline void serialize_lfo_def_pretty(JsonWriter& w, const LfoDef& l) {
    JsonCodec<LfoDef>::write(w, l);
}
inline void serialize_mod_route(std::string& out, const ModRoute& r) {
    out += json_write_text(r);
}
inline void serialize_mod_route_pretty(JsonWriter& w, const ModRoute& r) {
    JsonCodec<ModRoute>::write(w, r);
}
inline void serialize_mod_config(std::string& out, const ModConfig& c) {
    out += json_write_text(c);
}
inline void serialize_mod_config_pretty(JsonWriter& w, const ModConfig& c) {
    JsonCodec<ModConfig>::write(w, c);
}
inline void serialize_mod_preset_pretty(JsonWriter& w, const ModPreset& p) {
    JsonCodec<ModPreset>::write(w, p);
}
// The whole text of mod_presets.json: the pretty list at depth 0, "[]" when empty.
inline std::string write_mod_presets_text(const std::vector<ModPreset>& presets) {
    return json_write_text(presets, JsonLayout::pretty);
}
// mod_presets.json as read: one failed preset fails the whole list.
inline JsonResult<std::vector<ModPreset>> read_mod_presets_text(std::string_view text) {
    return json_read_text<std::vector<ModPreset>>(text);
}
inline void serialize_arp_step(std::string& out, const ArpStep& s) {
    out += json_write_text(s);
}

// Readers of one value that starts at `n`.
inline JsonResult<SeqDef> deserialize_seq_def(const JsonNode& n) {
    return JsonCodec<SeqDef>::read(n);
}
inline JsonResult<LfoDef> deserialize_lfo_def(const JsonNode& n) {
    return JsonCodec<LfoDef>::read(n);
}
inline JsonResult<ModRoute> deserialize_mod_route(const JsonNode& n) {
    return JsonCodec<ModRoute>::read(n);
}
inline JsonResult<ModConfig> deserialize_mod_config(const JsonNode& n) {
    return JsonCodec<ModConfig>::read(n);
}
// Where a configuration is optional (a user preset's "modcfg"): null gives none.
inline JsonResult<std::optional<ModConfig>> deserialize_optional_mod_config(const JsonNode& n) {
    return JsonCodec<std::optional<ModConfig>>::read(n);
}

}  // namespace keld
