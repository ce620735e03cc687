#include "keld/stages/output_limiter.h"

#include <algorithm>
#include <cmath>

namespace keld {
namespace {

constexpr float NO_LOOKAHEAD_FALL_S = 0.0003f;
constexpr float UNITY = 0.9999f;  // applied gains above count as no reduction

float reduction_db(float gain) noexcept {
    return gain >= UNITY ? 0.0f : -20.0f * std::log10(std::max(gain, 1e-9f));
}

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
    lim.release = std::exp(-1.0f / (std::max(release_ms, 1.0f) * 0.001f * lim.sample_rate));
}

}  // namespace

Limiter limiter_new(float sample_rate, std::uint64_t lookahead) {
    Limiter lim;
    const std::size_t len = std::max<std::uint64_t>(lookahead, 1);
    lim.delay.resize(len);
    lim.window.resize(lookahead + 2);
    lim.average.resize(len);
    lim.lookahead = lookahead;
    lim.sample_rate = sample_rate;
    lim.fall = 1.0f - std::exp(-1.0f / (NO_LOOKAHEAD_FALL_S * sample_rate));
    limiter_reset(lim);
    return lim;
}

void limiter_reset(Limiter& lim) noexcept {
    std::ranges::fill(lim.delay, StereoSample{});
    lim.delay_pos = 0;
    std::ranges::fill(lim.window, LimiterWindowEntry{});
    lim.head = lim.tail = lim.held = lim.counter = 0;
    std::ranges::fill(lim.average, 1.0f);
    lim.average_pos = 0;
    lim.average_sum = static_cast<double>(lim.average.size());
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

StereoSample delay_swap(Limiter& lim, StereoSample x) noexcept {
    const StereoSample out = lim.delay[lim.delay_pos];
    lim.delay[lim.delay_pos] = x;
    lim.delay_pos = next_slot(lim.delay_pos, lim.lookahead);
    return out;
}

}  // namespace

StereoSample limiter_process(Limiter& lim, float left, float right, float drive_db, float ceiling_db,
                             float release_ms) noexcept {
    derive(lim, drive_db, ceiling_db, release_ms);
    const StereoSample driven{left * lim.drive, right * lim.drive};
    const float t = LIMIT_THRESHOLD * lim.ceiling;
    const float p = std::max(std::fabs(driven.left), std::fabs(driven.right));
    const float g = p > t ? t / p : 1.0f;
    lim.hold_gain = lim.hold_gain > g ? g : std::min(g, 1.0f - (1.0f - lim.hold_gain) * lim.release);

    StereoSample out;
    const std::uint64_t L = lim.lookahead;
    if (L > 0) {
        // Running minimum of the hold gain over the last L + 1 samples (a monotonic queue).
        const std::uint64_t cap = lim.window.size();
        while (lim.held > 0 && lim.window[previous_slot(lim.tail, cap)].gain >= lim.hold_gain) {
            lim.tail = previous_slot(lim.tail, cap);
            --lim.held;
        }
        lim.window[lim.tail] = {lim.counter, lim.hold_gain};
        lim.tail = next_slot(lim.tail, cap);
        ++lim.held;
        const std::uint64_t oldest = lim.counter > L ? lim.counter - L : 0;
        // Stops at the newest record at the latest: its index is the counter.
        while (lim.window[lim.head].index < oldest) {
            lim.head = next_slot(lim.head, cap);
            --lim.held;
        }
        const float m = lim.window[lim.head].gain;
        ++lim.counter;
        // Moving average of the minimum: the gain ramps down over the look-ahead, never steps.
        lim.average_sum += static_cast<double>(m - lim.average[lim.average_pos]);
        lim.average[lim.average_pos] = m;
        lim.average_pos = next_slot(lim.average_pos, L);
        lim.applied_gain = std::min(static_cast<float>(lim.average_sum / static_cast<double>(L)), 1.0f);
        const StereoSample d = delay_swap(lim, driven);
        out = {d.left * lim.applied_gain, d.right * lim.applied_gain};
    } else {
        if (lim.applied_gain > lim.hold_gain) {
            lim.applied_gain += (lim.hold_gain - lim.applied_gain) * lim.fall;
        } else {
            lim.applied_gain = lim.hold_gain;
        }
        out = {driven.left * lim.applied_gain, driven.right * lim.applied_gain};
    }
    lim.gain_reduction = reduction_db(lim.applied_gain);
    return {soft_clip(out.left, t, lim.ceiling), soft_clip(out.right, t, lim.ceiling)};
}

StereoSample limiter_bypass(Limiter& lim, float left, float right) noexcept {
    StereoSample out{left, right};
    if (lim.lookahead > 0) {
        out = delay_swap(lim, out);
        lim.head = lim.tail = lim.held = 0;
        if (lim.average_sum != static_cast<double>(lim.lookahead)) {
            std::ranges::fill(lim.average, 1.0f);
            lim.average_sum = static_cast<double>(lim.lookahead);
        }
    }
    lim.hold_gain = lim.applied_gain = 1.0f;
    lim.gain_reduction = 0.0f;
    return out;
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

StereoSample output_clip(const ClipSettings& cs, Limiter& lim, float& clip_cell, StereoSample x) noexcept {
    if (cs.clip_on) {
        x.left *= cs.clip_gain;
        x.right *= cs.clip_gain;
        const float p = std::max(std::fabs(x.left), std::fabs(x.right));
        x.left = soft_clip(x.left, cs.clip_knee, cs.clip_ceiling);
        x.right = soft_clip(x.right, cs.clip_knee, cs.clip_ceiling);
        if (p > 1e-6f) clip_cell = std::min(clip_cell, std::max(std::fabs(x.left), std::fabs(x.right)) / p);
    }
    return cs.limiter_on ? limiter_process(lim, x.left, x.right, cs.drive_db, cs.ceiling_db, cs.release_ms)
                         : limiter_bypass(lim, x.left, x.right);
}

}  // namespace keld
