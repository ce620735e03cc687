/*
 * Ties the 19 members of a voice profile to their JSON names in one table, which both codec
 * methods use through PROFILE_FORM. The table's order is the order of writing and of the array
 * form.
 */
#include "keld/records/profile_json.h"

#include <array>

namespace keld {
namespace {

constexpr auto NEED = JsonNeed::required;

constexpr std::array PROFILE_FIELDS{
    json_field<&Profile::bands>("bands", NEED),
    json_field<&Profile::level_db>("level_db", NEED),
    json_field<&Profile::range_db>("range_db", NEED),
    json_field<&Profile::crest_db>("crest_db", NEED),
    json_field<&Profile::tail_db>("tail_db", NEED),
    json_field<&Profile::side_db>("side_db", NEED),
    json_field<&Profile::noise_db>("noise_db", NEED),
    json_field<&Profile::active_s>("active_s", NEED),
    json_field<&Profile::sib_hz>("sib_hz", NEED),
    json_field<&Profile::pitch_hz>("pitch_hz", NEED),
    json_field<&Profile::pitch_lo_hz>("pitch_lo_hz", NEED),
    json_field<&Profile::off_cents>("off_cents", NEED),
    json_field<&Profile::sung>("sung", NEED),
    json_field<&Profile::onsets_ps>("onsets_ps", NEED),
    json_field<&Profile::chroma>("chroma", NEED),
    json_field<&Profile::plosives_pm>("plosives_pm", NEED),
    json_field<&Profile::breaths_pm>("breaths_pm", NEED),
    json_field<&Profile::breath_db>("breath_db", NEED),
    json_field<&Profile::clip_frames>("clip_frames", NEED),
};

// Taking the minimum from the table's size keeps the array form complete when a member is added.
// Texts stored before then lack the new member and are refused if it is marked NEED like the
// others.
constexpr JsonRecord<Profile> PROFILE_FORM{
    .name = "Profile", .fields = PROFILE_FIELDS, .min_elements = PROFILE_FIELDS.size(), .defaults = [] {
        // Stands in for non-finite numbers on writing; reading fills no gaps from it, as no member
        // may be missing.
        return Profile{};
    }};

}  // namespace

void JsonCodec<Profile>::write(JsonWriter& w, const Profile& p) {
    json_write_record(w, p, PROFILE_FORM);
}

JsonResult<Profile> JsonCodec<Profile>::read(const JsonNode& n) {
    return json_read_record(n, PROFILE_FORM);
}

}  // namespace keld
