#include "keld/stages/space/reverb_tank.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/float_convert.h"
#include "keld/dsp/instruction_set.h"
#include "keld/dsp/vec4.h"
#include "keld/stages/space/reverb_block.h"

namespace keld {
namespace {

constexpr float ALLPASS_SIZE_LIMIT = 1.2f;

constexpr float PRE_RING_S = 0.25f;
constexpr float PRE_LONGEST_S = 0.249f;
constexpr float SHIMMER_WINDOW_L_S = 0.06f, SHIMMER_WINDOW_R_S = 0.071f;
constexpr float REVERSE_LINE_S = 0.6f;
constexpr float REVERSE_SEGMENT_S = 0.45f;
constexpr std::uint64_t REVERSE_SHORTEST = 64;
constexpr float SPRING_RING_S = 0.1f;
constexpr float SPRING_LOOP_L_MS = 33.0f, SPRING_LOOP_R_MS = 41.0f;
constexpr float SPRING_LOW_HZ = 180.0f, SPRING_HIGH_HZ = 4200.0f;
constexpr float SPRING_DISPERSION = 0.62f;
constexpr float SPRING_OUT = 4.4f;
constexpr float INPUT_HP_HZ = 200.0f;

constexpr float COMB_INPUT = 0.015f;
constexpr float MAX_FEEDBACK = 0.985f;
constexpr float MAX_DAMPING = 0.95f;
constexpr float SHIMMER_FEED = 0.012f;
constexpr float SHIMMER_FULL_FEED_BELOW = 0.3f;  // 1 - g
constexpr float LATE_GAIN = 3.0f;
constexpr float AMOUNT_FLOOR = 0.001f;

struct EarlyTap {
    float ms, gain, left, right;
};
// left + right = 2 for every tap: each reflection keeps its energy, only its side changes.
constexpr std::array<EarlyTap, 12> EARLY_TAPS{{
    {11, 0.9f, 1.6f, 0.4f},
    {19, 0.8f, 0.3f, 1.7f},
    {27, 0.7f, 1.2f, 0.8f},
    {38, 0.62f, 0.5f, 1.5f},
    {47, 0.55f, 1.8f, 0.2f},
    {61, 0.5f, 0.7f, 1.3f},
    {73, 0.42f, 1.4f, 0.6f},
    {89, 0.36f, 0.1f, 1.9f},
    {104, 0.3f, 1.7f, 0.3f},
    {127, 0.25f, 0.8f, 1.2f},
    {151, 0.2f, 1.3f, 0.7f},
    {178, 0.16f, 0.4f, 1.6f},
}};

constexpr bool in_set(std::uint32_t set, std::uint64_t kind) noexcept {
    return kind < 32 && ((set >> kind) & 1u) != 0;
}

// The largest size any character stretches the combs by.
constexpr float largest_size() noexcept {
    float size = 0.0f;
    for (const ReverbCharacter& row : REVERB_CHARACTERS) size = std::max(size, row.size);
    return size;
}

ReverseLine reverse_line_new(float rate) {
    const auto n = 2 * saturating_cast<std::size_t>(std::floor(REVERSE_LINE_S * rate)) + 4;
    return {.buffer = std::vector<float>(n, 0.0f)};
}

void clear_spring(SpringLine& s) noexcept {
    delay_ring_clear(s.ring);
    s.dispersion.fill(0.0f);
    s.low.y = s.high.y = 0.0f;
}

void clear_reverse(ReverseLine& r) noexcept {
    std::fill(r.buffer.begin(), r.buffer.end(), 0.0f);
    r.write = r.segment = r.start = r.count = 0;
}

float spring_tick(SpringLine& s, float pd, float loop_gain) noexcept {
    float v = 0.5f * pd + loop_gain * s.high.y;
    for (std::size_t k = 0; k < 12; ++k) {
        float& xp = s.dispersion[2 * k];
        float& yp = s.dispersion[2 * k + 1];
        const float y = xp + SPRING_DISPERSION * (yp - v);  // first-order all-pass, coefficient -0.62
        xp = v;
        yp = y;
        v = y;
    }
    delay_ring_push(s.ring, v);
    const float r = delay_ring_at(s.ring, s.loop + 1);  // exactly `loop` pushes back
    const float band = r - one_pole_process(s.low, r);
    return one_pole_process(s.high, band);
}

float reverse_tick(ReverseLine& line, float value, float amount, float rate) noexcept {
    const std::uint64_t n = line.buffer.size();
    line.buffer[line.write] = value;
    if (line.count == 0) {
        const std::uint64_t limit = n / 2 - 2;
        const auto wanted = saturating_cast<std::uint64_t>(std::floor(REVERSE_SEGMENT_S * rate));
        line.segment = wanted < REVERSE_SHORTEST ? REVERSE_SHORTEST : std::min(wanted, limit);
        line.start = line.write;
    }
    const float q = line.buffer[(line.start + n - line.count % n) % n];
    const float v = static_cast<float>(line.count) / static_cast<float>(line.segment);
    const float w = std::min(v, 1.0f - v);
    const float e = std::sin(std::min(2.0f * w, 1.0f) * (PI_F / 2.0f));
    if (++line.count >= line.segment) line.count = 0;
    line.write = (line.write + 1) % n;
    return value * (1.0f - amount) + 1.4f * amount * e * q;
}

// Gate and swell follow the high-passed input whatever the tank does with it.
void character_envelopes(ReverbTank& t, const ReverbTankRun& run, float h) noexcept {
    const float a = std::fabs(h);
    if (t.kind == REVERB_GATED) {
        t.gate_env = a > t.gate_env ? a : t.gate_env * 0.9995f;
        std::uint64_t hold = t.gate_hold;
        if (t.gate_env > 0.02f) hold = run.gate_hold;
        const float target = hold != 0 ? 1.0f : 0.0f;
        t.gate_hold = hold > 0 ? hold - 1 : 0;
        t.gate_gain += (target - t.gate_gain) * (target > t.gate_gain ? 0.02f : 0.004f);
    } else if (t.kind == REVERB_BLOOM) {
        if (a > 0.01f) {
            t.bloom_silence = 0;
            t.swell += (1.0f - t.swell) / run.swell_time;
        } else if (++t.bloom_silence > run.bloom_wait) {
            t.swell *= 0.99997f;
        }
    }
}

// The shimmer closes a second loop around the combs, whose gain grows as 1 / (1 - g): fed at full
// strength it runs away at long sizes. Its feed shrinks with 1 - g below the shortest feedback of
// the table's larger characters, so that every tail still dies away.
float shimmer_feed(float shimmer, float g) noexcept {
    return shimmer * SHIMMER_FEED * std::min(1.0f, (1.0f - g) / SHIMMER_FULL_FEED_BELOW);
}

// What a sample brings to the combs: the pre-delayed input, the combs' feed, the early
// reflections and the gated or swelling character's output gain (1 for the others).
struct TankFront {
    float pd = 0.0f, in = 0.0f;
    StereoSample early{};
    float gain = 1.0f;
};

// The input high-pass, the characters' envelopes, the pre-delay and the early reflections of one
// finite sample.
[[gnu::always_inline]] inline TankFront tank_front(ReverbTank& t, const ReverbTankRun& run, float x,
                                                   bool frozen) noexcept {
    const float h = x - one_pole_process(t.input_hp, x);
    if (t.kind == REVERB_GATED || t.kind == REVERB_BLOOM) character_envelopes(t, run, h);

    TankFront f;
    delay_ring_push(t.pre, h);
    f.pd = delay_read(t.pre, run.pre);
    f.in = !frozen || t.feed_while_frozen ? COMB_INPUT * f.pd : 0.0f;

    if (run.early_on) {
        delay_ring_push(t.early, f.pd);
        for (std::size_t k = 0; k < EARLY_TAPS.size(); ++k) {
            const EarlyTap& tap = EARLY_TAPS[k];
            const float v = delay_read(t.early, run.early[k]) * tap.gain;
            f.early.left += v * tap.left;
            f.early.right += v * tap.right;
        }
        f.early.left *= run.early_gain;
        f.early.right *= run.early_gain;
    }
    // Times 1 leaves a sample as it is, so the other characters take the same step.
    if (!frozen && t.kind == REVERB_GATED) {
        f.gain = t.gate_gain;
    } else if (!frozen && t.kind == REVERB_BLOOM) {
        const float b = t.swell;
        f.gain = (3.0f - 2.0f * b) * b * b;
    }
    return f;
}

// The character's output stages after the combs and all-passes.
[[gnu::always_inline]] inline StereoSample tank_back(ReverbTank& t, const ReverbTankRun& run,
                                                     StereoSample late, const TankFront& f) noexcept {
    float l = f.early.left + run.late_gain * late.left;
    float r = f.early.right + run.late_gain * late.right;
    if (run.high_cut) {
        l = one_pole_process(t.high_cut_l, l);
        r = one_pole_process(t.high_cut_r, r);
    }
    l *= run.out;
    r *= run.out;
    l *= f.gain;
    r *= f.gain;
    if (run.reverse > AMOUNT_FLOOR) {
        l = reverse_tick(t.reverse_l, l, run.reverse, t.rate);
        r = reverse_tick(t.reverse_r, r, run.reverse, t.rate);
    }
    return {l, r};
}

// The comb feedback, damping and shimmer feed of a tank, frozen or not.
struct LateGains {
    float g, d, feed;
};

LateGains late_gains(const ReverbTankRun& run, bool frozen) noexcept {
    if (frozen) return {1.0f, 0.0f, run.frozen_feed};
    return {run.g, run.d, run.feed};
}

// One finite sample through the whole tank.
StereoSample tank_sample(ReverbTank& t, const ReverbTankRun& run, float x, bool frozen) noexcept {
    const TankFront f = tank_front(t, run, x, frozen);
    if (t.kind == REVERB_SPRING) {
        const float gain = frozen ? 0.97f : run.spring_gain;
        const float l = spring_tick(t.spring_l, f.pd, gain);
        const float r = spring_tick(t.spring_r, f.pd, gain);
        return {SPRING_OUT * one_pole_process(t.high_cut_l, l),
                SPRING_OUT * one_pole_process(t.high_cut_r, r)};
    }
    const LateGains lg = late_gains(run, frozen);
    const float in_l = f.in + t.shimmer_fb_l * lg.feed, in_r = f.in + t.shimmer_fb_r * lg.feed;
    StereoSample late;
    reverb_late_run(t.late, &in_l, &in_r, lg.g, lg.d, &late, 1);
    if (run.shimmer > AMOUNT_FLOOR) {
        t.shimmer_fb_l = pitch_shift_tick(t.shimmer_l, late.left, 2.0f);
        t.shimmer_fb_r = pitch_shift_tick(t.shimmer_r, late.right, 2.0f);
    }
    return tank_back(t, run, late, f);
}

// Samples a tank runs stage by stage: each stage's values for them wait on the stack (about 2 KiB,
// 5 KiB with the early reflections).
constexpr std::size_t TANK_SLICE = PUSH_READS_MOST;

// The gated or swelling character's output gain for the sample whose envelopes were just taken, as
// tank_front gives it.
[[gnu::always_inline]] inline float shaped_gain(const ReverbTank& t, bool frozen) noexcept {
    if (frozen) return 1.0f;
    if (t.kind == REVERB_GATED) return t.gate_gain;
    const float b = t.swell;
    return (3.0f - 2.0f * b) * b * b;
}

// Finite samples, at most TANK_SLICE, of a tank without spring or shimmer, whose combs take
// nothing from their own output within the run, stage by stage: the input high-pass, then the
// characters' envelopes, the pre-delay's and the early reflections' pushes and reads (eight reads
// side by side), the combs and all-passes, and the backs, each over all the samples. Each sample
// gets tank_sample's arithmetic. Returns how many came out finite; the tank is left as after the
// slice, which the caller clears. The AVX2 build does the same operations per lane in fewer
// instructions (three-operand forms, no fused multiply-add).
[[gnu::always_inline]] inline std::size_t tank_slice(ReverbTank& t, const ReverbTankRun& run,
                                                     std::span<const float> x, bool frozen,
                                                     std::span<StereoSample> out) noexcept {
    const std::size_t n = x.size();
    // A local copy: the tank's stores through float pointers could otherwise be the run's values,
    // reloaded after each of them.
    const ReverbTankRun rn = run;
    const LateGains lg = late_gains(rn, frozen);
    // Without shimmer the feedback holds still over the slice.
    const float fb_l = t.shimmer_fb_l * lg.feed, fb_r = t.shimmer_fb_r * lg.feed;
    std::array<float, TANK_SLICE> h, gain;
    std::array<float, TANK_SLICE> pd;
    OnePole hp = t.input_hp;
    for (std::size_t i = 0; i < n; ++i) h[i] = x[i] - one_pole_process(hp, x[i]);
    t.input_hp = hp;
    const bool shaped = t.kind == REVERB_GATED || t.kind == REVERB_BLOOM;
    if (shaped) {
        for (std::size_t i = 0; i < n; ++i) {
            character_envelopes(t, rn, h[i]);
            gain[i] = shaped_gain(t, frozen);
        }
    }
    delay_push_reads(t.pre, std::span(h).first(n), std::span(&rn.pre, 1), pd.data());
    constexpr std::size_t LANES = 8;
    static_assert(TANK_SLICE % LANES == 0);
    // Read in whole groups of eight: the last group's samples past n are set to 0.
    std::fill(pd.begin() + n, pd.begin() + (n + LANES - 1) / LANES * LANES, 0.0f);
    alignas(16) std::array<float, TANK_SLICE> in_l, in_r;
    const bool feeds = !frozen || t.feed_while_frozen;
    for (std::size_t g = 0; g < n; g += LANES) {
        Vec8 in{};
        if (feeds) {
            std::memcpy(&in, &pd[g], sizeof in);
            in = COMB_INPUT * in;
        }
        const Vec8 l = in + fb_l, r = in + fb_r;
        std::memcpy(&in_l[g], &l, sizeof l);
        std::memcpy(&in_r[g], &r, sizeof r);
    }
    // Each sample's reflections as a pair, left then right.
    std::array<float, 2 * TANK_SLICE> early;
    if (rn.early_on) {
        std::array<float, EARLY_TAPS.size() * TANK_SLICE> reads;
        delay_push_reads(t.early, std::span(pd).first(n), rn.early, reads.data());
        for (std::size_t i = 0; i < n; ++i) {
            float l = 0.0f, r = 0.0f;
            for (std::size_t k = 0; k < EARLY_TAPS.size(); ++k) {
                const EarlyTap& tap = EARLY_TAPS[k];
                const float v = reads[k * TANK_SLICE + i] * tap.gain;
                l += v * tap.left;
                r += v * tap.right;
            }
            early[2 * i] = l * rn.early_gain;
            early[2 * i + 1] = r * rn.early_gain;
        }
    }
    reverb_late_run(t.late, in_l.data(), in_r.data(), lg.g, lg.d, out.data(), n);
    if (!shaped && !rn.high_cut && !(rn.reverse > AMOUNT_FLOOR)) {
        // tank_back without its filters, four pairs side by side; the gain of 1 is left out, as
        // times 1 gives the same bits.
        static_assert(sizeof(StereoSample) == 2 * sizeof(float));
        constexpr std::uint32_t EXPONENT_BITS = 0x7f800000u;  // all set: infinite or NaN
        Bits8 bad{};
        std::size_t i = 0;
        for (; i + LANES / 2 <= n; i += LANES / 2) {
            Vec8 late, e{};
            std::memcpy(&late, &out[i], sizeof late);
            if (rn.early_on) std::memcpy(&e, &early[2 * i], sizeof e);
            const Vec8 y = (e + rn.late_gain * late) * rn.out;
            std::memcpy(static_cast<void*>(&out[i]), &y, sizeof y);
            bad |= (reinterpret_cast<Bits8>(y) & EXPONENT_BITS) == EXPONENT_BITS;
        }
        std::uint32_t any_bad = 0;
        for (std::size_t l = 0; l < LANES; ++l) any_bad |= bad[l];
        if (any_bad != 0) {
            for (std::size_t j = 0;; ++j) {
                if (!std::isfinite(out[j].left) || !std::isfinite(out[j].right)) return j;
            }
        }
        for (; i < n; ++i) {
            const StereoSample e =
                rn.early_on ? StereoSample{early[2 * i], early[2 * i + 1]} : StereoSample{};
            out[i] = tank_back(t, rn, out[i], TankFront{.early = e});
            if (!std::isfinite(out[i].left) || !std::isfinite(out[i].right)) return i;
        }
        return n;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const StereoSample e = rn.early_on ? StereoSample{early[2 * i], early[2 * i + 1]} : StereoSample{};
        out[i] = tank_back(t, rn, out[i], TankFront{.early = e, .gain = shaped ? gain[i] : 1.0f});
        if (!std::isfinite(out[i].left) || !std::isfinite(out[i].right)) return i;
    }
    return n;
}

}  // namespace

SpringLine spring_line_new(float rate, float loop_ms) {
    assert(0.49f * rate >= 1.0f);
    SpringLine s{
        .ring = delay_ring_new(saturating_cast<std::size_t>(std::floor(SPRING_RING_S * rate))),
        .loop =
            std::max<std::uint64_t>(1, saturating_cast<std::uint64_t>(std::floor(loop_ms * rate * 0.001f))),
    };
    // The loop read needs `loop` + 1 entries behind the newest sample.
    s.loop = std::min<std::uint64_t>(s.loop, s.ring.mask);
    s.low.a = one_pole_coeff(rate, SPRING_LOW_HZ);
    s.high.a = one_pole_coeff(rate, SPRING_HIGH_HZ);
    return s;
}

ReverbTank reverb_tank_new(float rate) {
    assert(0.49f * rate >= 1.0f);
    ReverbTank t;
    t.late = reverb_late_new(rate, largest_size(), ALLPASS_SIZE_LIMIT);
    const auto pre = saturating_cast<std::size_t>(std::floor(PRE_RING_S * rate));
    t.pre = delay_ring_new(pre);
    const float wl = SHIMMER_WINDOW_L_S * rate, wr = SHIMMER_WINDOW_R_S * rate;
    t.shimmer_l = pitch_shift_line_new(saturating_cast<std::size_t>(std::floor(2.0f * wl)) + 8, wl);
    t.shimmer_r = pitch_shift_line_new(saturating_cast<std::size_t>(std::floor(2.0f * wr)) + 8, wr);
    t.reverse_l = reverse_line_new(rate);
    t.reverse_r = reverse_line_new(rate);
    t.early = delay_ring_new(pre);
    t.spring_l = spring_line_new(rate, SPRING_LOOP_L_MS);
    t.spring_r = spring_line_new(rate, SPRING_LOOP_R_MS);
    t.input_hp.a = one_pole_coeff(rate, INPUT_HP_HZ);
    t.rate = rate;
    return t;
}

void reverb_tank_clear(ReverbTank& t) noexcept {
    reverb_late_clear(t.late);
    delay_ring_clear(t.pre);
    delay_ring_clear(t.early);
    pitch_shift_line_clear(t.shimmer_l);
    pitch_shift_line_clear(t.shimmer_r);
    clear_reverse(t.reverse_l);
    clear_reverse(t.reverse_r);
    clear_spring(t.spring_l);
    clear_spring(t.spring_r);
    t.input_hp.y = 0.0f;
    t.shimmer_fb_l = t.shimmer_fb_r = 0.0f;
    t.high_cut_l.y = t.high_cut_r.y = 0.0f;
    t.gate_hold = t.bloom_silence = 0;
    t.gate_env = t.gate_gain = t.swell = 0.0f;
}

void reverb_type_select(ReverbTank& t, std::uint64_t index) noexcept {
    // Compared after the clamp: an index above 15 would otherwise reselect, and cut the tail, on
    // every sample.
    const std::uint64_t c = std::min<std::uint64_t>(index, REVERB_KINDS - 1);
    if (c == t.kind) return;
    t.kind = c;
    const ReverbCharacter& row = REVERB_CHARACTERS[c];
    reverb_late_resize(t.late, row.size, std::min(row.size, ALLPASS_SIZE_LIMIT));
    const float f = in_set(REVERB_HIGH_CUT_SET, c) ? row.high_cut : std::min(0.45f * t.rate, 20000.0f);
    t.high_cut_l.a = t.high_cut_r.a = one_pole_coeff(t.rate, f, 1.0f);
}

ReverbTankRun reverb_tank_run(const ReverbTank& t, float size, float damp, float pre_ms, float shimmer,
                              float reverse) noexcept {
    const ReverbCharacter& row = REVERB_CHARACTERS[std::min<std::uint64_t>(t.kind, REVERB_KINDS - 1)];
    const float rate = t.rate;
    const float s = std::clamp(size, 0.0f, 1.0f);
    ReverbTankRun run{.shimmer = shimmer, .reverse = reverse};
    run.pre = ring_read_of(
        t.pre, std::min(PRE_LONGEST_S * rate, std::max(1.0f, (pre_ms + row.pre_ms) * 0.001f * rate)));
    run.g = std::min(row.fb_base + row.fb_slope * s, MAX_FEEDBACK);
    run.d = std::min(std::clamp(damp, 0.0f, 1.0f) * 0.4f * row.damp, MAX_DAMPING);
    run.feed = shimmer_feed(shimmer, run.g);
    run.frozen_feed = shimmer_feed(shimmer, 1.0f);
    run.spring_gain = 0.55f + 0.38f * s;
    run.early_on = in_set(REVERB_EARLY_SET, t.kind);
    if (run.early_on) {
        const float u = 0.8f * s + 0.6f;
        for (std::size_t k = 0; k < EARLY_TAPS.size(); ++k)
            run.early[k] = ring_read_of(t.early, std::max(1.0f, u * EARLY_TAPS[k].ms * 0.001f * rate));
    }
    run.early_gain = row.early * 0.5f * 0.5f;
    run.late_gain = LATE_GAIN * row.late;
    run.out = row.out;
    run.high_cut = in_set(REVERB_HIGH_CUT_SET, t.kind);
    if (t.kind == REVERB_GATED)
        run.gate_hold = saturating_cast<std::uint64_t>(std::floor((0.45f * s + 0.12f) * rate));
    if (t.kind == REVERB_BLOOM) {
        run.swell_time = (0.8f * s + 0.4f) * rate;
        run.bloom_wait = saturating_cast<std::uint64_t>(std::floor(0.6f * rate));
    }
    return run;
}

StereoSample reverb_tank_tick(ReverbTank& t, const ReverbTankRun& run, float x, bool frozen) noexcept {
    if (!std::isfinite(x)) {
        // Fed to the combs it would ring on for the whole tail (forever while frozen).
        reverb_tank_clear(t);
        x = 0.0f;
    }
    const StereoSample y = tank_sample(t, run, x, frozen);
    if (std::isfinite(y.left) && std::isfinite(y.right)) return y;
    reverb_tank_clear(t);
    return {};
}

void reverb_tank_block(ReverbTank& t, const ReverbTankRun& run, std::span<const float> x, bool frozen,
                       std::span<StereoSample> out) noexcept {
    assert(out.size() == x.size());
    // The spring and the shimmer feed each sample's output back into the next one's input.
    const bool per_sample = t.kind == REVERB_SPRING || run.shimmer > AMOUNT_FLOOR;
    std::size_t i = 0;
    while (i < x.size()) {
        if (per_sample || !std::isfinite(x[i])) {
            out[i] = reverb_tank_tick(t, run, x[i], frozen);
            ++i;
            continue;
        }
        std::size_t n = 1;
        while (n < TANK_SLICE && i + n < x.size() && std::isfinite(x[i + n])) ++n;
        const std::size_t done = Kernel<tank_slice>::run(t, run, x.subspan(i, n), frozen, out.subspan(i, n));
        i += done;
        if (done < n) {
            // As reverb_tank_tick: the tank starts over after the sample that went non-finite.
            reverb_tank_clear(t);
            out[i++] = {};
        }
    }
}

StereoSample space_process(ReverbTank& t, float x, float size, float damp, float pre_ms, float shimmer,
                           float reverse, bool frozen) noexcept {
    return reverb_tank_tick(t, reverb_tank_run(t, size, damp, pre_ms, shimmer, reverse), x, frozen);
}

}  // namespace keld
