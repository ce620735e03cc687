#pragma once
// JSON forms of the chain, pad and macro records and of parameter snapshots:
//   ParamValue   [id, value]                       exactly two elements
//   MacroDef     {"name", "targets"}               both required; a target is [id, from, to]
//   PadConfig    {"effect", "a", "b", "c", "mix", "name", "color"}
//                the first five required; an array form has five to seven elements
//   ChainSide    {"vals", "order", "tabs", "at", "opts", "names", "sec_opts"}   all required
//   ChainMorph   {"a", "b", "gen"}                 a missing side is none, a missing gen 0; the
//                array form needs both sides and may leave off gen
// A non-finite f32 is written as the member's default (a pad's mix as 1.0, any other value as
// 0.0), so that every written text reads back. [thread-safe]

#include "keld/records/chain_side.h"
#include "keld/records/copy_opt_json.h"
#include "keld/records/json_codec.h"
#include "keld/records/macro_def.h"
#include "keld/records/pad_config.h"
#include "keld/records/param_snapshot.h"

namespace keld {

template <>
struct JsonCodec<ParamValue> {
    static void write(JsonWriter& w, const ParamValue& v);
    static JsonResult<ParamValue> read(const JsonNode& n);
};
template <>
struct JsonCodec<MacroTarget> {
    static void write(JsonWriter& w, const MacroTarget& t);
    static JsonResult<MacroTarget> read(const JsonNode& n);
};
template <>
struct JsonCodec<MacroDef> {
    static void write(JsonWriter& w, const MacroDef& m);
    static JsonResult<MacroDef> read(const JsonNode& n);
};
template <>
struct JsonCodec<PadConfig> {
    static void write(JsonWriter& w, const PadConfig& p);
    static JsonResult<PadConfig> read(const JsonNode& n);
};
template <>
struct JsonCodec<ChainSide> {
    static void write(JsonWriter& w, const ChainSide& s);
    static JsonResult<ChainSide> read(const JsonNode& n);
};
template <>
struct JsonCodec<ChainMorph> {
    static void write(JsonWriter& w, const ChainMorph& m);
    static JsonResult<ChainMorph> read(const JsonNode& n);
};

}  // namespace keld
