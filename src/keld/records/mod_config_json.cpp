/*
 * Describes seven records as tables of named members and drives both their JSON reading and
 * writing from those tables. Each record has a field list and a form that adds its name, the
 * shortest array it accepts and the source of its defaults. Both codec methods of a record hand
 * over the same form, so names and order can't drift apart between writing and reading. The order
 * of a field list is the order of writing and gives array elements their meaning, so moving an
 * entry changes how stored arrays read.
 */
#include "keld/records/mod_config_json.h"

#include <array>

namespace keld {
namespace {

constexpr std::array GPOINT_FIELDS{
    json_field<&GPoint::x>("x", JSON_REQUIRED),
    json_field<&GPoint::y>("y", JSON_REQUIRED),
    json_field<&GPoint::bend>("bend"),
};
// Two elements cover the required x and y, so [0.5, 1.0] is a whole point and takes bend from
// GPoint{}. The count holds only while x and y stay ahead of bend.
constexpr JsonRecord<GPoint> GPOINT_FORM{
    .name = "GPoint", .fields = GPOINT_FIELDS, .min_elements = 2, .defaults = [] { return GPoint{}; }};

constexpr std::array SEQ_DEF_FIELDS{
    json_field<&SeqDef::steps>("steps"),
    json_field<&SeqDef::div>("div"),
    json_field<&SeqDef::vals>("vals"),
    json_field<&SeqDef::glide>("glide"),
};
// With no required member and a minimum of 0, {} and [] both read as default_step_seq. An object
// holding just vals keeps that sequence's steps, div and glide.
constexpr JsonRecord<SeqDef> SEQ_DEF_FORM{
    .name = "SeqDef", .fields = SEQ_DEF_FIELDS, .min_elements = 0, .defaults = default_step_seq};

// Every LFO, whatever its place in the list, defaults to LFO 1 (division 7).
constexpr std::array LFO_DEF_FIELDS{
    json_field<&LfoDef::shape>("shape"),   json_field<&LfoDef::sync>("sync"),
    json_field<&LfoDef::div>("div"),       json_field<&LfoDef::hz>("hz"),
    json_field<&LfoDef::phase>("phase"),   json_field<&LfoDef::points>("points"),
    json_field<&LfoDef::retrig>("retrig"),
};
constexpr JsonRecord<LfoDef> LFO_DEF_FORM{
    .name = "LfoDef", .fields = LFO_DEF_FIELDS, .min_elements = 0, .defaults = [] { return LfoDef{}; }};

// The three required members come first, so that min_elements = 3 covers exactly them and curve
// alone can be left off the end of an array.
constexpr std::array MOD_ROUTE_FIELDS{
    json_field<&ModRoute::target>("target", JSON_REQUIRED),
    json_field<&ModRoute::src>("src", JSON_REQUIRED),
    json_field<&ModRoute::depth>("depth", JSON_REQUIRED),
    json_field<&ModRoute::curve>("curve"),
};
// A non-finite depth disables a route; writing it as 0.0 keeps the route inert after a reload.
constexpr JsonRecord<ModRoute> MOD_ROUTE_FORM{
    .name = "ModRoute", .fields = MOD_ROUTE_FIELDS, .min_elements = 3, .defaults = [] {
        // A missing depth fails the read, so this value serves the writer and not the reader.
        return ModRoute{.depth = 0.0f};
    }};

// An array shorter than these 24 entries takes the rest from the defaults, so a new member belongs
// after off. Put further up, it would shift the meaning of the later elements in arrays already
// stored.
constexpr std::array MOD_CONFIG_FIELDS{
    json_field<&ModConfig::routes>("routes"),
    json_field<&ModConfig::lfo>("lfo"),
    json_field<&ModConfig::env_attack>("env_attack"),
    json_field<&ModConfig::env_release>("env_release"),
    json_field<&ModConfig::env_floor>("env_floor"),
    json_field<&ModConfig::env_ceil>("env_ceil"),
    json_field<&ModConfig::pitch_lo>("pitch_lo"),
    json_field<&ModConfig::pitch_hi>("pitch_hi"),
    json_field<&ModConfig::pitch_smooth>("pitch_smooth"),
    json_field<&ModConfig::onset_sens>("onset_sens"),
    json_field<&ModConfig::onset_attack>("onset_attack"),
    json_field<&ModConfig::onset_decay>("onset_decay"),
    json_field<&ModConfig::beat_attack>("beat_attack"),
    json_field<&ModConfig::beat_release>("beat_release"),
    json_field<&ModConfig::beat_floor>("beat_floor"),
    json_field<&ModConfig::beat_ceil>("beat_ceil"),
    json_field<&ModConfig::rand_sync>("rand_sync"),
    json_field<&ModConfig::rand_div>("rand_div"),
    json_field<&ModConfig::rand_hz>("rand_hz"),
    json_field<&ModConfig::rand_smooth>("rand_smooth"),
    json_field<&ModConfig::cc>("cc"),
    json_field<&ModConfig::seq>("seq"),
    json_field<&ModConfig::ccs>("ccs"),
    json_field<&ModConfig::off>("off"),
};
// The defaults come from mod_config_default and not from ModConfig{}, so changing that function
// also changes what a stored text with missing members reads as.
constexpr JsonRecord<ModConfig> MOD_CONFIG_FORM{
    .name = "ModConfig", .fields = MOD_CONFIG_FIELDS, .min_elements = 0, .defaults = mod_config_default};

// std::array deduces one element type for the whole list, so json_field has to return the same
// type for a string, a ModConfig and a vector member alike.
constexpr std::array MOD_PRESET_FIELDS{
    json_field<&ModPreset::name>("name", JSON_REQUIRED), json_field<&ModPreset::desc>("desc"),
    json_field<&ModPreset::cfg>("cfg", JSON_REQUIRED),   json_field<&ModPreset::needs>("needs"),
    json_field<&ModPreset::category>("category"),
};
// cfg is the third entry, so an array has to carry desc as well, though an object may omit it.
// [name, desc, cfg] leaves needs and category empty.
constexpr JsonRecord<ModPreset> MOD_PRESET_FORM{
    .name = "ModPreset", .fields = MOD_PRESET_FIELDS, .min_elements = 3, .defaults = [] {
        return ModPreset{};
    }};

constexpr std::array ARP_STEP_FIELDS{
    json_field<&ArpStep::on>("on"),   json_field<&ArpStep::vel>("vel"),
    json_field<&ArpStep::oct>("oct"), json_field<&ArpStep::semi>("semi"),
    json_field<&ArpStep::tie>("tie"), json_field<&ArpStep::glide>("glide"),
};
// An array may stop early: [on, vel] leaves oct, semi, tie and glide as ArpStep{} has them.
constexpr JsonRecord<ArpStep> ARP_STEP_FORM{
    .name = "ArpStep", .fields = ARP_STEP_FIELDS, .min_elements = 0, .defaults = [] { return ArpStep{}; }};

}  // namespace

void JsonCodec<GPoint>::write(JsonWriter& w, const GPoint& p) {
    json_write_record(w, p, GPOINT_FORM);
}
JsonResult<GPoint> JsonCodec<GPoint>::read(const JsonNode& n) {
    return json_read_record(n, GPOINT_FORM);
}

void JsonCodec<SeqDef>::write(JsonWriter& w, const SeqDef& s) {
    json_write_record(w, s, SEQ_DEF_FORM);
}
JsonResult<SeqDef> JsonCodec<SeqDef>::read(const JsonNode& n) {
    return json_read_record(n, SEQ_DEF_FORM);
}

void JsonCodec<LfoDef>::write(JsonWriter& w, const LfoDef& l) {
    json_write_record(w, l, LFO_DEF_FORM);
}
JsonResult<LfoDef> JsonCodec<LfoDef>::read(const JsonNode& n) {
    return json_read_record(n, LFO_DEF_FORM);
}

void JsonCodec<ModRoute>::write(JsonWriter& w, const ModRoute& r) {
    json_write_record(w, r, MOD_ROUTE_FORM);
}
JsonResult<ModRoute> JsonCodec<ModRoute>::read(const JsonNode& n) {
    return json_read_record(n, MOD_ROUTE_FORM);
}

void JsonCodec<ModConfig>::write(JsonWriter& w, const ModConfig& c) {
    json_write_record(w, c, MOD_CONFIG_FORM);
}
JsonResult<ModConfig> JsonCodec<ModConfig>::read(const JsonNode& n) {
    return json_read_record(n, MOD_CONFIG_FORM);
}

void JsonCodec<ModPreset>::write(JsonWriter& w, const ModPreset& p) {
    json_write_record(w, p, MOD_PRESET_FORM);
}
// cfg must be present but may be an empty object, which reads as mod_config_default.
JsonResult<ModPreset> JsonCodec<ModPreset>::read(const JsonNode& n) {
    return json_read_record(n, MOD_PRESET_FORM);
}

void JsonCodec<ArpStep>::write(JsonWriter& w, const ArpStep& s) {
    json_write_record(w, s, ARP_STEP_FORM);
}
JsonResult<ArpStep> JsonCodec<ArpStep>::read(const JsonNode& n) {
    return json_read_record(n, ARP_STEP_FORM);
}

}  // namespace keld
