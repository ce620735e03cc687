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
inline constexpr std::uint32_t EXPONENT_BITS = 0x7f800000;  // all set: infinite or NaN

// out[k] = op(in[k]...) for k below out's length, four lanes at a time and then one sample at a
// time, with the same operations either way; `out` may be one of the inputs, each as long.
template <class Op, class... In>
inline void lanewise(std::span<float> out, Op op, In... in) noexcept {
    const auto four = [](std::span<const float> x, std::size_t k) noexcept {
        Vec4 v;
        std::memcpy(&v, x.data() + k, sizeof v);
        return v;
    };
    std::size_t k = 0;
    for (; k + VEC4_LANES <= out.size(); k += VEC4_LANES) {
        const Vec4 y = op(four(in, k)...);
        std::memcpy(out.data() + k, &y, sizeof y);
    }
    for (; k < out.size(); ++k) out[k] = op(in[k]...);
}
}  // namespace span_mix_detail

// out[k] = dry[k] + (wet[k] - dry[k]) x mix, bit for bit as sample by sample; `out` (as long as
// `dry`) may be `dry` or `wet`. [thread-safe]
inline void span_mix(std::span<const float> dry, std::span<const float> wet, std::span<float> out,
                     float mix) noexcept {
    span_mix_detail::lanewise(
        out.first(dry.size()), [mix](auto d, auto w) { return d + (w - d) * mix; }, dry, wet);
}

// x[k] *= gain, bit for bit as sample by sample. [thread-safe]
inline void span_scale(std::span<float> x, float gain) noexcept {
    span_mix_detail::lanewise(
        x, [gain](auto v) { return v * gain; }, std::span<const float>(x));
}

// x[k] *= gain[k], bit for bit as sample by sample; gain as long as x. [thread-safe]
inline void span_multiply(std::span<float> x, std::span<const float> gain) noexcept {
    span_mix_detail::lanewise(
        x, [](auto v, auto g) { return v * g; }, std::span<const float>(x), gain);
}

// out[k] = (a[k] + b[k]) x 0.5, the mid of a pair, bit for bit as sample by sample; a, b and out
// as long. [thread-safe]
inline void span_mid(std::span<const float> a, std::span<const float> b, std::span<float> out) noexcept {
    span_mix_detail::lanewise(
        out.first(a.size()), [](auto l, auto r) { return (l + r) * 0.5f; }, a, b);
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
    for (; k + VEC4_LANES <= x.size(); k += VEC4_LANES) std::memcpy(x.data() + k, &four, sizeof four);
    for (; k < x.size(); ++k) x[k] = v;
}

// False when any sample of `x` is infinite or NaN. [thread-safe]
inline bool span_finite(std::span<const float> x) noexcept {
    using namespace span_mix_detail;
    std::size_t k = 0;
    Bits4 bad{};
    for (; k + VEC4_LANES <= x.size(); k += VEC4_LANES) {
        Bits4 v;
        std::memcpy(&v, x.data() + k, sizeof v);
        bad |= (v & EXPONENT_BITS) == EXPONENT_BITS;
    }
    bool finite = (bad[0] | bad[1] | bad[2] | bad[3]) == 0;
    for (; k < x.size(); ++k) finite = finite && std::isfinite(x[k]);
    return finite;
}

// Sets each infinite or NaN sample of `x` to 0, every other sample left bit for bit; true when
// there was one. A finite span is only read: it is looked over before any sample is written.
// [thread-safe]
inline bool span_silence_non_finite(std::span<float> x) noexcept {
    using namespace span_mix_detail;
    if (span_finite(x)) return false;
    std::size_t k = 0;
    Bits4 found_bits{};
    for (; k + VEC4_LANES <= x.size(); k += VEC4_LANES) {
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
