// Index
// - [SECTION] Helpers and fallbacks
// - [SECTION] Per-sample follower pass
// - [SECTION] Timed sources: LFOs, random, step sequencers
// - [SECTION] eval_mod_sources

#include "keld/modulation/mod_engine.h"

#include <algorithm>
#include <cmath>

#include "keld/dsp/gain.h"
#include "keld/modulation/mod_shapes.h"

namespace keld {

namespace {

// [SECTION] Helpers and fallbacks

constexpr float LEVEL_FLOOR = 1e-9f;  // -180 dB: keeps log10 finite on silence
constexpr float ONSET_HYSTERESIS_DB = 8.0f;
constexpr float ONSET_DETECT_UP_MS = 1.0f;
constexpr float ONSET_DETECT_DOWN_MS = 60.0f;
constexpr float LN_100 = 4.6f;  // ln(100) rounded: a decay of T / 4.6 falls to 1 % in T
constexpr double MIN_DIVISION_BEATS = 0.000001;
constexpr std::size_t SEQ_WRAP_PERIODS = 1024;  // sequencer positions wrap after this many patterns

// Read beyond the end of the lists; they play without drawn points or values.
const LfoDef FALLBACK_LFO{
    .shape = SHAPE_SINE, .sync = true, .div = 7, .hz = 2.0f, .phase = 0.0f, .points = {}};
const SeqDef FALLBACK_SEQ{.steps = 16, .div = 13, .vals = {}, .glide = 0.0f};

// One-pole coefficient of a time constant in ms; 0 (instant) at 0.01 ms or less.
float coefficient(float ms, float sample_rate) noexcept {
    return ms > 0.01f ? time_constant_coeff(ms * 0.001f, sample_rate) : 0.0f;
}

float follow(float env, float x, float attack, float release) noexcept {
    return x + (env - x) * (env < x ? attack : release);
}

float level_position(float level, float floor_db, float ceil_db) noexcept {
    const float db = 20.0f * std::log10(std::max(level, LEVEL_FLOOR));
    return std::clamp((db - floor_db) / std::max(ceil_db - floor_db, 1.0f), 0.0f, 1.0f);
}

// Larger magnitude of two samples; a non-finite sample counts as silence so that one bad
// sample cannot poison an envelope for good.
float peak(float a, float b) noexcept {
    const float x = std::isfinite(a) ? std::abs(a) : 0.0f;
    const float y = std::isfinite(b) ? std::abs(b) : 0.0f;
    return std::max(x, y);
}

float sample_or_zero(std::span<const float> s, std::size_t i) noexcept {
    return i < s.size() ? s[i] : 0.0f;
}

double division_beats(std::uint8_t div) noexcept {
    return std::max(static_cast<double>(MOD_DIVISIONS[std::min(div, MOD_DIVISION_MAX)].beats),
                    MIN_DIVISION_BEATS);
}

float smoothstep(float t) noexcept {
    return t * t * (3.0f - 2.0f * t);
}

const LfoDef& lfo_def(const ModConfig& config, std::size_t k) noexcept {
    return k < config.lfo.size() ? config.lfo[k] : FALLBACK_LFO;
}

const SeqDef& seq_def(const ModConfig& config, std::size_t j) noexcept {
    return j < config.seq.size() ? config.seq[j] : FALLBACK_SEQ;
}

// Timing of one chunk.
struct ChunkClock {
    double beats;         // beats in the chunk
    double end_position;  // song position at its end
    double seconds;       // length in seconds
    bool playing;
};

// Advances a phase counted in units of `unit_beats`: free-running while stopped, locked to the
// song while playing. A non-finite result restarts at 0.
double advance_synced(double phase, double unit_beats, const ChunkClock& clock) noexcept {
    const double next = clock.playing ? clock.end_position / unit_beats : phase + clock.beats / unit_beats;
    return std::isfinite(next) ? next : 0.0;
}

double advance_free(double phase, float hz, const ChunkClock& clock) noexcept {
    const double next = phase + static_cast<double>(std::clamp(hz, 0.01f, 40.0f)) * clock.seconds;
    return std::isfinite(next) ? next : 0.0;
}

// [SECTION] Per-sample follower pass

bool needs_sample_pass(const ModConfig& config, const std::array<bool, MOD_SOURCE_COUNT>& in_use) noexcept {
    if (in_use[SRC_VOCAL_ENVELOPE] || in_use[SRC_ONSET] || in_use[SRC_BEAT_FOLLOWER]) return true;
    for (std::size_t k = 0; k < LFO_COUNT; ++k)
        if (in_use[LFO_SOURCE_IDS[k]] && lfo_def(config, k).retrig) return true;
    return false;
}

// Runs the envelopes and the onset detector; returns whether a word start fired.
bool follower_pass(ModEngineState& s, const ModConfig& c, const ModInput& in, std::size_t n) noexcept {
    const float sr = s.sample_rate;
    const float env_attack = coefficient(c.env_attack, sr);
    const float env_release = coefficient(c.env_release, sr);
    const float detect_up = coefficient(ONSET_DETECT_UP_MS, sr);
    const float detect_down = coefficient(ONSET_DETECT_DOWN_MS, sr);
    const float beat_attack = coefficient(c.beat_attack, sr);
    const float beat_release = coefficient(c.beat_release, sr);
    const float onset_rise = 1.0f / (std::max(c.onset_attack, 0.5f) * 0.001f * sr);
    const float onset_fall = coefficient(std::max(c.onset_decay, 5.0f) / LN_100, sr);
    const float fire_level = std::pow(10.0f, c.onset_sens / 20.0f);
    const float rearm_level = std::pow(10.0f, (c.onset_sens - ONSET_HYSTERESIS_DB) / 20.0f);

    bool fired = false;
    const std::size_t count = std::min({n, in.vocal_left.size(), in.vocal_right.size()});
    for (std::size_t i = 0; i < count; ++i) {
        const float x = peak(in.vocal_left[i], in.vocal_right[i]);
        s.vocal_env = follow(s.vocal_env, x, env_attack, env_release);
        s.onset_env = follow(s.onset_env, x, detect_up, detect_down);
        if (in.has_sidechain) {
            const float y = peak(sample_or_zero(in.side_left, i), sample_or_zero(in.side_right, i));
            s.beat_env = follow(s.beat_env, y, beat_attack, beat_release);
        }

        // compared as amplitudes: the same test as in dB without a logarithm per sample
        const float level = std::max(s.onset_env, LEVEL_FLOOR);
        if (s.onset_armed && level > fire_level) {
            s.onset_rising = true;
            s.onset_armed = false;
            fired = true;
        } else if (level < rearm_level) {
            s.onset_armed = true;
        }
        if (s.onset_rising) {
            s.onset_value += onset_rise;
            if (s.onset_value >= 1.0f) {
                s.onset_value = 1.0f;
                s.onset_rising = false;
            }
        } else {
            s.onset_value *= onset_fall;
        }
    }
    return fired;
}

// [SECTION] Timed sources: LFOs, random, step sequencers

void eval_lfos(ModEngineState& s, const ModConfig& c, const ChunkClock& clock, bool onset_fired,
               const std::array<bool, MOD_SOURCE_COUNT>& in_use) noexcept {
    for (std::size_t k = 0; k < LFO_COUNT; ++k) {
        const std::uint8_t id = LFO_SOURCE_IDS[k];
        if (!in_use[id]) {
            s.values[id] = 0.0f;
            continue;
        }
        const LfoDef& lfo = lfo_def(c, k);
        double& phase = s.lfo_phase[k];
        phase = lfo.sync ? advance_synced(phase, division_beats(lfo.div), clock)
                         : advance_free(phase, lfo.hz, clock);
        if (!lfo.retrig)
            s.lfo_retrig_ref[k] = 0.0;
        else if (onset_fired)
            s.lfo_retrig_ref[k] = phase;
        s.values[id] = lfo_value(lfo, static_cast<double>(lfo.phase) + (phase - s.lfo_retrig_ref[k]));
    }
}

// xorshift32: the random source's steps
std::uint32_t next_random(std::uint32_t x) noexcept {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

void eval_random(ModEngineState& s, const ModConfig& c, const ChunkClock& clock) noexcept {
    const double old_phase = s.rand_phase;
    s.rand_phase = c.rand_sync ? advance_synced(old_phase, division_beats(c.rand_div), clock)
                               : advance_free(old_phase, c.rand_hz, clock);
    if (std::floor(s.rand_phase) != std::floor(old_phase)) {
        s.rand_prev = s.rand_value;
        s.rand_state = next_random(s.rand_state);
        s.rand_target = static_cast<float>(static_cast<double>(s.rand_state) * 0x1p-32 * 2.0 - 1.0);
    }
    const float f = static_cast<float>(s.rand_phase - std::floor(s.rand_phase));
    const float smooth = std::clamp(c.rand_smooth, 0.0f, 1.0f);
    const float t = smooth < 0.001f ? 1.0f : std::min(f / smooth, 1.0f);
    s.rand_value = s.rand_prev + (s.rand_target - s.rand_prev) * smoothstep(t);
    s.values[SRC_RANDOM] = s.rand_value;
}

float step_value(const SeqDef& seq, std::size_t i) noexcept {
    return i < seq.vals.size() ? std::clamp(seq.vals[i], 0.0f, 1.0f) : 0.0f;
}

void eval_sequencers(ModEngineState& s, const ModConfig& c, const ChunkClock& clock,
                     const std::array<bool, MOD_SOURCE_COUNT>& in_use) noexcept {
    for (std::size_t j = 0; j < SEQ_COUNT; ++j) {
        const std::uint8_t id = SEQ_SOURCE_IDS[j];
        if (!in_use[id]) {
            s.values[id] = 0.0f;
            continue;
        }
        const SeqDef& seq = seq_def(c, j);
        const std::size_t steps = seq.steps == 0 ? 1 : std::min<std::size_t>(seq.steps, SEQ_MAX_STEPS);
        double& pos = s.seq_position[j];
        pos = advance_synced(pos, division_beats(seq.div), clock);
        // wrap so that a long stopped run keeps its precision
        const double period = static_cast<double>(steps * SEQ_WRAP_PERIODS);
        pos = std::fmod(pos, period);
        if (pos < 0.0) pos += period;

        const std::size_t step = static_cast<std::size_t>(std::floor(pos)) % steps;
        const std::size_t previous = (step + steps - 1) % steps;
        const float f = static_cast<float>(pos - std::trunc(pos));
        const float glide = std::clamp(seq.glide, 0.0f, 1.0f);
        const float now = step_value(seq, step);
        if (glide > 0.001f && f < glide) {
            const float before = step_value(seq, previous);
            s.values[id] = before + (now - before) * smoothstep(f / glide);
        } else {
            s.values[id] = now;
        }
    }
}

}  // namespace

// [SECTION] eval_mod_sources

void eval_mod_sources(ModEngineState& s, const ModConfig& c, const ModInput& in, std::size_t n,
                      const std::array<bool, MOD_SOURCE_COUNT>& in_use) noexcept {
    const float sr = s.sample_rate;
    const bool onset_fired = needs_sample_pass(c, in_use) && follower_pass(s, c, in, n);
    if (!in.has_sidechain) s.beat_env *= std::pow(coefficient(c.beat_release, sr), static_cast<float>(n));

    s.values[SRC_VOCAL_ENVELOPE] = level_position(s.vocal_env, c.env_floor, c.env_ceil);
    s.values[SRC_BEAT_FOLLOWER] = level_position(s.beat_env, c.beat_floor, c.beat_ceil);
    s.values[SRC_ONSET] = std::clamp(s.onset_value, 0.0f, 1.0f);

    const double bpm = std::clamp(static_cast<double>(in.tempo), 20.0, 400.0);
    const double seconds = static_cast<double>(n) / sr;
    const double beats = bpm / 60.0 * seconds;
    const ChunkClock clock{beats, in.position + beats, seconds, in.playing};

    eval_lfos(s, c, clock, onset_fired, in_use);

    if (in.voiced && in.sung_note > 1.0f) {
        const float target =
            std::clamp((in.sung_note - c.pitch_lo) / std::max(c.pitch_hi - c.pitch_lo, 1.0f), 0.0f, 1.0f);
        s.pitch_value = target + (s.pitch_value - target) *
                                     std::pow(coefficient(c.pitch_smooth, sr), static_cast<float>(n));
    }
    s.values[SRC_PITCH_FOLLOWER] = s.pitch_value;

    eval_random(s, c, clock);

    for (std::size_t m = 0; m < MACRO_SOURCE_IDS.size(); ++m)
        s.values[MACRO_SOURCE_IDS[m]] = std::clamp(in.macros[m], 0.0f, 1.0f);
    s.values[SRC_MORPH_X] = std::clamp(in.morph_x, 0.0f, 1.0f);
    s.values[SRC_MORPH_Y] = std::clamp(in.morph_y, 0.0f, 1.0f);
    s.values[SRC_MIDI_VELOCITY] = s.velocity;
    s.values[SRC_MOD_WHEEL] = s.mod_wheel;
    s.values[SRC_AFTERTOUCH] = s.aftertouch;
    s.values[SRC_PITCH_BEND] = std::clamp(2.0f * s.pitch_bend - 1.0f, -1.0f, 1.0f);
    s.values[CC_SOURCE_IDS[0]] = s.cc[std::min<std::uint8_t>(c.cc, 127)];
    for (std::size_t k = 0; k < CCS_COUNT; ++k) {
        const std::size_t controller = k < c.ccs.size() ? std::min<std::uint8_t>(c.ccs[k], 127) : 71 + k;
        s.values[CC_SOURCE_IDS[k + 1]] = s.cc[controller];
    }
    s.values[SRC_ARP_GATE] = std::clamp(in.arp_gate, 0.0f, 1.0f);
    s.values[SRC_ARP_NOTE] = std::clamp(in.arp_note, 0.0f, 1.0f);

    eval_sequencers(s, c, clock, in_use);

    for (const std::uint8_t id : c.off)
        if (id <= MOD_SOURCE_MAX_ID) s.values[id] = 0.0f;
}

float lfo_display_phase(const ModEngineState& state, std::size_t lfo) noexcept {
    if (lfo >= LFO_COUNT) return 0.0f;
    const double d = state.lfo_phase[lfo] - state.lfo_retrig_ref[lfo];
    const double wrapped = d - std::floor(d);
    return std::isfinite(wrapped) ? static_cast<float>(wrapped) : 0.0f;
}

}  // namespace keld
