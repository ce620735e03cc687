/*
 * Two styles of codec meet here. The small records, a parameter value and a macro target, are
 * written by hand as bare arrays and read back through the tuple codec of the same shape. The
 * larger ones have a constant member table and a form, which the shared record functions use in
 * both directions. A macro's targets use the array style inside the table style.
 */
#include "keld/records/chain_records_json.h"

#include <array>
#include <string>
#include <tuple>

namespace keld {
namespace {

constexpr std::array MACRO_DEF_FIELDS{
    json_field<&MacroDef::name>("name", JSON_REQUIRED),
    json_field<&MacroDef::targets>("targets", JSON_REQUIRED),
};
// Neither member has a fallback, so the minimum covers the whole table.
constexpr JsonRecord<MacroDef> MACRO_DEF_FORM{
    .name = "MacroDef", .fields = MACRO_DEF_FIELDS, .min_elements = 2, .defaults = [] { return MacroDef{}; }};

constexpr std::array PAD_CONFIG_FIELDS{
    json_field<&PadConfig::effect>("effect", JSON_REQUIRED),
    json_field<&PadConfig::a>("a", JSON_REQUIRED),
    json_field<&PadConfig::b>("b", JSON_REQUIRED),
    json_field<&PadConfig::c>("c", JSON_REQUIRED),
    json_field<&PadConfig::mix>("mix", JSON_REQUIRED),
    json_field<&PadConfig::name>("name"),
    json_field<&PadConfig::color>("color"),
};
// Five elements end at "mix"; "name" and "color" then keep what `PadConfig{}` holds. A sixth
// element sets "name" only. The optional members must stay last, or a short array would leave out
// a required one.
constexpr JsonRecord<PadConfig> PAD_CONFIG_FORM{
    .name = "PadConfig", .fields = PAD_CONFIG_FIELDS, .min_elements = 5, .defaults = [] {
        return PadConfig{};
    }};

constexpr std::array CHAIN_SIDE_FIELDS{
    json_field<&ChainSide::vals>("vals", JSON_REQUIRED),
    json_field<&ChainSide::order>("order", JSON_REQUIRED),
    json_field<&ChainSide::tabs>("tabs", JSON_REQUIRED),
    json_field<&ChainSide::at>("at", JSON_REQUIRED),
    json_field<&ChainSide::opts>("opts", JSON_REQUIRED),
    json_field<&ChainSide::names>("names", JSON_REQUIRED),
    json_field<&ChainSide::sec_opts>("sec_opts", JSON_REQUIRED),
};
// All seven members are required, so a new one added as required would make sides stored without
// it unreadable.
constexpr JsonRecord<ChainSide> CHAIN_SIDE_FORM{
    .name = "ChainSide", .fields = CHAIN_SIDE_FIELDS, .min_elements = 7, .defaults = [] {
        return ChainSide{};
    }};

// The sides may be left out of an object, but not out of the array form.
constexpr std::array CHAIN_MORPH_FIELDS{
    json_field<&ChainMorph::a>("a"),
    json_field<&ChainMorph::b>("b"),
    json_field<&ChainMorph::gen>("gen"),
};
// The minimum of 2 applies although no member is marked required: {} reads as two absent sides
// with gen 0, while an array must reach "b" and may stop there.
constexpr JsonRecord<ChainMorph> CHAIN_MORPH_FORM{
    .name = "ChainMorph", .fields = CHAIN_MORPH_FIELDS, .min_elements = 2, .defaults = [] {
        return ChainMorph{};
    }};

}  // namespace

// The second argument of f32 is the fallback for a non-finite number: a NaN value under id "x" is
// written as ["x", 0.0].
void JsonCodec<ParamValue>::write(JsonWriter& w, const ParamValue& v) {
    w.begin_array();
    w.text(v.id);
    w.f32(v.value, 0.0f);
    w.end_array();
}

// The tuple's element order must match the order written above. A failed read hands on the tuple
// codec's error unchanged.
JsonResult<ParamValue> JsonCodec<ParamValue>::read(const JsonNode& n) {
    auto pair = JsonCodec<std::tuple<std::string, float>>::read(n);
    if (!pair) return std::unexpected(std::move(pair.error()));
    return ParamValue{std::move(std::get<0>(*pair)), std::get<1>(*pair)};
}

void JsonCodec<MacroTarget>::write(JsonWriter& w, const MacroTarget& t) {
    w.begin_array();
    w.text(t.id);
    w.f32(t.from, 0.0f);
    w.f32(t.to, 0.0f);
    w.end_array();
}

// Both floats have the same type, so swapping from and to here or in the writer would still
// compile but reverse every stored range.
JsonResult<MacroTarget> JsonCodec<MacroTarget>::read(const JsonNode& n) {
    auto triple = JsonCodec<std::tuple<std::string, float, float>>::read(n);
    if (!triple) return std::unexpected(std::move(triple.error()));
    return MacroTarget{std::move(std::get<0>(*triple)), std::get<1>(*triple), std::get<2>(*triple)};
}

void JsonCodec<MacroDef>::write(JsonWriter& w, const MacroDef& m) {
    json_write_record(w, m, MACRO_DEF_FORM);
}
JsonResult<MacroDef> JsonCodec<MacroDef>::read(const JsonNode& n) {
    return json_read_record(n, MACRO_DEF_FORM);
}

void JsonCodec<PadConfig>::write(JsonWriter& w, const PadConfig& p) {
    json_write_record(w, p, PAD_CONFIG_FORM);
}
JsonResult<PadConfig> JsonCodec<PadConfig>::read(const JsonNode& n) {
    return json_read_record(n, PAD_CONFIG_FORM);
}

void JsonCodec<ChainSide>::write(JsonWriter& w, const ChainSide& s) {
    json_write_record(w, s, CHAIN_SIDE_FORM);
}
JsonResult<ChainSide> JsonCodec<ChainSide>::read(const JsonNode& n) {
    return json_read_record(n, CHAIN_SIDE_FORM);
}

void JsonCodec<ChainMorph>::write(JsonWriter& w, const ChainMorph& m) {
    json_write_record(w, m, CHAIN_MORPH_FORM);
}
JsonResult<ChainMorph> JsonCodec<ChainMorph>::read(const JsonNode& n) {
    return json_read_record(n, CHAIN_MORPH_FORM);
}

}  // namespace keld
