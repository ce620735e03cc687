#include "keld/stages/space/reverb_late.h"

#include <algorithm>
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
// Samples of a line that load and store at once.
constexpr std::size_t GROUP = 8;
// The longest stretch taken at once, and the room each plane keeps after its capacity: a stretch
// that runs past a line's end goes on there, so that its groups load and store whole.
constexpr std::uint32_t SPILL = 64;

std::uint32_t scaled_length(float samples_at_44k, float rate) noexcept {
    return std::max<std::uint32_t>(
        1, saturating_cast<std::uint32_t>(std::floor(samples_at_44k * rate / LENGTH_RATE)));
}

std::uint32_t resized(std::uint32_t base, float factor, std::uint32_t capacity) noexcept {
    const auto n = saturating_cast<std::uint32_t>(std::floor(static_cast<float>(base) * factor));
    return std::clamp<std::uint32_t>(n, 1, capacity);
}

// The combs or the all-passes around a stretch of `done` samples, at most SPILL and the shortest
// line's length (so that the stretch passes a line's end at most once, and never reaches the start
// it passes on to). spill(), before it: each line the stretch takes past its end gets the samples of
// its start that the stretch will read, a lap old, after its end. fold(), after it: what the
// stretch wrote there goes to the line's start, and every line moves on.
template <std::size_t LINES>
struct LineFamily {
    float* planes;
    std::uint32_t plane;
    const std::array<std::uint32_t, LINES>& length;
    std::array<std::uint32_t, LINES>& pos;

    void spill(std::uint32_t done) const noexcept {
        for (std::size_t k = 0; k < LINES; ++k) {
            float* const line = planes + k * plane;
            if (pos[k] + done > length[k])
                std::memcpy(line + length[k], line, (pos[k] + done - length[k]) * sizeof(float));
        }
    }

    void fold(std::uint32_t done) const noexcept {
        for (std::size_t k = 0; k < LINES; ++k) {
            float* const line = planes + k * plane;
            std::uint32_t at = pos[k] + done;
            if (at >= length[k]) {
                at -= length[k];
                std::memcpy(line, line + length[k], at * sizeof(float));
            }
            pos[k] = at;
        }
    }
};

// [SECTION] The kernel
// Its loops carry `#pragma GCC unroll`: kept as loops at -O2, their arrays of vectors would go
// through the stack.

// Every function that takes or returns eight lanes is inlined, so the baseline build's calling
// convention never sees them.
#pragma GCC diagnostic ignored "-Wpsabi"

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

// Where one side's lines read and write: each line's position, in entries from `combs` or
// `allpasses`.
struct SideLines {
    float* combs;
    float* allpasses;
    const std::ptrdiff_t* comb_at;
    const std::ptrdiff_t* allpass_at;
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
    // Moved on by the group's offset, so that each line's entry is one offset from it.
    float* const combs = s.combs + at;
    float* const allpasses = s.allpasses + at;
    std::array<Samples<W>, GROUP> o;
#pragma GCC unroll 8
    for (std::size_t k = 0; k < SIDE_COMBS; ++k) o[k] = load<W>(combs + s.comb_at[k]);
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
    for (std::size_t k = 0; k < SIDE_COMBS; ++k) store<W>(combs + s.comb_at[k], o[k]);

#pragma GCC unroll 8
    for (std::size_t a = 0; a < SIDE_ALLPASSES; ++a) {
        const Samples<W> b = load<W>(allpasses + s.allpass_at[a]);
        store<W>(allpasses + s.allpass_at[a], ALLPASS_GAIN * b + v);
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

// Each line's position as an entry from the start of its buffer.
struct LineEntries {
    std::array<std::ptrdiff_t, COMB_LINES> comb;
    std::array<std::ptrdiff_t, ALLPASS_LINES> allpass;
};

LineEntries line_entries(const ReverbLate& late) noexcept {
    LineEntries e;
    for (std::size_t k = 0; k < COMB_LINES; ++k)
        e.comb[k] = static_cast<std::ptrdiff_t>(k * late.comb_plane + late.comb_pos[k]);
    for (std::size_t a = 0; a < ALLPASS_LINES; ++a)
        e.allpass[a] = static_cast<std::ptrdiff_t>(a * late.allpass_plane + late.allpass_pos[a]);
    return e;
}

// Both sides' lines where they stand.
std::array<SideLines, 2> side_lines(ReverbLate& late, const LineEntries& e) noexcept {
    float* combs = late.combs.data();
    float* allpasses = late.allpasses.data();
    return {{{combs, allpasses, e.comb.data(), e.allpass.data()},
             {combs, allpasses, e.comb.data() + SIDE_COMBS, e.allpass.data() + SIDE_ALLPASSES}}};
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
    constexpr std::uint32_t UNBOUNDED = std::numeric_limits<std::uint32_t>::max();
    late.comb_capacity = resized(std::ranges::max(late.comb_base), largest_comb_size, UNBOUNDED);
    late.allpass_capacity = resized(std::ranges::max(late.allpass_base), largest_allpass_size, UNBOUNDED);
    late.comb_plane = late.comb_capacity + SPILL;
    late.allpass_plane = late.allpass_capacity + SPILL;
    late.combs.assign(std::size_t{late.comb_plane} * COMB_LINES, 0.0f);
    late.allpasses.assign(std::size_t{late.allpass_plane} * ALLPASS_LINES, 0.0f);
    reverb_late_resize(late, 1.0f, 1.0f);
    return late;
}

void reverb_late_clear(ReverbLate& late) noexcept {
    std::ranges::fill(late.combs, 0.0f);
    std::ranges::fill(late.allpasses, 0.0f);
    late.store.fill(0.0f);
    late.comb_pos.fill(0);
    late.allpass_pos.fill(0);
}

void reverb_late_resize(ReverbLate& late, float comb_size, float allpass_size) noexcept {
    for (std::size_t k = 0; k < COMB_LINES; ++k)
        late.comb_length[k] = resized(late.comb_base[k], comb_size, late.comb_capacity);
    for (std::size_t a = 0; a < ALLPASS_LINES; ++a)
        late.allpass_length[a] = resized(late.allpass_base[a], allpass_size, late.allpass_capacity);
    late.shortest = std::min(std::ranges::min(late.comb_length), std::ranges::min(late.allpass_length));
    reverb_late_clear(late);
}

namespace {

// Stretches no longer than the shortest line go GROUP samples at a time, the rest one sample at a
// time. The AVX2 build does the same operations per lane (no fused multiply-add): both give the
// same sums.
[[gnu::always_inline]] inline void late_run(ReverbLate& late, const float* in_l, const float* in_r, float g,
                                            float d, StereoSample* out, std::size_t n) noexcept {
    const CombGains c{.g = g, .d = d, .keep = 1.0f - d};
    const LineFamily<COMB_LINES> combs{late.combs.data(), late.comb_plane, late.comb_length, late.comb_pos};
    const LineFamily<ALLPASS_LINES> allpasses{late.allpasses.data(), late.allpass_plane, late.allpass_length,
                                              late.allpass_pos};
    std::array<Vec8, 2> st;
    std::memcpy(st.data(), late.store.data(), sizeof st);
    std::size_t i = 0;
    while (i < n) {
        const LineEntries entries = line_entries(late);
        const std::array<SideLines, 2> sides = side_lines(late, entries);
        const std::size_t stretch = std::min<std::size_t>({n - i, late.shortest, SPILL});
        // Whole groups, else one sample: a loop of single samples would keep each line's store
        // address and value on the stack.
        std::size_t done = 1;
        if (stretch >= GROUP) {
            done = stretch - stretch % GROUP;
            combs.spill(static_cast<std::uint32_t>(done));
            allpasses.spill(static_cast<std::uint32_t>(done));
            for (std::size_t at = 0; at < done; at += GROUP)
                late_group<GROUP>(sides, at, in_l + i, in_r + i, st, c, out + i);
        } else {
            late_group<1>(sides, 0, in_l + i, in_r + i, st, c, out + i);
        }
        combs.fold(static_cast<std::uint32_t>(done));
        allpasses.fold(static_cast<std::uint32_t>(done));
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
