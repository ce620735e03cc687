#pragma once
// JSON form of the A/B compare's record, kept compact in the persisted field "ab-slots":
//   AbState  {"active", "a", "b", "xa", "xb", "share"}
//            active, a and b required (also in the array form); xa and xb null or an AbExtra,
//            none when missing; share 0.0 when missing
//   AbExtra  {"preset_name", "mod_cfg", "macros", "pad_cfg", "arp_grid", "chain_order",
//            "section_names", "scenes", "harm_snaps", "dbl_mirror", "harm_mirror",
//            "harm_anchor", "morph_path", "place_off"}
//            every member may be missing and then keeps a fresh AbExtra's value (the default
//            modulation configuration, not an empty one)
// A non-finite f32 is written as the member's default (share 0.0; nested records as their own
// writers do), so that every written text reads back. [thread-safe]

#include "keld/records/ab_state.h"
#include "keld/records/json_codec.h"

namespace keld {

template <>
struct JsonCodec<AbExtra> {
    static void write(JsonWriter& w, const AbExtra& x);
    static JsonResult<AbExtra> read(const JsonNode& n);
};
template <>
struct JsonCodec<AbState> {
    static void write(JsonWriter& w, const AbState& s);
    static JsonResult<AbState> read(const JsonNode& n);
};

}  // namespace keld
