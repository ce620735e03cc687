/*
 * Listens to a level signal for phrase ends and replays the tail of chosen phrases into an echo, a
 * reverb wash or both. Each sample moves a follower whose gate splits the signal into phrases; a
 * phrase end queues a window of counter positions, and a playhead running a fixed look-back behind
 * the input opens the feed while it is inside the first window. Recording and tracking run even
 * when the effect is off, so positions, the vocal ring and the phrase count stay in step. A state
 * must come from auto_throw_new, which sets the rate and coefficients that a reset keeps.
 */
#include "keld/stages/space/auto_throw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "keld/dsp/gain.h"

namespace keld {

namespace {

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
constexpr float WASH_GAIN = 1.4125376f;  // +3 dB into the tank
// The wash tank's fixed size, damping, pre-delay and shimmer.
constexpr float WASH_SIZE = 0.9f, WASH_DAMP = 0.4f, WASH_PRE_MS = 20.0f, WASH_SHIMMER = 0.2f;

std::uint64_t samples(double seconds, float rate) noexcept {
    return static_cast<std::uint64_t>(std::floor(seconds * rate));
}

// Stops at 0, so positions reaching back before the counter's start don't wrap to huge values.
std::uint64_t minus(std::uint64_t a, std::uint64_t b) noexcept {
    return a > b ? a - b : 0;
}

}  // namespace

AutoThrow auto_throw_new(float rate) {
    AutoThrow t;
    t.rate = rate;
    // The 0.11 s wait that confirms a phrase end plus the longest 0.35 s reach before it. At 48
    // kHz that is 5280 + 16800 = 22080 samples, so the playhead has not yet passed a window's
    // start when the window is queued.
    t.look_back = samples(0.46, rate);
    t.vocal = delay_ring_new(t.look_back + 7);
    // Covers the longest first-repeat offset, a 4 s period less the 0.46 s look-back.
    t.echo = delay_ring_new(samples(4.2, rate));
    t.echo_unit = long_delay_new(rate);
    t.wash = reverb_tank_new(rate);
    t.wash_run = reverb_tank_run(t.wash, WASH_SIZE, WASH_DAMP, WASH_PRE_MS, WASH_SHIMMER, 0.0f);
    const float hp = std::exp(-TWO_PI * std::min(0.49f * rate, 180.0f) / rate);
    t.high_pass = {OnePole{.a = hp}, OnePole{.a = hp}};
    t.attack = time_constant_step(0.002f, rate);
    t.release = time_constant_step(0.03f, rate);
    t.peak_fall = time_constant_step(1.5f, rate);
    t.gate_coef = time_constant_step(0.004f, rate);
    return t;
}

void auto_throw_reset(AutoThrow& t) noexcept {
    delay_ring_clear(t.vocal);
    delay_ring_clear(t.echo);
    long_delay_clear(t.echo_unit);
    reverb_tank_clear(t.wash);
    t.tracking = false;
    t.candidate_pos = t.counter = t.phrase_start = t.last_onset = 0;
    t.candidate_level = t.envelope = t.peak = t.loudest = t.gate = 0.0f;
    t.phrase_length = 0;
    // Counts as a long silence already past the gap, so the first sound opens a phrase and no
    // phrase end fires before it.
    t.silence = std::numeric_limits<std::int64_t>::max();
    t.window_count = 0;
    for (auto& hp : t.high_pass) hp.y = 0.0f;
    t.phrases = 0;
    t.output_silence = std::numeric_limits<std::int32_t>::max();
    t.indicator = false;
}

StereoSample autothrow_process(AutoThrow& t, const AutoThrowInput& in) noexcept {
    const float rate = t.rate;
    const std::uint64_t now = t.counter++;
    const std::uint64_t gap = samples(0.11, rate);
    delay_ring_push(t.vocal, (in.x.left + in.x.right) * 0.5f);

    // Level follower and the gate it sets.
    const float d = std::isfinite(in.detector) ? std::fabs(in.detector) : 0.0f;
    t.envelope += (d - t.envelope) * (d > t.envelope ? t.attack : t.release);
    if (t.envelope > t.peak) {
        t.peak = t.envelope;
    } else {
        t.peak += (t.envelope - t.peak) * t.peak_fall;
    }
    // The gate sits at 8% of the recent peak, 0.04 for a peak of 0.5, with a floor that keeps
    // faint noise from opening phrases.
    const float gate = std::max(0.08f * t.peak, 0.003f);

    if (t.envelope > gate) {
        // A pause shorter than the gap leaves the phrase running.
        if (t.silence >= gap) {
            t.phrase_start = t.last_onset = now;
            t.tracking = false;
            t.silence = 0;
            t.phrase_length = 1;
            t.loudest = t.envelope;
        } else {
            t.silence = 0;
            ++t.phrase_length;
            if (!t.tracking) {
                t.loudest = std::max(t.loudest, t.envelope);
                // With loudest at 0.5 a dip begins below 0.2. If it bottoms out at 0.05 under a
                // gate of 0.04, the next onset must exceed both 0.125 and 0.25.
                if (t.envelope < 0.4f * t.loudest && t.loudest > 2.0f * gate) {
                    t.tracking = true;
                    t.candidate_pos = now;
                    t.candidate_level = t.envelope;
                }
            } else if (t.envelope < t.candidate_level) {
                t.candidate_pos = now;
                t.candidate_level = t.envelope;
            } else if (t.envelope > 2.5f * std::max(t.candidate_level, gate / 2.0f) &&
                       t.envelope > 0.5f * t.loudest) {
                // A new onset after a dip: the throw may reach back to it.
                t.last_onset = t.candidate_pos;
                t.tracking = false;
                t.loudest = t.envelope;
            }
        }
    } else {
        if (t.silence < std::numeric_limits<std::uint64_t>::max()) ++t.silence;
        // Equality makes this fire once per silence. The length counts only samples above the
        // gate, so pauses inside the phrase don't help it reach 0.3 s.
        if (t.silence == gap && t.phrase_length >= static_cast<std::int64_t>(0.3f * rate)) {
            ++t.phrases;
            if (t.window_count < t.windows.size() && in.mode != 0 &&
                t.phrases % std::max(in.every, 1u) == 0) {
                const std::uint64_t end_at = minus(now, t.silence);
                // With an end at 100000 and the last onset at 97000 at 48 kHz, the reach is 97000,
                // but the 0.12 s minimum moves the start back to 94240.
                const std::uint64_t reach =
                    std::max({minus(end_at, samples(0.35, rate)), t.last_onset, t.phrase_start});
                const std::uint64_t start =
                    std::max(std::min(reach, minus(end_at, samples(0.12, rate))), t.phrase_start);
                t.windows[t.window_count++] = {start, end_at + samples(0.04, rate)};
            }
        }
    }

    // Playback of the look-back line through the pending windows.
    const std::uint64_t play = minus(now, t.look_back);
    // Windows are queued in time order, so only the front one can have expired.
    while (t.window_count > 0 && t.windows[0].end < play) {
        std::move(t.windows.begin() + 1, t.windows.begin() + static_cast<std::ptrdiff_t>(t.window_count),
                  t.windows.begin());
        --t.window_count;
    }
    const float target =
        t.window_count > 0 && play >= t.windows[0].start && play <= t.windows[0].end ? 1.0f : 0.0f;
    // Gliding over about 4 ms keeps the window's edges from clicking.
    t.gate += (target - t.gate) * t.gate_coef;
    t.indicator = t.gate > 0.05f;
    const float x =
        t.gate > 1e-5f ? delay_read_cubic(t.vocal, static_cast<float>(t.look_back)) * t.gate : 0.0f;

    if (std::fabs(x) <= 1e-7f) {
        if (t.output_silence < std::numeric_limits<std::uint32_t>::max()) ++t.output_silence;
    } else {
        t.output_silence = 0;
    }
    // This counts silence in the feed, not in the output: tails get 10 s after the last throw,
    // then processing stops.
    if (in.mode == 0 || t.output_silence > 10.0f * rate) return {};

    const float lvl = std::clamp(in.level, 0.0f, 1.0f);
    StereoSample out;
    if ((in.mode & 1) != 0) {
        const float period = std::min(std::max(in.echo_s, 0.2f) * rate, 4.0f * rate);
        const float look = static_cast<float>(t.look_back);
        // The feed is already late by the look-back. At 48 kHz an echo time of 0.2 s gives 9600
        // samples, so three periods are needed and the offset is 28800 - 22080 = 6720.
        const float repeats = std::max(std::ceil(look / period), 1.0f);
        // The first repeat lands on the next multiple of the echo time after the look-back.
        const float offset = std::max(repeats * period - look, 1.0f);
        delay_ring_push(t.echo, x);
        const float y = delay_read_cubic(t.echo, offset);
        const float fc = std::clamp(in.high_cut_hz, 1500.0f, 16000.0f);
        // The exponential is recomputed only when the cutoff changes or the coefficient is still
        // 0.
        if (fc != t.echo_unit.base_damping_hz || t.echo_unit.damp_l.a == 0.0f) {
            t.echo_unit.base_damping_hz = fc;
            t.echo_unit.damp_l.a = t.echo_unit.damp_r.a =
                std::exp(-TWO_PI * std::min(std::max(fc, 1.0f), 0.49f * rate) / rate);
        }
        // The unit is fed the first repeat already scaled by the feedback, because that repeat is
        // itself added directly to the output.
        const StereoSample e = mod_filter_tick(t.echo_unit, {.x = in.feedback * y,
                                                             .time_s = period / rate,
                                                             .feedback = in.feedback,
                                                             .pingpong = true,
                                                             .drive = 0.1f,
                                                             .sweep_depth = 0.0f,
                                                             .sweep_rate = 0.5f});
        // The first repeat on the left, the further ones alternating.
        out = {(y + e.right) * lvl, e.left * lvl};
    }
    if ((in.mode & 2) != 0) {
        const StereoSample w = reverb_tank_tick(t.wash, t.wash_run, WASH_GAIN * x, false);
        out.left += 0.9f * lvl * w.left;
        out.right += 0.9f * lvl * w.right;
    }
    // Subtracting the low-passed part leaves the high-pass, applied to echo and wash together.
    out.left -= one_pole_process(t.high_pass[0], out.left);
    out.right -= one_pole_process(t.high_pass[1], out.right);
    return out;
}

}  // namespace keld
