#pragma once
// JSON form of a voice-analysis `Profile`, as stored with the reference in "match-ref":
//   {"bands": [26 numbers], "level_db", "range_db", "crest_db", "tail_db", "side_db", "noise_db",
//    "active_s", "sib_hz", "pitch_hz", "pitch_lo_hz", "off_cents", "sung", "onsets_ps",
//    "chroma": [12 numbers], "plosives_pm", "breaths_pm", "breath_db", "clip_frames": unsigned}
// Every member is required; other names are skipped and a repeated one is refused. The array form
// gives all 19 members in that order. A non-finite number is written as the member's default.
// [thread-safe]

#include "keld/records/json_codec.h"
#include "keld/records/voice_profile.h"

namespace keld {

template <>
struct JsonCodec<Profile> {
    static void write(JsonWriter& w, const Profile& p);
    static JsonResult<Profile> read(const JsonNode& n);
};

}  // namespace keld
