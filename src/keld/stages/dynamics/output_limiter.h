#pragma once
// The last processing of every output sample: the soft clipper, the look-ahead brick-wall limiter
// and the safety clip behind them.
//
// Index
// - [SECTION] Soft-clip curve
// - [SECTION] Limiter
// - [SECTION] Clipper and limiter over a run

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "keld/dsp/gain.h"
#include "keld/dsp/stereo_sample.h"

namespace keld {

// [SECTION] Soft-clip curve

// Passes |x| <= knee, bends the rest into ceiling with tanh over the width ceiling - knee. A NaN
// stays NaN: the safety clip after the chain deals with non-finite samples. [thread-safe]
inline float soft_clip(float x, float knee, float ceiling) noexcept {
    const float a = std::fabs(x);
    if (!(a > knee)) return x;
    const float width = ceiling - knee;
    const float y = width < 1e-6f ? ceiling : knee + width * std::tanh((a - knee) / width);
    return std::copysign(y, x);
}

// Knee of the limiter's own curve and of the safety clip, as a share of the ceiling.
inline constexpr float LIMIT_THRESHOLD = 0.985f;

// [SECTION] Limiter

struct LimiterWindowEntry {
    std::uint64_t index = 0;
    float gain = 1.0f;
};

// One stereo limiter with `lookahead` samples of look-ahead (0: none, the gain falls in 0.3 ms).
struct Limiter {
    std::vector<float> delay_l, delay_r;  // max(lookahead, 1) samples each
    std::uint64_t delay_pos = 0;
    std::vector<LimiterWindowEntry> window;  // lookahead + 2 records: running minimum
    std::uint64_t head = 0, tail = 0;        // slots of the oldest record and one past the newest
    std::uint64_t held = 0;                  // records between them
    std::uint64_t counter = 0;               // samples processed
    std::vector<float> average;              // max(lookahead, 1) gains
    std::uint64_t average_pos = 0;
    double average_sum = 0.0;
    std::uint64_t unity_run = 0;  // newest average entries that are exactly 1, up to the look-ahead
    std::uint64_t lookahead = 0;
    float sample_rate = 0.0f;
    float gain_reduction = 0.0f;  // dB, >= 0, of the last sample
    float cached_drive_db = NAN, cached_ceiling_db = NAN, cached_release_ms = NAN;
    float ceiling = 1.0f, drive = 1.0f, release = 0.0f;
    float fall = 0.0f;       // 0.3 ms step of the applied gain without look-ahead
    float hold_gain = 1.0f;  // target after the release law
    float applied_gain = 1.0f;
};

// Silent, unity gains, settings not yet derived. Allocates. [main-thread]
Limiter limiter_new(float sample_rate, std::uint64_t lookahead);

// Back to how limiter_new left it, in place. [audio-thread]
void limiter_reset(Limiter& lim) noexcept;

// Applied gains from here up count as no reduction.
inline constexpr float LIMITER_UNITY_GAIN = 0.9999f;

// Reduction in dB (>= 0) of an applied gain. [thread-safe]
inline float limiter_reduction_db(float gain) noexcept {
    return gain >= LIMITER_UNITY_GAIN ? 0.0f : -20.0f * std::log10(std::max(gain, 1e-9f));
}

// [SECTION] Clipper and limiter over a run

// Per-block values of the clipper and the limiter settings.
struct ClipSettings {
    bool clip_on = false;
    float clip_gain = 1.0f;     // linear of `clip_push`
    float clip_ceiling = 1.0f;  // linear of `ceiling`
    float clip_knee = 1.0f;     // (1 - 0.5 x softness) x ceiling
    bool limiter_on = false;
    float drive_db = 0.0f, ceiling_db = 0.0f, release_ms = 0.0f;
};

// The block's clip values from the settings. [thread-safe]
ClipSettings clip_settings(bool clip_on, float clip_push_db, float ceiling_db, float clip_soft, bool lim_on,
                           float lim_drive_db, float lim_release_ms) noexcept;

// The clipper over a run of pairs in place; cells[i] takes pair i's smallest output/input ratio,
// 1 where nothing bends or the clipper is off. All spans as long as `left`. [audio-thread]
void clip_run(const ClipSettings& cs, std::span<float> left, std::span<float> right,
              std::span<float> cells) noexcept;

// The limiter over a run of pairs in place, sample after sample: drive, instant attack, release,
// look-ahead minimum and average, then the curve into the ceiling. Switched off (`limiter_on`
// false) the pairs only go through the look-ahead delay, so the latency stays, and the gains
// return to unity for a jump-free restart. gains[i] takes the gain applied to pair i. All spans
// as long as `left`. [audio-thread]
void limiter_run(Limiter& lim, const ClipSettings& cs, std::span<float> left, std::span<float> right,
                 std::span<float> gains) noexcept;

// The limiter's gain law over a run of pairs whose peaks were read elsewhere (peaks[i] for pair i,
// at least its own magnitude, a true peak for instance): no drive and no curve, only the delay and
// the gain, which takes the threshold under the ceiling for each peak. Switched off as
// limiter_run. All spans as long as `left`. [audio-thread]
void limiter_run_peaks(Limiter& lim, const ClipSettings& cs, std::span<float> left, std::span<float> right,
                       std::span<const float> peaks, std::span<float> gains) noexcept;

}  // namespace keld
