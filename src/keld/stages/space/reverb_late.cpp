#include "keld/stages/space/reverb_late.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "keld/dsp/float_convert.h"
#include "keld/dsp/instruction_set.h"
#include "keld/dsp/vec4.h"

namespace keld {
namespace {

// Line lengths at 44.1 kHz; the right side is 23 samples longer.
constexpr std::array<float, 8> COMB_LENGTHS{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<float, 4> ALLPASS_LENGTHS{556, 441, 341, 225};
constexpr float STEREO_SPREAD = 23.0f;
constexpr float LENGTH_RATE = 44100.0f;
constexpr float ALLPASS_GAIN = 0.5f;
constexpr std::size_t SIDE_COMBS = COMB_LINES / 2, SIDE_ALLPASSES = ALLPASS_LINES / 2;
// Planes start a cache line apart more than their rings: the writes of one sample, at the same
// place in every plane, would otherwise all fall into one set of the first-level cache.
constexpr std::uint32_t PLANE_PAD = 64 / sizeof(float);

std::uint32_t scaled_length(float samples_at_44k, float rate) noexcept {
    return std::max<std::uint32_t>(
        1, saturating_cast<std::uint32_t>(std::floor(samples_at_44k * rate / LENGTH_RATE)));
}

std::uint32_t resized(std::uint32_t base, float factor, std::uint32_t capacity) noexcept {
    const auto n = saturating_cast<std::uint32_t>(std::floor(static_cast<float>(base) * factor));
    return std::clamp<std::uint32_t>(n, 1, capacity);
}

// Rows of a ring whose longest line, `base` stretched by `factor`, fits.
std::uint32_t rows_for(std::uint32_t base, float factor) noexcept {
    return std::bit_ceil(resized(base, factor, std::numeric_limits<std::uint32_t>::max()));
}

// A line of `length` in a ring of `rows` whose write is at `row`: where its read stands from the
// write, and how many samples that holds.
struct LineRead {
    std::ptrdiff_t from;
    std::uint32_t holds;
};

LineRead line_read(std::uint32_t row, std::uint32_t rows, std::uint32_t length) noexcept {
    const auto back = static_cast<std::ptrdiff_t>(length);
    // Read behind the write in the same lap until the write wraps; else in the lap before, until
    // the write reaches `length` and the read wraps to the first row.
    if (row >= length) return {-back, rows - row};
    return {static_cast<std::ptrdiff_t>(rows) - back, length - row};
}

// The reads' distances for the rows now written, and how long they hold.
void place_reads(ReverbLate& late) noexcept {
    std::uint32_t steady = std::numeric_limits<std::uint32_t>::max();
    for (std::size_t k = 0; k < COMB_LINES; ++k) {
        const LineRead r = line_read(late.comb_row, late.comb_rows, late.comb_length[k]);
        late.comb_read[k] = late.comb_write[k] + r.from;
        steady = std::min(steady, r.holds);
    }
    for (std::size_t a = 0; a < ALLPASS_LINES; ++a) {
        const LineRead r = line_read(late.allpass_row, late.allpass_rows, late.allpass_length[a]);
        late.allpass_read[a] = late.allpass_write[a] + r.from;
        steady = std::min(steady, r.holds);
    }
    late.steady = steady;
}

// [SECTION] The kernel
// Its loops carry `#pragma GCC unroll`: kept as loops at -O2, their arrays of vectors would go
// through the stack.

// Every function that takes or returns eight lanes is inlined, so the baseline build's calling
// convention never sees them.
#pragma GCC diagnostic ignored "-Wpsabi"
constexpr std::size_t GROUP = 8;

// W samples of one line, W = 1 or GROUP.
template <std::size_t W>
using Samples = std::conditional_t<W == 1, float, Vec8>;

template <std::size_t W>
[[gnu::always_inline]] inline Samples<W> load(const float* p) noexcept {
    Samples<W> v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <std::size_t W>
[[gnu::always_inline]] inline void store(float* p, Samples<W> v) noexcept {
    std::memcpy(p, &v, sizeof v);
}

// The 8 x 8 transpose: row k of the result holds lane k of every input, in three rounds of pair
// shuffles within 128-bit halves and one across them.
[[gnu::always_inline]] inline std::array<Vec8, GROUP> transposed(const std::array<Vec8, GROUP>& r) noexcept {
    std::array<Vec8, GROUP> t, s, out;
#pragma GCC unroll 8
    for (std::size_t k = 0; k < GROUP; k += 2) {
        t[k] = __builtin_shufflevector(r[k], r[k + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[k + 1] = __builtin_shufflevector(r[k], r[k + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
#pragma GCC unroll 8
    for (std::size_t k = 0; k < GROUP; k += 4) {
#pragma GCC unroll 8
        for (std::size_t h = 0; h < 2; ++h) {
            s[k + 2 * h] = __builtin_shufflevector(t[k + h], t[k + h + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            s[k + 2 * h + 1] = __builtin_shufflevector(t[k + h], t[k + h + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        }
    }
#pragma GCC unroll 8
    for (std::size_t k = 0; k < GROUP / 2; ++k) {
        out[k] = __builtin_shufflevector(s[k], s[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        out[k + 4] = __builtin_shufflevector(s[k], s[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
    return out;
}

// W samples of eight lines, line by line, to the eight lines of each sample side by side.
template <std::size_t W>
[[gnu::always_inline]] inline std::array<Vec8, W> across(const std::array<Samples<W>, GROUP>& line) noexcept {
    if constexpr (W == 1) {
        return {Vec8{line[0], line[1], line[2], line[3], line[4], line[5], line[6], line[7]}};
    } else {
        return transposed(line);
    }
}

// The other way.
template <std::size_t W>
[[gnu::always_inline]] inline std::array<Samples<W>, GROUP> along(const std::array<Vec8, W>& step) noexcept {
    if constexpr (W == 1) {
        std::array<float, GROUP> line;
#pragma GCC unroll 8
        for (std::size_t k = 0; k < GROUP; ++k) line[k] = step[0][k];
        return line;
    } else {
        return transposed(step);
    }
}

// Where one side's lines read and write: entries from `combs` and `allpasses`, the first planes'
// writes.
struct SideLines {
    float* combs;
    float* allpasses;
    const std::ptrdiff_t* comb_read;
    const std::ptrdiff_t* comb_write;
    const std::ptrdiff_t* allpass_read;
    const std::ptrdiff_t* allpass_write;
};

struct CombGains {
    float g, d, keep;
};

// W samples, from `at` on, of one side: its combs take x[0 .. W), their damping states `st` run
// one sample after another across the eight combs, and the combs' outputs, summed in line order,
// go through the all-passes in series. Each line does the arithmetic of the sample-by-sample form
// in its order, so any W gives the same samples.
template <std::size_t W>
[[gnu::always_inline]] inline Samples<W> side_group(const SideLines& s, std::size_t at, const float* x,
                                                    Vec8& st, CombGains c) noexcept {
    // The group's first row in the first planes, so that each line's entry is one offset from it.
    float* const combs = s.combs + at;
    float* const allpasses = s.allpasses + at;
    std::array<Samples<W>, GROUP> o;
#pragma GCC unroll 8
    for (std::size_t k = 0; k < SIDE_COMBS; ++k) o[k] = load<W>(combs + s.comb_read[k]);
    Samples<W> v = 0.0f + o[0];
#pragma GCC unroll 8
    for (std::size_t k = 1; k < SIDE_COMBS; ++k) v += o[k];

    std::array<Vec8, W> step = across<W>(o);
#pragma GCC unroll 8
    for (std::size_t t = 0; t < W; ++t) {
        st = c.d * st + c.keep * step[t];
        step[t] = c.g * st + x[t];
    }
    o = along<W>(step);
#pragma GCC unroll 8
    for (std::size_t k = 0; k < SIDE_COMBS; ++k) store<W>(combs + s.comb_write[k], o[k]);

#pragma GCC unroll 8
    for (std::size_t a = 0; a < SIDE_ALLPASSES; ++a) {
        const Samples<W> b = load<W>(allpasses + s.allpass_read[a]);
        store<W>(allpasses + s.allpass_write[a], ALLPASS_GAIN * b + v);
        v = b - v;
    }
    return v;
}

// W samples of both sides into out[at ..].
template <std::size_t W>
[[gnu::always_inline]] inline void late_group(const std::array<SideLines, 2>& sides, std::size_t at,
                                              const float* in_l, const float* in_r, std::array<Vec8, 2>& st,
                                              CombGains c, StereoSample* out) noexcept {
    const Samples<W> l = side_group<W>(sides[0], at, in_l + at, st[0], c);
    const Samples<W> r = side_group<W>(sides[1], at, in_r + at, st[1], c);
    if constexpr (W == 1) {
        out[at] = {l, r};
    } else {
        const Vec8 first = __builtin_shufflevector(l, r, 0, 8, 1, 9, 2, 10, 3, 11);
        const Vec8 second = __builtin_shufflevector(l, r, 4, 12, 5, 13, 6, 14, 7, 15);
        static_assert(sizeof(StereoSample) == 2 * sizeof(float));
        std::memcpy(static_cast<void*>(out + at), &first, sizeof first);
        std::memcpy(static_cast<void*>(out + at + GROUP / 2), &second, sizeof second);
    }
}

// Both sides' lines at the rows now written.
std::array<SideLines, 2> side_lines(ReverbLate& late) noexcept {
    float* combs = late.combs.data() + late.comb_row;
    float* allpasses = late.allpasses.data() + late.allpass_row;
    return {{{combs, allpasses, late.comb_read.data(), late.comb_write.data(), late.allpass_read.data(),
              late.allpass_write.data()},
             {combs, allpasses, late.comb_read.data() + SIDE_COMBS, late.comb_write.data() + SIDE_COMBS,
              late.allpass_read.data() + SIDE_ALLPASSES, late.allpass_write.data() + SIDE_ALLPASSES}}};
}

}  // namespace

ReverbLate reverb_late_new(float rate, float largest_comb_size, float largest_allpass_size) {
    ReverbLate late;
    for (std::size_t k = 0; k < COMB_LENGTHS.size(); ++k) {
        late.comb_base[k] = scaled_length(COMB_LENGTHS[k], rate);
        late.comb_base[k + SIDE_COMBS] = scaled_length(COMB_LENGTHS[k] + STEREO_SPREAD, rate);
    }
    for (std::size_t k = 0; k < ALLPASS_LENGTHS.size(); ++k) {
        late.allpass_base[k] = scaled_length(ALLPASS_LENGTHS[k], rate);
        late.allpass_base[k + SIDE_ALLPASSES] = scaled_length(ALLPASS_LENGTHS[k] + STEREO_SPREAD, rate);
    }
    late.comb_rows = rows_for(std::ranges::max(late.comb_base), largest_comb_size);
    late.allpass_rows = rows_for(std::ranges::max(late.allpass_base), largest_allpass_size);
    late.comb_plane = late.comb_rows + PLANE_PAD;
    late.allpass_plane = late.allpass_rows + PLANE_PAD;
    late.combs.assign(std::size_t{late.comb_plane} * COMB_LINES, 0.0f);
    for (std::size_t k = 0; k < COMB_LINES; ++k)
        late.comb_write[k] = static_cast<std::ptrdiff_t>(k * late.comb_plane);
    late.allpasses.assign(std::size_t{late.allpass_plane} * ALLPASS_LINES, 0.0f);
    for (std::size_t a = 0; a < ALLPASS_LINES; ++a)
        late.allpass_write[a] = static_cast<std::ptrdiff_t>(a * late.allpass_plane);
    reverb_late_resize(late, 1.0f, 1.0f);
    return late;
}

void reverb_late_clear(ReverbLate& late) noexcept {
    std::ranges::fill(late.combs, 0.0f);
    std::ranges::fill(late.allpasses, 0.0f);
    late.store.fill(0.0f);
    late.comb_row = late.allpass_row = 0;
    late.steady = 0;
}

void reverb_late_resize(ReverbLate& late, float comb_size, float allpass_size) noexcept {
    for (std::size_t k = 0; k < COMB_LINES; ++k)
        late.comb_length[k] = resized(late.comb_base[k], comb_size, late.comb_rows);
    for (std::size_t a = 0; a < ALLPASS_LINES; ++a)
        late.allpass_length[a] = resized(late.allpass_base[a], allpass_size, late.allpass_rows);
    late.shortest = std::min(std::ranges::min(late.comb_length), std::ranges::min(late.allpass_length));
    reverb_late_clear(late);
}

namespace {

// Runs between wraps go GROUP samples at a time where the lines are at least that long, the rest
// one sample at a time. The AVX2 build does the same operations per lane (no fused multiply-add):
// both give the same sums.
[[gnu::always_inline]] inline void late_run(ReverbLate& late, const float* in_l, const float* in_r, float g,
                                            float d, StereoSample* out, std::size_t n) noexcept {
    const CombGains c{.g = g, .d = d, .keep = 1.0f - d};
    std::array<Vec8, 2> st;
    std::memcpy(st.data(), late.store.data(), sizeof st);
    std::size_t i = 0;
    while (i < n) {
        if (late.steady == 0) place_reads(late);
        const std::size_t stretch = std::min<std::size_t>({n - i, late.steady, late.shortest});
        const std::array<SideLines, 2> sides = side_lines(late);
        // Whole groups, else one sample: a loop of single samples would keep each line's store
        // address and value on the stack.
        std::size_t done = 1;
        if (stretch >= GROUP) {
            done = stretch - stretch % GROUP;
            for (std::size_t at = 0; at < done; at += GROUP)
                late_group<GROUP>(sides, at, in_l + i, in_r + i, st, c, out + i);
        } else {
            late_group<1>(sides, 0, in_l + i, in_r + i, st, c, out + i);
        }
        late.comb_row = (late.comb_row + static_cast<std::uint32_t>(done)) & (late.comb_rows - 1);
        late.allpass_row = (late.allpass_row + static_cast<std::uint32_t>(done)) & (late.allpass_rows - 1);
        late.steady -= static_cast<std::uint32_t>(done);
        i += done;
    }
    std::memcpy(late.store.data(), st.data(), sizeof st);
}

}  // namespace

void reverb_late_run(ReverbLate& late, const float* in_l, const float* in_r, float g, float d,
                     StereoSample* out, std::size_t n) noexcept {
    Kernel<late_run>::run(late, in_l, in_r, g, d, out, n);
}

}  // namespace keld
