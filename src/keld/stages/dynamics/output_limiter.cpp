#include "keld/stages/dynamics/output_limiter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "keld/dsp/gain.h"
#include "keld/dsp/instruction_set.h"
#include "keld/stages/dynamics/output_limiter_reference.h"

namespace keld {
namespace {

constexpr float NO_LOOKAHEAD_FALL_S = 0.0003f;

void derive(Limiter& lim, float drive_db, float ceiling_db, float release_ms) noexcept {
    // Exact comparison: a NaN cache (the start) always derives.
    if (drive_db == lim.cached_drive_db && ceiling_db == lim.cached_ceiling_db &&
        release_ms == lim.cached_release_ms)
        return;
    lim.cached_drive_db = drive_db;
    lim.cached_ceiling_db = ceiling_db;
    lim.cached_release_ms = release_ms;
    lim.ceiling = db_to_gain(ceiling_db);
    lim.drive = db_to_gain(drive_db);
    lim.release = time_constant_coeff(std::max(release_ms, 1.0f) * 0.001f, lim.sample_rate);
}

// Every average entry back to unity.
void fill_average(Limiter& lim) noexcept {
    std::ranges::fill(lim.average, 1.0f);
    lim.average_sum = static_cast<double>(lim.average.size());
    lim.unity_run = lim.lookahead;
}

}  // namespace

Limiter limiter_new(float sample_rate, std::uint64_t lookahead) {
    Limiter lim;
    const std::size_t len = std::max<std::uint64_t>(lookahead, 1);
    lim.delay_l.resize(len);
    lim.delay_r.resize(len);
    lim.window.resize(lookahead + 2);
    lim.average.resize(len);
    lim.lookahead = lookahead;
    lim.sample_rate = sample_rate;
    lim.fall = time_constant_step(NO_LOOKAHEAD_FALL_S, sample_rate);
    limiter_reset(lim);
    return lim;
}

void limiter_reset(Limiter& lim) noexcept {
    std::ranges::fill(lim.delay_l, 0.0f);
    std::ranges::fill(lim.delay_r, 0.0f);
    lim.delay_pos = 0;
    std::ranges::fill(lim.window, LimiterWindowEntry{});
    lim.head = lim.tail = lim.held = lim.counter = 0;
    fill_average(lim);
    lim.average_pos = 0;
    lim.gain_reduction = 0.0f;
    lim.cached_drive_db = lim.cached_ceiling_db = lim.cached_release_ms = NAN;
    lim.ceiling = lim.drive = 1.0f;
    lim.release = 0.0f;
    lim.hold_gain = lim.applied_gain = 1.0f;
}

namespace {

// The slot after `i` in a ring of `n` slots (no division: this runs at twice the rate).
std::uint64_t next_slot(std::uint64_t i, std::uint64_t n) noexcept {
    return i + 1 == n ? 0 : i + 1;
}

std::uint64_t previous_slot(std::uint64_t i, std::uint64_t n) noexcept {
    return i == 0 ? n - 1 : i - 1;
}

// The moving parts of a limiter as locals for one run: the samples written through the run's
// spans could alias the struct's fields, which would keep them in memory.
struct Cursor {
    float* delay_l;
    float* delay_r;
    LimiterWindowEntry* window;
    float* average;
    std::uint64_t lookahead, cap;
    std::uint64_t delay_pos, head, tail, held, counter, average_pos, unity_run;
    double average_sum;
    float hold_gain, applied_gain;
    // Derived settings.
    float drive, threshold, ceiling, release, fall;
};

Cursor cursor_of(Limiter& lim) noexcept {
    return {.delay_l = lim.delay_l.data(),
            .delay_r = lim.delay_r.data(),
            .window = lim.window.data(),
            .average = lim.average.data(),
            .lookahead = lim.lookahead,
            .cap = lim.window.size(),
            .delay_pos = lim.delay_pos,
            .head = lim.head,
            .tail = lim.tail,
            .held = lim.held,
            .counter = lim.counter,
            .average_pos = lim.average_pos,
            .unity_run = lim.unity_run,
            .average_sum = lim.average_sum,
            .hold_gain = lim.hold_gain,
            .applied_gain = lim.applied_gain,
            .drive = lim.drive,
            .threshold = LIMIT_THRESHOLD * lim.ceiling,
            .ceiling = lim.ceiling,
            .release = lim.release,
            .fall = lim.fall};
}

void store(Limiter& lim, const Cursor& c) noexcept {
    lim.delay_pos = c.delay_pos;
    lim.head = c.head;
    lim.tail = c.tail;
    lim.held = c.held;
    lim.counter = c.counter;
    lim.average_pos = c.average_pos;
    lim.unity_run = c.unity_run;
    lim.average_sum = c.average_sum;
    lim.hold_gain = c.hold_gain;
    lim.applied_gain = c.applied_gain;
    lim.gain_reduction = limiter_reduction_db(c.applied_gain);
}

[[gnu::always_inline]] inline StereoSample delay_swap(Cursor& c, StereoSample x) noexcept {
    const StereoSample out{c.delay_l[c.delay_pos], c.delay_r[c.delay_pos]};
    c.delay_l[c.delay_pos] = x.left;
    c.delay_r[c.delay_pos] = x.right;
    c.delay_pos = next_slot(c.delay_pos, c.lookahead);
    return out;
}

constexpr std::size_t LANES = 8;
using Lanes = std::array<float, LANES>;

// Whether a lane's pair goes over `limit` (a NaN does not, as in limiter_step and soft_clip): one
// flag per lane, summed in halves, so that the compiler keeps it in vector registers. In line, so
// that the lanes it reads stay there too.
[[gnu::always_inline]] inline bool any_over(const Lanes& a, const Lanes& b, float limit) noexcept {
    Lanes over;
    for (std::size_t j = 0; j < LANES; ++j)
        over[j] = std::max(std::fabs(a[j]), std::fabs(b[j])) > limit ? 1.0f : 0.0f;
    for (std::size_t j = 0; j < LANES / 2; ++j) over[j] += over[j + LANES / 2];
    return over[0] + over[1] + over[2] + over[3] != 0.0f;
}

// Eight pairs of a resting stretch side by side (see rest_stretch), from `i` on: each lane loop
// reads or writes one array only, so the compiler turns it into vector code. Does nothing and
// returns false when one of them goes over the threshold or the delay ring would wrap within them.
[[gnu::always_inline]] inline bool rest_lanes(Cursor& c, float applied, float* left, float* right,
                                              float* gains) noexcept {
    if (c.delay_pos + LANES > c.lookahead) return false;
    Lanes dl, dr, ol, or_;
    for (std::size_t j = 0; j < LANES; ++j) dl[j] = left[j] * c.drive;
    for (std::size_t j = 0; j < LANES; ++j) dr[j] = right[j] * c.drive;
    if (any_over(dl, dr, c.threshold)) return false;
    float* const ring_l = c.delay_l + c.delay_pos;
    float* const ring_r = c.delay_r + c.delay_pos;
    for (std::size_t j = 0; j < LANES; ++j) ol[j] = ring_l[j] * applied;
    for (std::size_t j = 0; j < LANES; ++j) or_[j] = ring_r[j] * applied;
    std::ranges::copy(dl, ring_l);
    std::ranges::copy(dr, ring_r);
    // What leaves the delay may have entered under other settings or while the limiter was off:
    // the curve where it goes over.
    if (any_over(ol, or_, c.threshold)) {
        for (std::size_t j = 0; j < LANES; ++j) ol[j] = soft_clip(ol[j], c.threshold, c.ceiling);
        for (std::size_t j = 0; j < LANES; ++j) or_[j] = soft_clip(or_[j], c.threshold, c.ceiling);
    }
    std::ranges::copy(ol, left);
    std::ranges::copy(or_, right);
    std::fill_n(gains, LANES, applied);
    c.delay_pos = c.delay_pos + LANES == c.lookahead ? 0 : c.delay_pos + LANES;
    return true;
}

// The gain a resting stretch keeps: what the average gives.
[[gnu::always_inline]] inline float rest_gain(const Cursor& c) noexcept {
    const std::uint64_t L = c.lookahead;
    return L > 0 ? std::min(static_cast<float>(c.average_sum / static_cast<double>(L)), 1.0f) : 1.0f;
}

// What `k` resting pairs leave of the window and average: the newest record stands for them all.
[[gnu::always_inline]] inline void rest_advance(Cursor& c, std::uint64_t k, float applied) noexcept {
    if (k == 0) return;
    const std::uint64_t L = c.lookahead;
    if (L > 0) {
        c.window[previous_slot(c.tail, c.cap)].index = c.counter + k - 1;
        c.counter += k;
        c.average_pos = (c.average_pos + k) % L;
    }
    c.applied_gain = applied;
}

// Nothing to do but delay: the hold gain is unity and so is every record in the window and every
// entry of the average. Samples that stay at or below the threshold keep it so: the gain stays
// what the average gives and each record only replaces the last. Runs from `i` until a sample goes
// over the threshold; returns where it stopped.
[[gnu::always_inline]] inline std::size_t rest_stretch(Cursor& c, std::span<float> left,
                                                       std::span<float> right, std::span<float> gains,
                                                       std::size_t i) noexcept {
    const std::size_t start = i;
    const std::uint64_t L = c.lookahead;
    const float applied = rest_gain(c);
    while (i < left.size()) {
        if (L > 0 && i + LANES <= left.size() && rest_lanes(c, applied, &left[i], &right[i], &gains[i])) {
            i += LANES;
            continue;
        }
        // One pair alone: near the ring's end or the run's, or one of the group goes over.
        const StereoSample driven{left[i] * c.drive, right[i] * c.drive};
        if (std::max(std::fabs(driven.left), std::fabs(driven.right)) > c.threshold) break;
        const StereoSample d = L > 0 ? delay_swap(c, driven) : driven;
        left[i] = soft_clip(d.left * applied, c.threshold, c.ceiling);
        right[i] = soft_clip(d.right * applied, c.threshold, c.ceiling);
        gains[i] = applied;
        ++i;
    }
    rest_advance(c, i - start, applied);
    return i;
}

// rest_lanes for a limiter given each pair's peak: eight pairs whose peaks stay at or below the
// threshold (a NaN does too, as in gain_step) swap with the delay and leave at `applied`,
// unclipped. Does nothing and returns false when one goes over or the ring would wrap within them.
[[gnu::always_inline]] inline bool rest_lanes_peaks(Cursor& c, float applied, float* left, float* right,
                                                    const float* peaks, float* gains) noexcept {
    if (c.delay_pos + LANES > c.lookahead) return false;
    // As any_over, on peaks (a NaN is not over).
    Lanes over;
    for (std::size_t j = 0; j < LANES; ++j) over[j] = peaks[j] > c.threshold ? 1.0f : 0.0f;
    for (std::size_t j = 0; j < LANES / 2; ++j) over[j] += over[j + LANES / 2];
    if (over[0] + over[1] + over[2] + over[3] != 0.0f) return false;
    // Through lanes: the ring and the run could overlap as far as the compiler knows.
    Lanes il, ir, ol, or_;
    std::copy_n(left, LANES, il.begin());
    std::copy_n(right, LANES, ir.begin());
    float* const ring_l = c.delay_l + c.delay_pos;
    float* const ring_r = c.delay_r + c.delay_pos;
    for (std::size_t j = 0; j < LANES; ++j) ol[j] = ring_l[j] * applied;
    for (std::size_t j = 0; j < LANES; ++j) or_[j] = ring_r[j] * applied;
    std::ranges::copy(il, ring_l);
    std::ranges::copy(ir, ring_r);
    std::ranges::copy(ol, left);
    std::ranges::copy(or_, right);
    std::fill_n(gains, LANES, applied);
    c.delay_pos = c.delay_pos + LANES == c.lookahead ? 0 : c.delay_pos + LANES;
    return true;
}

// rest_stretch for a limiter given each pair's peak, from `i` on while the peaks stay at or below
// the threshold: the pairs leave the delay at the gain the average gives, unclipped, eight side by
// side where they can. Returns where it stopped.
[[gnu::always_inline]] inline std::size_t rest_stretch_peaks(Cursor& c, std::span<float> left,
                                                             std::span<float> right,
                                                             std::span<const float> peaks,
                                                             std::span<float> gains, std::size_t i) noexcept {
    const std::size_t start = i;
    const float applied = rest_gain(c);
    while (i < left.size()) {
        if (c.lookahead > 0 && i + LANES <= left.size() &&
            rest_lanes_peaks(c, applied, &left[i], &right[i], &peaks[i], &gains[i])) {
            i += LANES;
            continue;
        }
        // One pair alone: near the ring's end or the run's, or one of the group goes over.
        if (peaks[i] > c.threshold) break;
        const StereoSample d =
            c.lookahead > 0 ? delay_swap(c, {left[i], right[i]}) : StereoSample{left[i], right[i]};
        left[i] = d.left * applied;
        right[i] = d.right * applied;
        gains[i] = applied;
        ++i;
    }
    rest_advance(c, i - start, applied);
    return i;
}

[[gnu::always_inline]] inline bool at_rest(const Cursor& c) noexcept {
    if (c.hold_gain != 1.0f) return false;
    return c.lookahead > 0 ? c.held == 1 && c.unity_run >= c.lookahead : c.applied_gain == 1.0f;
}

// The gain law for one driven pair whose peak is p: instant attack, release, then the look-ahead
// minimum and average (or the 0.3 ms fall without look-ahead); returns the pair that leaves,
// scaled by the applied gain.
[[gnu::always_inline]] inline StereoSample gain_step(Cursor& c, StereoSample driven, float p) noexcept {
    const float t = c.threshold;
    const float g = p > t ? t / p : 1.0f;
    c.hold_gain = c.hold_gain > g ? g : std::min(g, 1.0f - (1.0f - c.hold_gain) * c.release);

    StereoSample out;
    const std::uint64_t L = c.lookahead;
    if (L > 0) {
        // Running minimum of the hold gain over the last L + 1 samples (a monotonic queue).
        while (c.held > 0 && c.window[previous_slot(c.tail, c.cap)].gain >= c.hold_gain) {
            c.tail = previous_slot(c.tail, c.cap);
            --c.held;
        }
        c.window[c.tail] = {c.counter, c.hold_gain};
        c.tail = next_slot(c.tail, c.cap);
        ++c.held;
        const std::uint64_t oldest = c.counter > L ? c.counter - L : 0;
        // Stops at the newest record at the latest: its index is the counter.
        while (c.window[c.head].index < oldest) {
            c.head = next_slot(c.head, c.cap);
            --c.held;
        }
        const float m = c.window[c.head].gain;
        ++c.counter;
        // Moving average of the minimum: the gain ramps down over the look-ahead, never steps.
        c.average_sum += static_cast<double>(m - c.average[c.average_pos]);
        c.average[c.average_pos] = m;
        c.average_pos = next_slot(c.average_pos, L);
        c.unity_run = m == 1.0f ? std::min(c.unity_run + 1, L) : 0;
        c.applied_gain = std::min(static_cast<float>(c.average_sum / static_cast<double>(L)), 1.0f);
        const StereoSample d = delay_swap(c, driven);
        out = {d.left * c.applied_gain, d.right * c.applied_gain};
    } else {
        if (c.applied_gain > c.hold_gain) {
            c.applied_gain += (c.hold_gain - c.applied_gain) * c.fall;
        } else {
            c.applied_gain = c.hold_gain;
        }
        out = {driven.left * c.applied_gain, driven.right * c.applied_gain};
    }
    return out;
}

// One pair through the limiter.
[[gnu::always_inline]] inline StereoSample limiter_step(Cursor& c, float left, float right) noexcept {
    const StereoSample driven{left * c.drive, right * c.drive};
    const StereoSample out = gain_step(c, driven, std::max(std::fabs(driven.left), std::fabs(driven.right)));
    return {soft_clip(out.left, c.threshold, c.ceiling), soft_clip(out.right, c.threshold, c.ceiling)};
}

void bypass_run(Limiter& lim, std::span<float> left, std::span<float> right,
                std::span<float> gains) noexcept {
    if (lim.lookahead > 0) {
        Cursor c = cursor_of(lim);
        for (std::size_t i = 0; i < left.size(); ++i) {
            const StereoSample d = delay_swap(c, {left[i], right[i]});
            left[i] = d.left;
            right[i] = d.right;
        }
        lim.delay_pos = c.delay_pos;
        lim.head = lim.tail = lim.held = 0;
        if (lim.average_sum != static_cast<double>(lim.lookahead)) fill_average(lim);
    }
    std::ranges::fill(gains, 1.0f);
    lim.hold_gain = lim.applied_gain = 1.0f;
    lim.gain_reduction = 0.0f;
}

// The runs of limiter_run and limiter_run_peaks once on, built for the baseline and for AVX2,
// which does the same operations in fewer instructions (three-operand forms, no fused
// multiply-add).
[[gnu::always_inline]] inline void run_on(Limiter& lim, std::span<float> left, std::span<float> right,
                                          std::span<float> gains) noexcept {
    Cursor c = cursor_of(lim);
    const std::size_t n = left.size();
    std::size_t i = 0;
    while (i < n) {
        if (at_rest(c)) {
            i = rest_stretch(c, left, right, gains, i);
            if (i == n) break;
        }
        const StereoSample y = limiter_step(c, left[i], right[i]);
        left[i] = y.left;
        right[i] = y.right;
        gains[i] = c.applied_gain;
        ++i;
    }
    store(lim, c);
}

[[gnu::always_inline]] inline void run_peaks_on(Limiter& lim, std::span<float> left, std::span<float> right,
                                                std::span<const float> peaks,
                                                std::span<float> gains) noexcept {
    Cursor c = cursor_of(lim);
    const std::size_t n = left.size();
    std::size_t i = 0;
    while (i < n) {
        if (at_rest(c)) {
            i = rest_stretch_peaks(c, left, right, peaks, gains, i);
            if (i == n) break;
        }
        const StereoSample y = gain_step(c, {left[i], right[i]}, peaks[i]);
        left[i] = y.left;
        right[i] = y.right;
        gains[i] = c.applied_gain;
        ++i;
    }
    store(lim, c);
}

}  // namespace

void limiter_run(Limiter& lim, const ClipSettings& cs, std::span<float> left, std::span<float> right,
                 std::span<float> gains) noexcept {
    if (!cs.limiter_on) {
        bypass_run(lim, left, right, gains);
        return;
    }
    derive(lim, cs.drive_db, cs.ceiling_db, cs.release_ms);
    Kernel<run_on>::run(lim, left, right, gains);
}

void limiter_run_peaks(Limiter& lim, const ClipSettings& cs, std::span<float> left, std::span<float> right,
                       std::span<const float> peaks, std::span<float> gains) noexcept {
    if (!cs.limiter_on) {
        bypass_run(lim, left, right, gains);
        return;
    }
    derive(lim, 0.0f, cs.ceiling_db, cs.release_ms);
    Kernel<run_peaks_on>::run(lim, left, right, peaks, gains);
}

void limiter_run_peaks_reference(Limiter& lim, const ClipSettings& cs, std::span<float> left,
                                 std::span<float> right, std::span<const float> peaks,
                                 std::span<float> gains) noexcept {
    if (!cs.limiter_on) {
        bypass_run(lim, left, right, gains);
        return;
    }
    derive(lim, 0.0f, cs.ceiling_db, cs.release_ms);
    Cursor c = cursor_of(lim);
    for (std::size_t i = 0; i < left.size(); ++i) {
        const StereoSample y = gain_step(c, {left[i], right[i]}, peaks[i]);
        left[i] = y.left;
        right[i] = y.right;
        gains[i] = c.applied_gain;
    }
    store(lim, c);
}

ClipSettings clip_settings(bool clip_on, float clip_push_db, float ceiling_db, float clip_soft, bool lim_on,
                           float lim_drive_db, float lim_release_ms) noexcept {
    ClipSettings cs;
    cs.clip_on = clip_on;
    cs.clip_gain = db_to_gain(clip_push_db);
    cs.clip_ceiling = db_to_gain(ceiling_db);
    cs.clip_knee = (1.0f - 0.5f * std::clamp(clip_soft, 0.0f, 1.0f)) * cs.clip_ceiling;
    cs.limiter_on = lim_on;
    cs.drive_db = lim_drive_db;
    cs.ceiling_db = ceiling_db;
    cs.release_ms = lim_release_ms;
    return cs;
}

void clip_run(const ClipSettings& cs, std::span<float> left, std::span<float> right,
              std::span<float> cells) noexcept {
    if (!cs.clip_on) {
        std::ranges::fill(cells, 1.0f);
        return;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        StereoSample x{left[i] * cs.clip_gain, right[i] * cs.clip_gain};
        const float p = std::max(std::fabs(x.left), std::fabs(x.right));
        x.left = soft_clip(x.left, cs.clip_knee, cs.clip_ceiling);
        x.right = soft_clip(x.right, cs.clip_knee, cs.clip_ceiling);
        cells[i] = p > 1e-6f ? std::min(1.0f, std::max(std::fabs(x.left), std::fabs(x.right)) / p) : 1.0f;
        left[i] = x.left;
        right[i] = x.right;
    }
}

}  // namespace keld
