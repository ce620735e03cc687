#include "keld/stages/space/delay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/float_convert.h"
#include "keld/dsp/gain.h"
#include "keld/dsp/instruction_set.h"
#include "keld/dsp/unfilled.h"
#include "keld/dsp/vec4.h"

namespace keld {
namespace {

constexpr float TAP_RING_S = 8.5f;
constexpr float TAP_LONGEST_S = 8.4f;
constexpr float TAP_SHORTEST = 4.0f;     // samples
constexpr float TAP_GLIDE = 0.0007f;     // per sample, about 1400 samples
constexpr float TAP_MOD_S = 0.002f;      // +-2 ms at depth 1
constexpr float TAP_LFO_OFFSET = 0.17f;  // cycles between neighbouring taps' modulation
constexpr float GATE_STEP = 0.003f;
constexpr float SLAP_S = 0.095f;
constexpr float LONGEST_ECHO_S = 4.0f;
constexpr float MAX_FEEDBACK = 0.95f;
constexpr float DUCK_DB = 24.0f;  // at `dly_duck` 1 and a duck level of 1
constexpr float ON_FLOOR = 0.001f;
constexpr float SECTION_FLOOR = 0.0001f;

std::array<float, 7> damping_inputs_of(const Settings& s) noexcept {
    return {s.hpf, s.low_db, s.presence_db, s.air_db, s.delay_tone, s.low_x, s.high_x};
}

bool same(const std::array<float, 7>& a, const std::array<float, 7>& b) noexcept {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;  // a NaN is never the same
    return true;
}

void clear_taps(DelayState& d) noexcept {
    delay_ring_clear(d.tap_ring);
    for (DelayTap& t : d.taps) {
        t.high_cut.y = 0.0f;
        t.smoothed = 0.0f;
        t.pan = std::numeric_limits<float>::quiet_NaN();
    }
}

StereoSample tap_sum(DelayState& d, const Settings& s, float xg) noexcept {
    delay_ring_push(d.tap_ring, xg);
    const float rate = d.rate;
    const float s16 = d.sixteenth_s * rate;
    d.mod_phase += s.tap_mod_rate / rate;
    d.mod_phase -= std::trunc(d.mod_phase);
    const float longest = TAP_LONGEST_S * rate;
    // Each tap's modulation is the shared phase turned by its offset.
    const float lfo_sin = std::sin(TWO_PI_F * d.mod_phase), lfo_cos = std::cos(TWO_PI_F * d.mod_phase);
    float l = 0.0f, r = 0.0f;
    for (std::size_t i = 0; i < DELAY_TAPS; ++i) {
        const Tap& tap = s.taps[i];
        if (!tap.on || tap.level <= SECTION_FLOOR) continue;
        DelayTap& t = d.taps[i];
        if (!(tap.high_cut == t.designed_hz)) {
            t.high_cut.a = one_pole_coeff(rate, tap.high_cut, 1.0f);
            t.designed_hz = tap.high_cut;
        }
        const float target = std::clamp(tap.sixteenths * s16, TAP_SHORTEST, longest);
        if (!(t.smoothed > 0.0f)) t.smoothed = target;
        t.smoothed += (target - t.smoothed) * TAP_GLIDE;
        const float lfo = lfo_sin * t.offset_cos + lfo_cos * t.offset_sin;
        const float delay = t.smoothed + lfo * s.tap_mod_depth * TAP_MOD_S * rate;
        const float a = tap.level * one_pole_process(t.high_cut, delay_read_cubic(d.tap_ring, delay));
        if (!(tap.pan == t.pan)) {
            const float theta = (std::clamp(tap.pan, -1.0f, 1.0f) + 1.0f) * (PI_F / 4.0f);
            t.pan = tap.pan;
            t.left = std::cos(theta);
            t.right = std::sin(theta);
        }
        l += t.left * a;
        r += t.right * a;
    }
    return {l * s.taps_mix, r * s.taps_mix};
}

// Whether a step of the throw gate's glide leaves it where it stands. Once one does, every later
// step does too: the glide stops there.
[[gnu::always_inline]] inline bool gate_stays(float gate, float target) noexcept {
    return gate + (target - gate) * GATE_STEP == gate;
}

// The throw gate after n samples of its glide.
float gate_after(float gate, float target, std::size_t n) noexcept {
    for (std::size_t k = 0; k < n && !gate_stays(gate, target); ++k) gate += (target - gate) * GATE_STEP;
    return gate;
}

// The echo line's inputs for this sample's settings.
LongDelayInput echo_input(const DelayState& d, const Settings& s, float xg) noexcept {
    return {.x = xg,
            .time_s = d.echo_s,
            .feedback = std::min(s.delay_fb, MAX_FEEDBACK),
            .pingpong = s.pingpong,
            .drive = s.echo_drive,
            .sweep_depth = s.sweep_depth,
            .sweep_rate = s.sweep_rate};
}

// The section's gain under the duck level, and the depth it adds to the duck meter.
[[gnu::always_inline]] inline float section_gain(float dly_duck, float dly_sec, float duck_level,
                                                 float& duck_depth_db) noexcept {
    const float p = -DUCK_DB * dly_duck * duck_level;
    const float g = p != 0.0f ? dly_sec * db_to_gain(p) : dly_sec;
    if (dly_duck > ON_FLOOR) duck_depth_db = std::max(duck_depth_db, DUCK_DB * dly_duck * duck_level);
    return g;
}

// One sample of the wet pair, as delay_tick with the settings `run` was made from.
StereoSample delay_sample(DelayState& d, const Settings& s, const DelayRun& run, float x, float duck_level,
                          float& peak, float& duck_depth_db) noexcept {
    d.gate += (run.gate_target - d.gate) * GATE_STEP;
    if (!run.on) return {};
    float xg = x * d.gate;
    if (!std::isfinite(xg)) {
        // Fed to the feedback line it would ring on for the whole tail: both lines start over.
        long_delay_clear(d.echo);
        clear_taps(d);
        xg = 0.0f;
    }
    if (!run.taps && !run.echo) {
        // Nothing heard: the pair is +0 whatever the duck gain.
        if (s.dly_duck > ON_FLOOR) duck_depth_db = std::max(duck_depth_db, DUCK_DB * s.dly_duck * duck_level);
        return {};
    }

    StereoSample taps{};
    if (run.taps) {
        taps = tap_sum(d, s, xg);
        // A non-finite value would circle in the ring for 8.5 s: the taps start over.
        if (!std::isfinite(taps.left) || !std::isfinite(taps.right)) {
            clear_taps(d);
            taps = {};
        }
    }
    StereoSample echo{};
    if (run.echo) {
        d.echo.pitch_semitones = s.echo_pitch;
        echo = mod_filter_tick(d.echo, echo_input(d, s, xg));
        // The feedback loop would keep a non-finite value forever: the line starts over.
        if (!std::isfinite(echo.left) || !std::isfinite(echo.right)) {
            long_delay_clear(d.echo);
            echo = {};
        }
        echo.left *= s.delay_mix;
        echo.right *= s.delay_mix;
    }

    const float g = section_gain(s.dly_duck, s.dly_sec, duck_level, duck_depth_db);
    const StereoSample out{(taps.left + echo.left) * g, (taps.right + echo.right) * g};
    peak = std::max({peak, std::fabs(out.left), std::fabs(out.right)});
    return out;
}

// delay_sample over a slice where only the echo is heard and its line is plain: the line's branches
// and the echo's inputs are settled once for the slice. While the line's delay stands still, longer
// than RUN_READS samples, RUN_READS samples at a time take their taps side by side; a sample with a
// non-finite input or taps, and any sample of a delay that moves, goes one at a time.
[[gnu::always_inline]] inline void plain_echo_slice(DelayState& d, const Settings& s, const DelayRun& run,
                                                    std::span<const float> x,
                                                    std::span<const float> duck_level,
                                                    std::span<StereoSample> wet, float& peak_held,
                                                    float& duck_depth_held) noexcept {
    d.echo.pitch_semitones = s.echo_pitch;
    const PlainLineRun line = plain_line_run(d.echo, echo_input(d, s, 0.0f));
    const float gate_target = run.gate_target, delay_mix = s.delay_mix, dly_duck = s.dly_duck,
                dly_sec = s.dly_sec;
    float gate = d.gate, peak = peak_held, duck_depth_db = duck_depth_held;
    // Sample k's wet pair from its finite echo taps.
    const auto heard = [&](std::size_t k, StereoSample echo) {
        echo.left *= delay_mix;
        echo.right *= delay_mix;
        const float g = section_gain(dly_duck, dly_sec, duck_level[k], duck_depth_db);
        // Unheard taps add +0, which turns a -0 echo into +0.
        const StereoSample out{(0.0f + echo.left) * g, (0.0f + echo.right) * g};
        peak = std::max({peak, std::fabs(out.left), std::fabs(out.right)});
        wet[k] = out;
    };
    // heard() for RUN_READS samples, eight values side by side, where no duck gain applies (the
    // duck off, each sample's p of section_gain 0, its gain dly_sec) and no pair comes out NaN: the
    // peak of such values is the same in any order. False, with nothing written, elsewhere. The
    // masks are casts, not std::bit_cast, whose eight-lane return would not be inlined away in the
    // baseline build.
    const auto heard_undocked = [&](const std::array<StereoSample, RUN_READS>& taps,
                                    std::span<const float> duck, std::span<StereoSample> out) {
        static_assert(RUN_READS % 8 == 0);
        if (dly_duck > ON_FLOOR) return false;
        const float duck_scale = -DUCK_DB * dly_duck;
        Bits8 undocked = ~Bits8{};
        for (std::size_t j = 0; j < RUN_READS; j += 8) {
            Vec8 level;
            std::memcpy(&level, duck.data() + j, sizeof level);
            undocked &= (Bits8)(duck_scale * level == 0.0f);
        }
        std::array<Vec8, 2 * RUN_READS / 8> pairs;
        static_assert(sizeof pairs == sizeof taps);
        std::memcpy(pairs.data(), taps.data(), sizeof pairs);
        Vec8 largest{};
        for (Vec8& v : pairs) {
            v = (0.0f + v * delay_mix) * dly_sec;
            undocked &= (Bits8)(v == v);
            const Vec8 magnitude = (Vec8)((Bits8)v & 0x7fffffffu);
            largest = largest > magnitude ? largest : magnitude;
        }
        for (std::size_t lane = 1; lane < 8; ++lane) undocked[0] &= undocked[lane];
        if (undocked[0] == 0) return false;
        std::memcpy(static_cast<void*>(out.data()), pairs.data(), sizeof pairs);
        for (std::size_t lane = 0; lane < 8; ++lane) peak = std::max(peak, largest[lane]);
        return true;
    };
    std::size_t k = 0;
    if (const std::optional<RingRead> at = plain_line_still_at(d.echo, line); at && at->whole > RUN_READS) {
        while (k < x.size()) {
            const std::size_t n = std::min(RUN_READS, x.size() - k);
            std::array<float, RUN_READS> xg, gates;
            std::size_t inputs = 0;
            const bool still = n == RUN_READS && gate_stays(gate, gate_target);
            if (still) {
                // No glide to wait on from sample to sample: the inputs go eight side by side.
                Bits8 finite = ~Bits8{};
                for (std::size_t j = 0; j < RUN_READS; j += 8) {
                    Vec8 v;
                    std::memcpy(&v, &x[k + j], sizeof v);
                    v *= gate;
                    std::memcpy(&xg[j], &v, sizeof v);
                    finite &= (Bits8)(((Bits8)v & 0x7fffffffu) < 0x7f800000u);
                }
                for (std::size_t lane = 1; lane < 8; ++lane) finite[0] &= finite[lane];
                if (finite[0] != 0) inputs = n;
                while (inputs < n && std::isfinite(xg[inputs])) ++inputs;
            } else {
                for (float next = gate; inputs < n; ++inputs) {
                    next += (gate_target - next) * GATE_STEP;
                    xg[inputs] = x[k + inputs] * next;
                    if (!std::isfinite(xg[inputs])) break;
                    gates[inputs] = next;
                }
            }
            Unfilled<std::array<StereoSample, RUN_READS>> unfilled_taps;
            std::array<StereoSample, RUN_READS>& taps = unfilled_taps.value;
            const std::size_t m = plain_line_still_ticks(d.echo, line, *at, std::span(xg).first(inputs),
                                                         std::span(taps).first(inputs));
            if (!(m == RUN_READS && heard_undocked(taps, duck_level.subspan(k, m), wet.subspan(k, m))))
                for (std::size_t j = 0; j < m; ++j) heard(k + j, taps[j]);
            if (!still && m > 0) gate = gates[m - 1];
            k += m;
            if (m < n) break;
        }
    }
    for (; k < x.size(); ++k) {
        gate += (gate_target - gate) * GATE_STEP;
        float xg = x[k] * gate;
        if (!std::isfinite(xg)) {
            long_delay_clear(d.echo);
            clear_taps(d);
            xg = 0.0f;
        }
        StereoSample echo = plain_line_tick(d.echo, line, xg);
        if (!std::isfinite(echo.left) || !std::isfinite(echo.right)) {
            long_delay_clear(d.echo);
            echo = {};
        }
        heard(k, echo);
    }
    d.gate = gate;
    peak_held = peak;
    duck_depth_held = duck_depth_db;
}

}  // namespace

float delay_echo_seconds(std::uint64_t division, bool ms_mode, float echo_ms, double bpm) noexcept {
    if (ms_mode) return std::clamp(echo_ms * 0.001f, 0.001f, LONGEST_ECHO_S);
    if (division == 0) return SLAP_S;
    const double beat_s = 60.0 / std::clamp(bpm, 30.0, 300.0);
    const float beats = DELAY_DIVISION_BEATS[std::min(division, DELAY_DIVISION_COUNT - 1)];
    return std::min(static_cast<float>(beats * beat_s), LONGEST_ECHO_S);
}

DelayState delay_new(float rate) {
    DelayState d{
        .echo = long_delay_new(rate),
        .tap_ring = delay_ring_new(saturating_cast<std::size_t>(std::floor(TAP_RING_S * rate))),
        .rate = rate,
    };
    for (std::size_t i = 0; i < DELAY_TAPS; ++i) {
        const float offset = TWO_PI_F * TAP_LFO_OFFSET * static_cast<float>(i);
        d.taps[i].offset_cos = std::cos(offset);
        d.taps[i].offset_sin = std::sin(offset);
    }
    delay_reset(d);
    return d;
}

void delay_reset(DelayState& d) noexcept {
    long_delay_clear(d.echo);
    clear_taps(d);
    d.mod_phase = 0.0f;
    d.gate = 0.0f;
    d.damping_inputs.fill(std::numeric_limits<float>::quiet_NaN());
}

void delay_block(DelayState& d, const Settings& s, double bpm) noexcept {
    d.echo_s = delay_echo_seconds(s.delay_div, s.echo_ms_mode, s.echo_ms, bpm);
    d.sixteenth_s = static_cast<float>(60.0 / std::clamp(bpm, 30.0, 300.0) / 4.0);
    const auto inputs = damping_inputs_of(s);
    // Between changes the sweep moves the damping on its own.
    if (!same(inputs, d.damping_inputs)) {
        d.damping_inputs = inputs;
        long_delay_set_block(d.echo, s.delay_tone, d.echo.pitch_semitones);
    }
}

DelayRun delay_run(const Settings& s) noexcept {
    const bool on = s.dly_on && s.dly_sec > SECTION_FLOOR;
    return {.gate_target = !s.throw_mode || s.throw_ ? 1.0f : 0.0f,
            .on = on,
            .taps = on && s.taps_mix > ON_FLOOR,
            .echo = on && s.delay_mix > ON_FLOOR};
}

void delay_slice(DelayState& d, const Settings& s, const DelayRun& run, std::span<const float> x,
                 std::span<const float> duck_level, std::span<StereoSample> wet, float& peak,
                 float& duck_depth_db) noexcept {
    if (run.echo && !run.taps && long_delay_is_plain(echo_input(d, s, 0.0f), s.echo_pitch)) {
        Kernel<plain_echo_slice>::run(d, s, run, x, duck_level, wet, peak, duck_depth_db);
        return;
    }
    if (run.taps || run.echo) {
        for (std::size_t k = 0; k < x.size(); ++k)
            wet[k] = delay_sample(d, s, run, x[k], duck_level[k], peak, duck_depth_db);
        return;
    }
    // Nothing heard: the pairs are +0 and the lines stand still, so only the gate, the input guard
    // and the duck meter move, each once for the slice. The gate stays within [0, 1], so x times the
    // gate is non-finite exactly where x is.
    std::ranges::fill(wet, StereoSample{});
    d.gate = gate_after(d.gate, run.gate_target, x.size());
    if (!run.on) return;
    if (!std::ranges::all_of(x, [](float v) { return std::isfinite(v); })) {
        long_delay_clear(d.echo);
        clear_taps(d);
    }
    if (s.dly_duck > ON_FLOOR)
        for (const float level : duck_level)
            duck_depth_db = std::max(duck_depth_db, DUCK_DB * s.dly_duck * level);
}

StereoSample delay_tick(DelayState& d, const Settings& s, float x, float duck_level, float& peak,
                        float& duck_depth_db) noexcept {
    return delay_sample(d, s, delay_run(s), x, duck_level, peak, duck_depth_db);
}

}  // namespace keld
