/*
 * Reads and writes section mixing options through one member table, which both directions share so
 * that their keys cannot drift apart.
 */
#include "keld/records/copy_opt_json.h"

#include <array>

namespace keld {
namespace {

// Every member may be missing; a default CopyOpt holds the reading defaults.
constexpr std::array COPY_OPT_FIELDS{
    json_field<&CopyOpt::parallel>("parallel"), json_field<&CopyOpt::level>("level"),
    json_field<&CopyOpt::chan>("chan"),         json_field<&CopyOpt::follow>("follow"),
    json_field<&CopyOpt::thresh>("thresh"),     json_field<&CopyOpt::auto_match>("auto_match"),
    json_field<&CopyOpt::trim_db>("trim_db"),   json_field<&CopyOpt::invert>("invert"),
};

// With a minimum of 0, even an empty object reads, giving for example level 0.5 and thresh -24.0.
constexpr JsonRecord<CopyOpt> COPY_OPT_FORM{
    .name = "CopyOpt", .fields = COPY_OPT_FIELDS, .min_elements = 0, .defaults = [] { return CopyOpt{}; }};

}  // namespace

void JsonCodec<CopyOpt>::write(JsonWriter& w, const CopyOpt& opt) {
    json_write_record(w, opt, COPY_OPT_FORM);
}

// This does not call copy_opt_checked; limiting chan and follow to known modes is a separate step.
JsonResult<CopyOpt> JsonCodec<CopyOpt>::read(const JsonNode& n) {
    return json_read_record(n, COPY_OPT_FORM);
}

}  // namespace keld
