#pragma once
// Four records' pairs side by side in two registers, and back: a slice's gathers and scatters move
// mono records four at a time where one at a time each record's few operations waited on loads and
// stores of its own.

#include <cstddef>
#include <cstring>

#include "keld/dsp/stereo_sample.h"
#include "keld/dsp/vec4.h"
#include "keld/engine/sample_record.h"

namespace keld {

// The pairs of four records in order: (l0, r0, l1, r1) and (l2, r2, l3, r3).
struct PairQuad {
    Vec4 low, high;
};

// Two floats in the low half of an SSE register: a record's adjacent pair, left then right.
using Vec2 = float __attribute__((vector_size(8)));

inline Vec2 record_pair(const SampleRecord& r) noexcept {
    static_assert(offsetof(SampleRecord, right) == offsetof(SampleRecord, left) + sizeof(float));
    Vec2 v;
    std::memcpy(&v, &r.left, sizeof v);
    return v;
}

inline void put_record_pair(SampleRecord& r, Vec2 v) noexcept {
    std::memcpy(&r.left, &v, sizeof v);
}

// The pairs of r[0] .. r[3].
inline PairQuad pairs_of4(const SampleRecord* r) noexcept {
    return {__builtin_shufflevector(record_pair(r[0]), record_pair(r[1]), 0, 1, 2, 3),
            __builtin_shufflevector(record_pair(r[2]), record_pair(r[3]), 0, 1, 2, 3)};
}

// q's pairs into r[0] .. r[3], a record's pair at a time.
inline void put_pairs4(SampleRecord* r, PairQuad q) noexcept {
    put_record_pair(r[0], __builtin_shufflevector(q.low, q.low, 0, 1));
    put_record_pair(r[1], __builtin_shufflevector(q.low, q.low, 2, 3));
    put_record_pair(r[2], __builtin_shufflevector(q.high, q.high, 0, 1));
    put_record_pair(r[3], __builtin_shufflevector(q.high, q.high, 2, 3));
}

// Four pairs to and from an array of them.
inline PairQuad load_pairs4(const StereoSample* p) noexcept {
    static_assert(sizeof(StereoSample) == 2 * sizeof(float));
    PairQuad q;
    std::memcpy(&q.low, p, sizeof q.low);
    std::memcpy(&q.high, p + 2, sizeof q.high);
    return q;
}

inline void store_pairs4(StereoSample* p, PairQuad q) noexcept {
    std::memcpy(static_cast<void*>(p), &q.low, sizeof q.low);
    std::memcpy(static_cast<void*>(p + 2), &q.high, sizeof q.high);
}

// The pairs (left[j], right[j]) of four samples, interleaved.
inline PairQuad interleave4(Vec4 left, Vec4 right) noexcept {
    return {__builtin_shufflevector(left, right, 0, 4, 1, 5),
            __builtin_shufflevector(left, right, 2, 6, 3, 7)};
}

// The lefts of q's four pairs.
inline Vec4 lefts4(PairQuad q) noexcept {
    return __builtin_shufflevector(q.low, q.high, 0, 2, 4, 6);
}

inline bool any_stereo4(const SampleRecord* r) noexcept {
    return r[0].stereo || r[1].stereo || r[2].stereo || r[3].stereo;
}

}  // namespace keld
