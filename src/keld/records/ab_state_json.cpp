/*
 * Both records go through one table-driven path: a constant list ties members to JSON keys, a form
 * adds the element minimum and the defaults, and the codecs pass that form to the shared record
 * reader and writer. An AbState holds its AbExtra records as optional members, so the two forms
 * nest.
 */
#include "keld/records/ab_state_json.h"

#include <array>

#include "keld/records/chain_records_json.h"
#include "keld/records/mod_config_json.h"

namespace keld {
namespace {

constexpr std::array AB_EXTRA_FIELDS{
    json_field<&AbExtra::preset_name>("preset_name"),
    json_field<&AbExtra::mod_cfg>("mod_cfg"),
    json_field<&AbExtra::macros>("macros"),
    json_field<&AbExtra::pad_cfg>("pad_cfg"),
    json_field<&AbExtra::arp_grid>("arp_grid"),
    json_field<&AbExtra::chain_order>("chain_order"),
    json_field<&AbExtra::section_names>("section_names"),
    json_field<&AbExtra::scenes>("scenes"),
    json_field<&AbExtra::harm_snaps>("harm_snaps"),
    json_field<&AbExtra::dbl_mirror>("dbl_mirror"),
    json_field<&AbExtra::harm_mirror>("harm_mirror"),
    json_field<&AbExtra::harm_anchor>("harm_anchor"),
    json_field<&AbExtra::morph_path>("morph_path"),
    json_field<&AbExtra::place_off>("place_off"),
};
// `AbExtra{}` runs the member initialisers, so an absent "mod_cfg" gets its value from
// mod_config_default().
constexpr JsonRecord<AbExtra> AB_EXTRA_FORM{
    .name = "AbExtra", .fields = AB_EXTRA_FIELDS, .min_elements = 0, .defaults = [] { return AbExtra{}; }};

constexpr std::array AB_STATE_FIELDS{
    json_field<&AbState::active>("active", JSON_REQUIRED),
    json_field<&AbState::a>("a", JSON_REQUIRED),
    json_field<&AbState::b>("b", JSON_REQUIRED),
    json_field<&AbState::xa>("xa"),
    json_field<&AbState::xb>("xb"),
    json_field<&AbState::share>("share"),
};
// The minimum equals the number of required members, which stand first in the table: an array of
// just active, a and b leaves both extras none and share 0.0.
constexpr JsonRecord<AbState> AB_STATE_FORM{
    .name = "AbState", .fields = AB_STATE_FIELDS, .min_elements = 3, .defaults = [] { return AbState{}; }};

}  // namespace

void JsonCodec<AbExtra>::write(JsonWriter& w, const AbExtra& x) {
    json_write_record(w, x, AB_EXTRA_FORM);
}
JsonResult<AbExtra> JsonCodec<AbExtra>::read(const JsonNode& n) {
    return json_read_record(n, AB_EXTRA_FORM);
}

void JsonCodec<AbState>::write(JsonWriter& w, const AbState& s) {
    json_write_record(w, s, AB_STATE_FORM);
}
JsonResult<AbState> JsonCodec<AbState>::read(const JsonNode& n) {
    return json_read_record(n, AB_STATE_FORM);
}

}  // namespace keld
