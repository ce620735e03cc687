#pragma once
// JSON form of `CopyOpt` and of the two persisted lists built from it:
//   "section-copies-opts"  [[a, b, {CopyOpt}], ...]   the two numbers that name a copy, its options
//   "section-opts"         [[section, {CopyOpt}], ...]
// A `CopyOpt` is written as an object with all eight members; it reads from an object (members
// in any order, missing ones at their defaults) or from an array of up to eight members in
// order. [thread-safe]

#include "keld/records/chain_side.h"  // SectionCopyOpt, SectionOpt
#include "keld/records/copy_opt.h"
#include "keld/records/json_codec.h"

namespace keld {

template <>
struct JsonCodec<CopyOpt> {
    static void write(JsonWriter& w, const CopyOpt& opt);
    static JsonResult<CopyOpt> read(const JsonNode& n);
};

}  // namespace keld
