#pragma once
// The dry/wet mix of a section over a span of samples, a span at one gain or a gain per sample,
// the mid of a pair or a span filled with one value, and the check for a non-finite sample that
// follows them (or its silencing): four samples side by side, each with the arithmetic it gets
// alone.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "keld/dsp/vec4.h"

namespace keld {

namespace span_mix_detail {
inline constexpr std::size_t VEC = 4;
inline constexpr std::uint32_t EXPONENT_BITS = 0x7f800000;  // all set: infinite or NaN
}  // namespace span_mix_detail

// out[k] = dry[k] + (wet[k] - dry[k]) x mix, bit for bit as sample by sample; `out` (as long as
// `dry`) may be `dry` or `wet`. [thread-safe]
inline void span_mix(std::span<const float> dry, std::span<const float> wet, std::span<float> out,
                     float mix) noexcept {
    using namespace span_mix_detail;
    std::size_t k = 0;
    for (; k + VEC <= dry.size(); k += VEC) {
        Vec4 d, w;
        std::memcpy(&d, dry.data() + k, sizeof d);
        std::memcpy(&w, wet.data() + k, sizeof w);
        const Vec4 y = d + (w - d) * mix;
        std::memcpy(out.data() + k, &y, sizeof y);
    }
    for (; k < dry.size(); ++k) out[k] = dry[k] + (wet[k] - dry[k]) * mix;
}

// x[k] *= gain, bit for bit as sample by sample. [thread-safe]
inline void span_scale(std::span<float> x, float gain) noexcept {
    using namespace span_mix_detail;
    std::size_t k = 0;
    for (; k + VEC <= x.size(); k += VEC) {
        Vec4 v;
        std::memcpy(&v, x.data() + k, sizeof v);
        v *= gain;
        std::memcpy(x.data() + k, &v, sizeof v);
    }
    for (; k < x.size(); ++k) x[k] *= gain;
}

// x[k] *= gain[k], bit for bit as sample by sample; gain as long as x. [thread-safe]
inline void span_multiply(std::span<float> x, std::span<const float> gain) noexcept {
    using namespace span_mix_detail;
    std::size_t k = 0;
    for (; k + VEC <= x.size(); k += VEC) {
        Vec4 v, g;
        std::memcpy(&v, x.data() + k, sizeof v);
        std::memcpy(&g, gain.data() + k, sizeof g);
        v *= g;
        std::memcpy(x.data() + k, &v, sizeof v);
    }
    for (; k < x.size(); ++k) x[k] *= gain[k];
}

// out[k] = (a[k] + b[k]) x 0.5, the mid of a pair, bit for bit as sample by sample; a, b and out
// as long. [thread-safe]
inline void span_mid(std::span<const float> a, std::span<const float> b, std::span<float> out) noexcept {
    using namespace span_mix_detail;
    std::size_t k = 0;
    for (; k + VEC <= a.size(); k += VEC) {
        Vec4 l, r;
        std::memcpy(&l, a.data() + k, sizeof l);
        std::memcpy(&r, b.data() + k, sizeof r);
        const Vec4 m = (l + r) * 0.5f;
        std::memcpy(out.data() + k, &m, sizeof m);
    }
    for (; k < a.size(); ++k) out[k] = (a[k] + b[k]) * 0.5f;
}

// x[k] = v, bit for bit: +0 (no bit set) as zero bytes, which the C library writes a vector at a
// time, any other value four samples at a time. [thread-safe]
inline void span_fill(std::span<float> x, float v) noexcept {
    if (x.empty()) return;
    if (std::bit_cast<std::uint32_t>(v) == 0) {
        std::memset(x.data(), 0, x.size_bytes());
        return;
    }
    using namespace span_mix_detail;
    const Vec4 four{v, v, v, v};  // v's bits in each lane, -0 and a NaN's included
    std::size_t k = 0;
    for (; k + VEC <= x.size(); k += VEC) std::memcpy(x.data() + k, &four, sizeof four);
    for (; k < x.size(); ++k) x[k] = v;
}

// False when any sample of `x` is infinite or NaN. [thread-safe]
inline bool span_finite(std::span<const float> x) noexcept {
    using namespace span_mix_detail;
    std::size_t k = 0;
    Bits4 bad{};
    for (; k + VEC <= x.size(); k += VEC) {
        Bits4 v;
        std::memcpy(&v, x.data() + k, sizeof v);
        bad |= (v & EXPONENT_BITS) == EXPONENT_BITS;
    }
    bool finite = (bad[0] | bad[1] | bad[2] | bad[3]) == 0;
    for (; k < x.size(); ++k) finite = finite && std::isfinite(x[k]);
    return finite;
}

// Sets each infinite or NaN sample of `x` to 0, every other sample left bit for bit; true when
// there was one. [thread-safe]
inline bool span_silence_non_finite(std::span<float> x) noexcept {
    using namespace span_mix_detail;
    std::size_t k = 0;
    Bits4 found_bits{};
    for (; k + VEC <= x.size(); k += VEC) {
        Bits4 v;
        std::memcpy(&v, x.data() + k, sizeof v);
        const Bits4 bad = (v & EXPONENT_BITS) == EXPONENT_BITS;  // all ones in a non-finite lane
        found_bits |= bad;
        v &= ~bad;
        std::memcpy(x.data() + k, &v, sizeof v);
    }
    bool found = (found_bits[0] | found_bits[1] | found_bits[2] | found_bits[3]) != 0;
    for (; k < x.size(); ++k) {
        if (std::isfinite(x[k])) continue;
        x[k] = 0.0f;
        found = true;
    }
    return found;
}

}  // namespace keld
