/*
 * Turns the tuner's harmony voices into a stereo bus beside the lead. harmony_block has to run
 * first in a block: it sets the bus delay, places, pan gains and lead target that the samples
 * read, and judges whether the bus is at rest. harmony_tick_voices then takes each sample: voices
 * are delayed, placed, summed, low-cut, levelled, sent through the voice bus and a common delay,
 * and spread. The ticks also count silent pushes, and those counts let harmony_rest_run merely
 * scale the lead over a stretch where the bus would add nothing.
 */
#include "keld/stages/tuner/harmony.h"
#include "keld/stages/tuner/harmony_run.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "keld/dsp/biquad.h"
#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/span_mix.h"
#include "keld/dsp/vec4.h"

namespace keld {
namespace {

constexpr float GROUP_LOW_CUT_HZ = 120.0f;
constexpr float BUS_DELAY_S = 0.15f;
constexpr float VOICE_DELAY_MIN_MS = 0.05f;  // at or below it a voice is read undelayed
constexpr float BEHIND_PANNED = 0.501f;

// Sums of one sample's voices.
struct Sums {
    StereoSample direct{}, placed{};
    std::size_t placed_count = 0;
    float energy = 0.0f;
};

// At 48 kHz a delay of 10 ms gives d = 480, read as 481. The upper limit leaves room in the ring
// for the neighbours a cubic read takes, and a NaN delay fails the first test, so it reads
// undelayed.
float voice_sample(const HarmonyBus& h, const Settings& s, std::size_t i, float now) noexcept {
    const float ms = s.harm_delay_ms[i];
    if (!(ms > VOICE_DELAY_MIN_MS)) return now;
    const DelayRing& ring = h.rings[i];
    // d samples before the one just pushed, which the ring's read counts as delay 1.
    const float d = std::clamp(ms * 0.001f * h.rate, 1.0f, static_cast<float>(ring.buffer.size()) - 5.0f);
    return delay_read_cubic(ring, d + 1.0f);
}

// The room setting is shared by the voices, so within one sample they all go to `placed`, which is
// levelled by its energy later, or all to `direct`.
StereoSample place_voice(HarmonyBus& h, const Settings& s, std::size_t i, float x, Sums& sums) noexcept {
    const StagePosition& p = h.places[i];
    if (s.harm_room != STAGE_OFF) {
        const StereoSample y = placement_tick(h.placements[i], h.panners[i], x, s.harm_3d);
        sums.placed.left += y.left;
        sums.placed.right += y.right;
        ++sums.placed_count;
        sums.energy += h.placements[i].energy;
        return y;
    }
    StereoSample y{};
    if (s.harm_3d || h.motion || s.harm_behind[i] > BEHIND_PANNED) {
        // In motion the depth follows the path: y = 1 gives 0, y = 0 gives 0.5 and y = -1 gives 1.
        const float depth = h.motion ? std::clamp(0.5f - 0.5f * p.y, 0.0f, 1.0f) : s.harm_behind[i];
        y = voice_panner_tick(h.panners[i], x, p.x, depth, s.harm_3d, p.z);
    } else if (std::fabs(s.harm_z[i]) > 0.01f) {
        y = voice_panner_tick(h.panners[i], x, p.x, s.harm_behind[i], s.harm_3d, p.z);
    } else {
        // These gains come from harm_pan alone, which is enough only because moving voices were
        // caught above.
        y = {h.pan_gains[i].left * x, h.pan_gains[i].right * x};
    }
    sums.direct.left += y.left;
    sums.direct.right += y.right;
    return y;
}

}  // namespace

HarmonyBus harmony_bus_new(float rate) {
    HarmonyBus h;
    h.rate = rate;
    const auto delay_len = static_cast<std::size_t>(BUS_DELAY_S * rate) + 64;
    for (std::size_t i = 0; i < HARMONY_VOICES; ++i) {
        h.rings[i] = delay_ring_new(TUNER_RING);
        h.panners[i] = voice_panner_new(rate);
        h.placements[i] = placement_new(rate);
    }
    h.bus = voice_bus_new(rate);
    h.low_coef = one_pole_coeff(rate, GROUP_LOW_CUT_HZ);
    h.delay_l = delay_ring_new(delay_len);
    h.delay_r = delay_ring_new(delay_len);
    return h;
}

void harmony_bus_reset(HarmonyBus& h) noexcept {
    for (std::size_t i = 0; i < HARMONY_VOICES; ++i) {
        delay_ring_clear(h.rings[i]);
        // A cleared ring holds nothing but zeros, so its silent run counts as complete from the
        // start.
        h.voice_silent_pushes[i] = std::numeric_limits<std::uint64_t>::max();
        voice_panner_reset(h.panners[i]);
        placement_reset(h.placements[i]);
    }
    voice_bus_reset(h.bus);
    h.low = {};
    delay_ring_clear(h.delay_l);
    delay_ring_clear(h.delay_r);
    h.silent_pushes = std::numeric_limits<std::uint64_t>::max();
    h.bus_delay = 0;
    h.lead_level = 1.0f;
    h.places = {};
    h.motion = false;
    h.resting = false;
    h.stems = {};
}

namespace {

// Whether the bus's own state is at rest: its low cut at +0, the voice bus passing and both delay
// lines holding only +0.
bool bus_state_rests(const HarmonyBus& h, const Settings& s) noexcept {
    // The low cut's memory fades gradually after its input stops, so silent voices alone do not
    // prove rest.
    return std::bit_cast<std::uint32_t>(h.low.left) == 0 && std::bit_cast<std::uint32_t>(h.low.right) == 0 &&
           voice_bus_passes(s.harm_tone, s.harm_dist, s.harm_glue) &&
           h.silent_pushes >= h.delay_l.buffer.size() && h.silent_pushes >= h.delay_r.buffer.size();
}

}  // namespace

void harmony_block(HarmonyBus& h, const Settings& s, double beats, std::uint64_t bus_delay) noexcept {
    // The tick reads at bus_delay + 1, so the ring's length less one is the longest delay it can
    // serve.
    h.bus_delay = std::min<std::uint64_t>(bus_delay, h.delay_l.buffer.size() - 1);
    h.motion = s.harm_motion != MOTION_STILL && s.harm_motion_size > 0.0f;
    const bool singing =
        std::ranges::any_of(s.tune.harm, [](const HarmVoice& v) { return v.on; }) && s.harm_sec > 0.0f;
    // With no voice on, or harm_sec at 0, the target returns to 1 so that the lead is not left
    // turned down.
    h.lead_target = singing ? std::clamp(s.harm_lead, 0.0f, 1.0f) : 1.0f;
    h.resting = bus_state_rests(h, s);
    // For a ring of N samples the tick still pushes the first N zeros of a silent run, so a count
    // above N means that the whole ring has been overwritten.
    for (std::size_t i = 0; i < HARMONY_VOICES; ++i)
        h.resting = h.resting && !s.tune.harm[i].on && h.voice_silent_pushes[i] > h.rings[i].buffer.size();
    // A resting stretch may run no tick, which would leave the last tick's stems standing.
    if (h.resting) h.stems = {};
    std::uint64_t count = 0;
    for (const HarmVoice& v : s.tune.harm) count += v.on ? 1 : 0;
    count = std::max<std::uint64_t>(count, 1);
    std::uint64_t rank = 0;
    for (std::size_t i = 0; i < HARMONY_VOICES; ++i) {
        // Rank counts the voices on before this one: on, off, on gives ranks 0, 1, 1 with a count
        // of 2. The off voice shares the next one's rank, so singing voices stay evenly numbered.
        h.places[i] = voice_motion(s.harm_motion, beats, s.harm_motion_rate, s.harm_motion_size, rank, count,
                                   s.harm_pan[i], s.harm_front[i], s.harm_z[i]);
        rank += s.tune.harm[i].on ? 1 : 0;
        if (s.tune.harm[i].on) {
            // Constant-power pan: -1 gives gains 1 and 0, the centre about 0.707 each, and the
            // squares add up to 1 throughout.
            const float theta = (std::clamp(s.harm_pan[i], -1.0f, 1.0f) + 1.0f) * (PI_F / 4.0f);
            h.pan_gains[i] = {std::cos(theta), std::sin(theta)};
        }
        if (s.harm_room != STAGE_OFF) {
            const StagePosition& p = h.places[i];
            voice_placement_update(h.placements[i], s.harm_room, s.harm_room_m, p.x, p.y, p.z);
        }
    }
}

namespace {

// One more push of x into a run counted by `count`: +0 adds one (saturating), anything else
// starts again.
void count_silent(std::uint64_t& count, float x) noexcept {
    // The bits are compared because -0 equals 0 as a float but must end the run.
    if (std::bit_cast<std::uint32_t>(x) != 0) {
        count = 0;
    } else if (count != std::numeric_limits<std::uint64_t>::max()) {
        // Stopping at the maximum keeps a count set by the reset from wrapping round to 0.
        ++count;
    }
}

// Whether each sample's level, mix x gain[k], is finite and at least 0 (harmony_sample_rests), four
// side by side.
bool levels_rest(float mix, std::span<const float> gain) noexcept {
    constexpr std::size_t VEC = 4;
    constexpr float MAX = std::numeric_limits<float>::max();
    std::size_t k = 0;
    Bits4 rest = ~Bits4{};
    for (; k + VEC <= gain.size(); k += VEC) {
        // NaN fails both comparisons and infinity the second, so neither passes as rest.
        const Vec4 level = mix * load4(gain.data() + k);
        rest &= std::bit_cast<Bits4>((level >= 0.0f) & (level <= MAX));
    }
    bool rests = (rest[0] & rest[1] & rest[2] & rest[3]) != 0;
    for (; k < gain.size(); ++k) {
        const float level = mix * gain[k];
        rests &= (level >= 0.0f) & (level <= MAX);
    }
    return rests;
}

}  // namespace

HarmonyOut harmony_tick_voices(HarmonyBus& h, const Settings& s, const TunerState& tuner, float lead,
                               float gain, StereoSpreader& spreader, float width, float balance) noexcept {
    h.stems = {};
    // A tick may change the state that harmony_block judged, so the verdict lapses until the next
    // block.
    h.resting = false;
    const TuneSettings& t = s.tune;
    const float g = s.harm_mix * s.harm_sec * gain;
    Sums sums;
    bool none_on = true;
    for (std::size_t i = 0; i < HARMONY_VOICES; ++i) {
        const float now = tuner.harm_out[i];
        count_silent(h.voice_silent_pushes[i], now);
        // Voices that are off are pushed too, so one switched on later finds its recent past in
        // the ring. Once the ring is all zeros, further zeros are skipped.
        if (h.voice_silent_pushes[i] <= h.rings[i].buffer.size()) delay_ring_push(h.rings[i], now);
        if (!t.harm[i].on) continue;
        none_on = false;
        const StereoSample y = place_voice(h, s, i, voice_sample(h, s, i, now), sums);
        // Stems are taken ahead of the low cut, voice bus and common delay, so they carry none of
        // these.
        h.stems[i] = {y.left * g, y.right * g};
    }
    // Checked after the loop because the silence counts must advance even on samples that leave
    // early.
    if (none_on && bus_state_rests(h, s) && harmony_sample_rests(g, spreader, width, balance)) {
        // Every step below would turn +0 into +0 and leave its state as it is.
        h.bus.gain_reduction_db = 0.0f;
        return {lead * harmony_lead_step(h), {}};
    }
    if (sums.placed_count > 0) {
        // Evens out the room's level: two voices with a summed energy of 0.5 give sqrt(2 / 0.5) =
        // 2. The floor on energy avoids dividing by almost nothing, and the clamp bounds the
        // correction.
        const float c =
            sums.energy <= 1e-9f
                ? 1.0f
                : std::clamp(std::sqrt(static_cast<float>(sums.placed_count) / sums.energy), 0.5f, 6.0f);
        // Stems need the same factor as the sum; voices that are off stay at zero.
        for (StereoSample& stem : h.stems) stem = {stem.left * c, stem.right * c};
        sums.direct.left += sums.placed.left * c;
        sums.direct.right += sums.placed.right * c;
    }
    // A one-pole low-pass follows the sum and is subtracted from it, leaving what lies above the
    // cut. The level g comes after, so level changes do not disturb the filter's memory.
    h.low.left = h.low_coef * h.low.left + (1.0f - h.low_coef) * sums.direct.left;
    h.low.right = h.low_coef * h.low.right + (1.0f - h.low_coef) * sums.direct.right;
    StereoSample bus = {(sums.direct.left - h.low.left) * g, (sums.direct.right - h.low.right) * g};
    bus = voice_bus_tick(h.bus, bus.left, bus.right, s.harm_tone, s.harm_dist, s.harm_glue);
    delay_ring_push(h.delay_l, bus.left);
    delay_ring_push(h.delay_r, bus.right);
    // A nonzero left is passed on as it is, otherwise right decides, so the run grows only when
    // both sides are +0.
    count_silent(h.silent_pushes, std::bit_cast<std::uint32_t>(bus.left) == 0 ? bus.right : bus.left);
    bus = {delay_ring_at(h.delay_l, h.bus_delay + 1), delay_ring_at(h.delay_r, h.bus_delay + 1)};
    return {lead * harmony_lead_step(h), spreader_tick(spreader, bus.left, bus.right, width, balance)};
}

// False is returned before anything is written, so the caller can still process the same samples
// one by one. With both tuner switches off the bus is not examined at all and only the lead is
// scaled.
bool harmony_rest_run(HarmonyBus& h, const Settings& s, std::span<float> lead, std::span<const float> gain,
                      const StereoSpreader& spreader, float width, float balance) noexcept {
    if (s.tune.enabled || s.tune.harm_enabled) {
        // The spreader, width and balance hold over the slice (a level of 0 passes); then each
        // sample's level must be finite and at least 0, tested side by side.
        if (!h.resting || !harmony_sample_rests(0.0f, spreader, width, balance)) return false;
        if (!levels_rest(s.harm_mix * s.harm_sec, gain)) return false;
        // The skipped voice bus would otherwise keep showing its last gain reduction.
        h.bus.gain_reduction_db = 0.0f;
    } else {
        h.stems = {};
    }
    // A finite level at its target stays there: the glide would add +0 each sample.
    const float level = h.lead_level;
    if (level == h.lead_target && std::isfinite(level)) {
        span_scale(lead, level);
    } else {
        for (float& x : lead) x *= harmony_lead_step(h);
    }
    return true;
}

}  // namespace keld
