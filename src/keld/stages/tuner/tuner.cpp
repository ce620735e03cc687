#include "keld/stages/tuner/tuner.h"
#include "keld/stages/tuner/tuner_run.h"

// Index
// - [SECTION] Construction
// - [SECTION] Detection (difference function, period pick)
// - [SECTION] Note choice and correction
// - [SECTION] Harmony pitches
// - [SECTION] Synthesis (grains, tracking, output)
// - [SECTION] Runs of the lead alone
// - [SECTION] Scale steps

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "keld/dsp/float_convert.h"
#include "keld/dsp/gain.h"
#include "keld/dsp/instruction_set.h"
#include "keld/dsp/span_mix.h"
#include "keld/dsp/vec4.h"
#include "keld/stages/tuner/grain_reads.h"
#include "keld/stages/tuner/lag_sums.h"
#include "keld/stages/tuner/scale_notes.h"

namespace keld {
namespace {

constexpr float VOICED_THRESHOLD = 0.18f;  // YIN threshold on the normalised difference
constexpr float MIN_RMS = 0.003f;
// A first dip above this share of the threshold is weak; a later dip below DEEPER_SHARE of it is
// the period (see deeper_dip).
constexpr float WEAK_DIP = 0.5f * VOICED_THRESHOLD;
constexpr float DEEPER_SHARE = 0.25f;
constexpr float HIGHEST_HZ = 1100.0f;
constexpr float DETECT_CUTOFF_HZ = 1500.0f;
constexpr float HYSTERESIS = 0.62f;  // semitones a sung pitch may stray before the target moves
constexpr float MAX_FORMANT = 1.45f;
constexpr float QUIET_GAIN = 0.0001f;   // voices at or below it are not rendered
constexpr std::uint64_t HELD_HOPS = 2;  // unvoiced hops a voiced state survives
constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

std::size_t ring_at(std::uint64_t i) noexcept {
    return static_cast<std::size_t>(i & TUNER_RING_MASK);
}

float semis_ratio(float semis) noexcept {
    return std::exp2(semis / 12.0f);
}

// Running values back to their start; sizes, coefficients and the engine kind stay.
void clear_running(TunerState& t) noexcept {
    std::ranges::fill(t.in_ring, 0.0f);
    std::ranges::fill(t.lp_ring, 0.0f);
    std::ranges::fill(t.frame, 0.0f);
    std::ranges::fill(t.cmnd, 0.0f);
    std::ranges::fill(t.chunk_sums, 0.0f);
    std::ranges::fill(t.chunk_ids, 0);
    for (std::size_t v = 0; v < t.voices.size(); ++v) {
        GrainVoice& g = t.voices[v];
        std::ranges::fill(g.out, 0.0f);
        std::ranges::fill(g.wsum, 0.0f);
        g.next_mark = 0.0;
        g.ratio = v == 1 ? 0.5f : v == 2 ? 2.0f : 1.0f;
        g.formant_ratio = 1.0f;
        g.drift = 0.0f;
        g.written_end = std::numeric_limits<std::int64_t>::min();
    }
    t.others_end = std::numeric_limits<std::int64_t>::min();
    t.quiet_voices = 0;
    t.override_shift.reset();
    t.target_request = false;
    t.target_note = 0.0f;
    t.pos = 0;
    t.hop_count = 0;
    t.analyses = 0;
    t.lp_state = 0.0f;
    t.unvoiced_hops = 0;
    t.anchor = 0.0;
    t.rng = 0x12345678u;
    t.smoothed_target = -1.0f;
    t.vib_phase = 0.0f;
    t.hold_ms = 0.0f;
    t.period = 0.005f * t.rate;
    t.periods = {};
    t.last_target = -1;
    t.applied = 0.0f;
    t.ratio = 1.0f;
    t.edit_fade = 0.0f;
    t.delay1 = t.engine == TUNER_TRACKING ? 8.0 : 0.0;
    t.delay2 = 0.0;
    t.xfade = 1.0f;
    t.xfade_step = 0.0f;
    t.ratio_smooth = 1.0f;
    t.harm_out = {};
    t.lead_note = 0.0f;
    t.voice_notes = {};
    t.detected = 0.0f;
    t.shown_target = 0.0f;
    t.confidence = 0.0f;
    t.voiced = t.voiced_shown = t.pitch_valid = t.hop_done = false;
}

// [SECTION] Detection (difference function, period pick)

// One analysis frame: tau_max, the frame energy, and how far `cmnd` is worked out. The period
// search stops at the first dip, so the lags are worked out a group at a time as it reaches them;
// in a quiet frame or a high voice most of them are never needed.
struct Difference {
    std::uint64_t tau_max = 0;
    float energy = 0.0f;
    std::uint64_t ready = 0;  // cmnd[1 .. ready] are final
    float sum = 0.0f;         // running sum of the raw differences of lags 1 .. ready
};

// Sum of squares of f[0 .. n). It only gates the search, so it runs in ENERGY_LANES lanes, added
// in order at the end.
constexpr std::size_t ENERGY_LANES = 8;

[[gnu::noinline]] float frame_energy(const float* f, std::uint64_t n) noexcept {
    std::array<float, ENERGY_LANES> lanes{};
    std::uint64_t i = 0;
    for (; i + ENERGY_LANES <= n; i += ENERGY_LANES) {
        for (std::size_t k = 0; k < ENERGY_LANES; ++k) lanes[k] += f[i + k] * f[i + k];
    }
    for (; i < n; ++i) lanes[0] += f[i] * f[i];
    float energy = 0.0f;
    for (const float e : lanes) energy += e;
    return energy;
}

// Copies the newest W + L decimated samples into `frame`; no lag is worked out yet.
Difference difference(TunerState& t) noexcept {
    const std::uint64_t n = t.window + t.lags;
    const std::uint64_t first = t.pos - (n - 1) * t.decim;  // wraps; the ring masks it
    // Since the last analysis the frame moved on by a hop: a hop of whole decimated samples keeps
    // the overlap and reads only the new ones.
    std::uint64_t from = 0;
    if (t.analyses != 0 && t.chunk != 0 && t.chunk < n) {
        from = n - t.chunk;
        std::copy(t.frame.begin() + static_cast<std::ptrdiff_t>(t.chunk),
                  t.frame.begin() + static_cast<std::ptrdiff_t>(n), t.frame.begin());
    }
    for (std::uint64_t i = from; i < n; ++i) t.frame[i] = t.lp_ring[ring_at(first + i * t.decim)];
    const float energy = frame_energy(t.frame.data(), n);
    t.cmnd[0] = 1.0f;
    return {.tau_max = std::min(t.lags, n - t.window - 1), .energy = energy};
}

// The raw differences of the LAG_LANES lags from tau (group g). The window is `chunks` whole hops
// and a rest: a hop's sums are kept from frame to frame, so a frame sums its newest hop and the
// rest, and adds the kept ones oldest first. Each part runs over i in order.
std::array<float, LAG_LANES> group_sums(TunerState& t, std::uint64_t g, std::uint64_t tau) noexcept {
    constexpr std::size_t QUADS = LAG_LANES / 4;
    // Four lanes at a time in registers.
    std::array<Vec4, QUADS> s{};
    const auto add = [&](const float* part) {
#pragma GCC unroll 8
        for (std::size_t q = 0; q < QUADS; ++q) s[q] += load4(part + 4 * q);
    };
    const float* f = t.frame.data();
    // The hop of chunk k, counted from the reset, is t.analyses + k; its slot that modulo t.chunks.
    std::uint64_t slot_hop = t.chunks == 0 ? 0 : t.analyses % t.chunks;
    for (std::uint64_t k = 0; k < t.chunks; ++k) {
        const std::uint64_t id = t.analyses + k;
        const std::size_t slot = static_cast<std::size_t>(slot_hop * t.lag_groups + g);
        slot_hop = slot_hop + 1 == t.chunks ? 0 : slot_hop + 1;
        float* kept = &t.chunk_sums[slot * LAG_LANES];
        if (t.chunk_ids[slot] != id + 1) {
            const std::array<float, LAG_LANES> part = lag_sums(f + k * t.chunk, t.chunk, tau);
            std::ranges::copy(part, kept);
            t.chunk_ids[slot] = id + 1;
        }
        add(kept);
    }
    const std::uint64_t done = t.chunks * t.chunk;
    if (done < t.window) {
        const std::array<float, LAG_LANES> rest = lag_sums(f + done, t.window - done, tau);
        add(rest.data());
    }
    std::array<float, LAG_LANES> sums;
#pragma GCC unroll 8
    for (std::size_t q = 0; q < QUADS; ++q) store4(sums.data() + 4 * q, s[q]);
    return sums;
}

// Works out the cumulative-mean-normalised difference of the lags up to tau <= tau_max, in order, a
// group at a time; a group may read past tau_max into the padding of `frame`.
[[gnu::noinline]] void work_out_lags(TunerState& t, Difference& d, std::uint64_t tau) noexcept {
    // The running sum in a local: the stores into cmnd could otherwise be d's, reloaded each lag.
    float sum = d.sum;
    float* const cmnd = t.cmnd.data();
    while (d.ready < tau) {
        const std::uint64_t first = d.ready + 1;
        const std::uint64_t last = std::min(first + LAG_LANES - 1, d.tau_max);
        const std::array<float, LAG_LANES> sums = group_sums(t, d.ready / LAG_LANES, first);
        if (last - first + 1 < LAG_LANES) {
            for (std::uint64_t k = first; k <= last; ++k) {
                const float raw = sums[k - first];
                sum += raw;
                // k is far below 2^63: as a signed number it converts without a test of its top bit.
                cmnd[k] = sum > 0.0f ? raw * static_cast<float>(static_cast<std::int64_t>(k)) / sum : 1.0f;
            }
        } else {
            // A whole group: the running sums in order, then the normalisation four lags side by
            // side (the lags lie far below 2^24: first + j is float(k) exactly).
            std::array<float, LAG_LANES> running;
#pragma GCC unroll 8
            for (std::size_t j = 0; j < LAG_LANES; ++j) running[j] = sum += sums[j];
            const Vec4 first_lag =
                Vec4{0.0f, 1.0f, 2.0f, 3.0f} + static_cast<float>(static_cast<std::int64_t>(first));
            for (std::size_t j = 0; j < LAG_LANES; j += 4) {
                const Vec4 raw = load4(sums.data() + j), total = load4(running.data() + j);
                const Vec4 lag = first_lag + static_cast<float>(j);
                const Bits4 positive = std::bit_cast<Bits4>(total > 0.0f);
                const Bits4 normalised = std::bit_cast<Bits4>(raw * lag / total);
                const Bits4 one = std::bit_cast<Bits4>(Vec4{} + 1.0f);
                store4(cmnd + first + j, std::bit_cast<Vec4>((normalised & positive) | (one & ~positive)));
            }
        }
        d.ready = last;
    }
    d.sum = sum;
}

// Mostly a lag already worked out: read in line, the group sums only when the search passes them.
float cmnd_at(TunerState& t, Difference& d, std::uint64_t tau) noexcept {
    if (d.ready < tau) work_out_lags(t, d, tau);
    return t.cmnd[tau];
}

// The first lag from tau on, below tau_max, whose normalised difference lies below `threshold`
// (none is NaN's), else tau_max. The lags are worked out a group at a time as the scan reaches
// them, and a group's are looked at eight at a time.
std::uint64_t first_below(TunerState& t, Difference& d, std::uint64_t tau, float threshold) noexcept {
    const float* const cmnd = t.cmnd.data();
    while (tau < d.tau_max) {
        if (d.ready < tau) work_out_lags(t, d, tau);
        const std::uint64_t end = std::min(d.ready + 1, d.tau_max);
        for (; tau + 8 <= end; tau += 8) {
            const Vec4 below =
                std::bit_cast<Vec4>((load4(cmnd + tau) < threshold) | (load4(cmnd + tau + 4) < threshold));
            if (__builtin_ia32_movmskps(below) != 0) break;
        }
        for (; tau < end; ++tau) {
            if (cmnd[tau] < threshold) return tau;
        }
    }
    return d.tau_max;
}

// A strong harmonic (a vowel's formant lifts the third of a low voice) can take a dip at a lag
// of a third or two thirds of the period just under the threshold, most where a vibrato makes the
// true period's dip shallower: the tuner then heard the voice a fifth or an octave and a fifth too
// high and pulled it towards a note up there, which at the voice's real pitch lies off the scale.
// When the first dip is weak and a later one goes far deeper, the first such later dip is the
// period; the descent to its bottom continues as for the first.
std::uint64_t deeper_dip(TunerState& t, Difference& d, std::uint64_t tau) noexcept {
    const float first = cmnd_at(t, d, tau);
    if (!(first > WEAK_DIP)) return tau;
    std::uint64_t lag = first_below(t, d, tau + 1, DEEPER_SHARE * first);
    if (lag >= d.tau_max) return tau;
    while (lag + 1 < d.tau_max && cmnd_at(t, d, lag + 1) < cmnd_at(t, d, lag)) ++lag;
    return lag;
}

// The period of a voiced frame in full-rate samples, or nothing.
std::optional<float> pick_period(TunerState& t, Difference& d) noexcept {
    if (!(t.tau_min < d.tau_max)) return std::nullopt;
    const float n = static_cast<float>(t.window + t.lags);
    if (!(std::sqrt(d.energy / n) > MIN_RMS)) return std::nullopt;
    const auto at = [&](std::uint64_t tau) { return cmnd_at(t, d, tau); };
    std::uint64_t tau = first_below(t, d, t.tau_min, VOICED_THRESHOLD);
    if (tau >= d.tau_max) return std::nullopt;
    while (tau + 1 < d.tau_max && at(tau + 1) < at(tau)) ++tau;
    tau = deeper_dip(t, d, tau);

    t.confidence = 0.5f + 0.5f * std::clamp(1.0f - at(tau) / VOICED_THRESHOLD, 0.0f, 1.0f);
    const float a = at(tau - 1), b = at(tau), c = at(tau + 1);
    const float den = a - 2.0f * b + c;
    float offset = std::fabs(den) > 1e-9f ? 0.5f * (a - c) / den : 0.0f;
    offset = std::clamp(offset, -1.0f, 1.0f);
    return (static_cast<float>(tau) + offset) * static_cast<float>(t.decim);
}

// Median of the last three raw periods once there are three, else the newest.
float settle_period(TunerState& t, float raw) noexcept {
    t.periods = {t.periods[1], t.periods[2], raw};
    float p = raw;
    if (t.periods[0] > 0.0f && t.periods[1] > 0.0f && t.periods[2] > 0.0f) {
        std::array<float, 3> s = t.periods;
        std::ranges::sort(s);
        p = s[1];
    }
    return std::clamp(p, t.rate / HIGHEST_HZ, static_cast<float>(t.max_period));
}

// [SECTION] Note choice and correction

NoteMap working_mask(const TuneSettings& s) noexcept {
    if (!s.midi_tune || s.held == 0) return s.mask;
    NoteMap m;
    m.fill(NOTE_OFF);
    for (unsigned n = 0; n < 128; ++n) {
        if ((s.held >> n) & 1u) m[n % 12] = NOTE_SNAP;
    }
    return m;
}

std::size_t pitch_class(std::int32_t note) noexcept {
    return static_cast<std::size_t>(((note % 12) + 12) % 12);
}

struct Choice {
    std::int32_t target = 0;
    bool corrects = false;
};

Choice choose_note(TunerState& t, const NoteMap& mask) noexcept {
    const std::int32_t nearest = saturating_cast<std::int32_t>(std::round(t.detected));
    const bool any_target = std::ranges::any_of(mask, [](std::uint8_t m) { return m == NOTE_SNAP; });
    if (!any_target || mask[pitch_class(nearest)] == NOTE_BYPASS) {
        t.last_target = nearest;
        t.shown_target = t.detected;
        return {nearest, false};
    }
    const bool keep = t.last_target >= 0 && mask[pitch_class(t.last_target)] == NOTE_SNAP &&
                      std::fabs(t.detected - static_cast<float>(t.last_target)) < HYSTERESIS;
    if (!keep) {
        std::int32_t best = nearest;
        float best_d = std::numeric_limits<float>::infinity();
        const std::int64_t lo = static_cast<std::int64_t>(nearest) - 6;
        for (std::int64_t n = lo; n <= lo + 12; ++n) {
            const auto note = saturating_cast<std::int32_t>(static_cast<double>(n));
            if (mask[pitch_class(note)] != NOTE_SNAP) continue;
            const float d = std::fabs(t.detected - static_cast<float>(n));
            if (d < best_d) {  // strictly closer: ties keep the lower note
                best_d = d;
                best = note;
            }
        }
        t.last_target = best;
    }
    t.shown_target = static_cast<float>(t.last_target);
    return {t.last_target, true};
}

void correct(TunerState& t, const TuneSettings& s, Choice c) noexcept {
    const float rate = t.rate;
    const float hop = static_cast<float>(t.hop);
    const float hop_ms = hop / rate * 1000.0f;
    const float target = static_cast<float>(c.target);
    float diff = target - t.smoothed_target;
    if (t.smoothed_target < 0.0f || std::fabs(diff) > 12.0f) {
        t.smoothed_target = target;
        diff = 0.0f;
    }
    t.hold_ms = (std::fabs(diff) > 0.5f ? 0.0f : t.hold_ms) + hop_ms;
    if (s.transition > 1.0f) {
        t.smoothed_target += diff * (1.0f - std::exp(-hop_ms / s.transition));
    } else {
        t.smoothed_target = target;
    }

    const float corr = c.corrects ? t.smoothed_target - t.detected : 0.0f;
    const float slow = (100.0f - std::clamp(s.speed, 0.0f, 100.0f)) / 100.0f;
    const float human = std::clamp(s.humanize, 0.0f, 100.0f) / 100.0f;
    const float tau_ms = (1.0f - std::min(std::fabs(corr), 1.0f)) * human * 150.0f + slow * slow * 400.0f;
    const float g = tau_ms <= 0.01f ? 1.0f : 1.0f - std::exp(-hop / (tau_ms * 0.001f * rate));
    t.applied += (s.amount * corr - t.applied) * g;

    if (t.override_shift && t.target_request) t.override_shift = t.target_note - t.detected;
    if (t.override_shift) {
        t.applied = *t.override_shift;
        t.shown_target = t.detected + t.applied;
    }
    float total = s.shift + t.applied;
    if (s.vib_depth > 0.1f) {
        t.vib_phase += hop * s.vib_rate / rate;
        t.vib_phase -= std::trunc(t.vib_phase);
        const float env = std::clamp((t.hold_ms - s.vib_delay) / 200.0f, 0.0f, 1.0f);
        total += s.vib_depth / 100.0f * std::sin(TWO_PI * t.vib_phase) * env;
    }
    t.ratio = std::clamp(semis_ratio(total), 0.25f, 4.0f);
    t.lead_note = t.detected + total;
}

// [SECTION] Harmony pitches

// The k-th lowest held note, k < the number held.
std::int32_t held_note(NoteSet held, std::size_t k) noexcept {
    for (unsigned n = 0; n < 128; ++n) {
        if (((held >> n) & 1u) && k-- == 0) return static_cast<std::int32_t>(n);
    }
    return 0;
}

std::size_t held_count(NoteSet held) noexcept {
    return static_cast<std::size_t>(__builtin_popcountll(static_cast<std::uint64_t>(held)) +
                                    __builtin_popcountll(static_cast<std::uint64_t>(held >> 64)));
}

bool counts_steps(const HarmVoice& v, bool scale_mode) noexcept {
    return v.scale == OptionalBool::True || (v.scale == OptionalBool::Absent && scale_mode);
}

void harmony_pitches(TunerState& t, const TuneSettings& s, const NoteMap& mask,
                     std::int32_t target) noexcept {
    const std::size_t held = held_count(s.held);
    for (std::size_t i = 0; i < HARMONY_VOICES; ++i) {
        const HarmVoice& hv = s.harm[i];
        GrainVoice& g = t.voices[3 + i];
        if (!hv.on) {
            t.voice_notes[i] = 0.0f;
            continue;
        }
        const float a = s.arp_notes[i];
        float semis = 0.0f;
        if (a > 0.0f) {
            semis = a - static_cast<float>(target);
        } else if (s.harm_midi && held != 0) {
            const std::int32_t note = held_note(s.held, i % held);
            std::int32_t d = static_cast<std::int32_t>(pitch_class(note - target));
            if (d >= 7) d -= 12;
            if (i >= held) d += 12;
            semis = static_cast<float>(d);
        } else {
            const std::int32_t steps = hv.interval;
            semis = static_cast<float>(counts_steps(hv, s.harm_scale_mode)
                                           ? scale_step_interval(target, steps, mask, s.key)
                                           : steps);
        }
        t.rng ^= t.rng << 13;
        t.rng ^= t.rng >> 17;
        t.rng ^= t.rng << 5;
        const float u = static_cast<float>(t.rng) * 0x1p-32f;
        g.drift = 0.97f * g.drift + 0.03f * (2.0f * u - 1.0f);
        const float detune = a <= 0.0f ? g.drift * 18.0f * s.harm_human / 100.0f : 0.0f;
        g.ratio = semis_ratio(semis + detune);
        t.voice_notes[i] = t.lead_note + semis + detune;
        g.formant_ratio = semis_ratio(hv.formant);
    }
}

// Once a hop: out of line, so the per-sample path saves few registers.
[[gnu::noinline]] void analyse(TunerState& t, const TuneSettings& s) noexcept {
    Difference d = difference(t);
    const std::optional<float> raw = pick_period(t, d);
    ++t.analyses;
    if (raw) {
        t.period = settle_period(t, *raw);
        t.voiced = t.voiced_shown = true;
        t.unvoiced_hops = 0;
    } else {
        t.confidence = 0.0f;
        ++t.unvoiced_hops;
        if (t.unvoiced_hops <= HELD_HOPS) {
            t.voiced_shown = t.voiced;
        } else {
            t.voiced = t.voiced_shown = false;
            t.periods = {};
        }
    }
    if (!t.voiced) {
        t.ratio = 1.0f;
        return;
    }
    t.detected = 12.0f * std::log2(t.rate / t.period / 440.0f) + 69.0f;
    t.pitch_valid = true;
    const NoteMap mask = working_mask(s);
    const Choice c = choose_note(t, mask);
    correct(t, s, c);
    harmony_pitches(t, s, mask, c.target);
}

// [SECTION] Synthesis (grains, tracking, output)

// Catmull-Rom between q1 and q2 at fraction t.
[[gnu::always_inline]] inline float cubic(float q0, float q1, float q2, float q3, float t) noexcept {
    const float a = 1.5f * (q1 - q2) + 0.5f * (q3 - q0);
    const float b = q0 - 2.5f * q1 + 2.0f * q2 - 0.5f * q3;
    const float c = 0.5f * (q2 - q0);
    return ((a * t + b) * t + c) * t + q1;
}

// Catmull-Rom read of a TUNER_RING ring at a fractional position.
float read_cubic(const float* ring, double position) noexcept {
    const ReadAt r = read_at(position);
    const Taps q = taps_at(ring, r.i);
    return cubic(q.q0, q.q1, q.q2, q.q3, r.t);
}

// The Hann window 0.5 (1 + cos(pi x)) = cos(pi x / 2)^2 at x = offset / half width, |x| <= 1.
// cos(pi x / 2) comes from its Taylor series in x^2 up to x^12 (the first term left out is below
// 1e-8); in f32 the window is within 2e-7 of the exact one. Without a library call, a grain's
// samples are windowed side by side.
constexpr std::size_t HANN_TERMS = 7;
constexpr std::array<float, HANN_TERMS> HANN_TAYLOR = [] {
    std::array<float, HANN_TERMS> c{};
    const double q = std::numbers::pi / 2.0;
    double term = 1.0;  // (-1)^n (pi/2)^(2n) / (2n)!
    for (std::size_t n = 0; n < HANN_TERMS; ++n) {
        c[n] = static_cast<float>(term);
        term *= -q * q / static_cast<double>((2 * n + 1) * (2 * n + 2));
    }
    return c;
}();

[[gnu::always_inline]] inline float hann(float x) noexcept {
    const float z = x * x;
    float c = HANN_TAYLOR[HANN_TERMS - 1];
#pragma GCC unroll 8
    for (std::size_t n = HANN_TERMS - 1; n-- > 0;) c = c * z + HANN_TAYLOR[n];
    return c * c;
}

// Overlap-adds the n samples of a stretch at out and wsum. A whole stretch runs in vector lanes,
// window, interpolation and sums each a loop of its own; a short one does the same arithmetic a
// lane at a time, and the AVX2 build eight lanes per instruction without fused multiply-adds, so
// all give the same values.
[[gnu::always_inline]] inline void add_lanes(float* __restrict out, float* __restrict wsum,
                                             const GrainLanes& l, float half, std::size_t n) noexcept {
    if (n == GRAIN_LANES) {
        std::array<float, GRAIN_LANES> w{}, y{};
        for (std::size_t k = 0; k < GRAIN_LANES; ++k) w[k] = hann(l.off[k] / half);
        for (std::size_t k = 0; k < GRAIN_LANES; ++k)
            y[k] = cubic(l.q0[k], l.q1[k], l.q2[k], l.q3[k], l.t[k]);
        for (std::size_t k = 0; k < GRAIN_LANES; ++k) {
            out[k] += y[k] * w[k];
            wsum[k] += w[k];
        }
    } else {
        for (std::size_t k = 0; k < n; ++k) {
            const float w = hann(l.off[k] / half);
            out[k] += cubic(l.q0[k], l.q1[k], l.q2[k], l.q3[k], l.t[k]) * w;
            wsum[k] += w;
        }
    }
}

// One grain: the input around `a` read at `formant` times the speed, windowed over output samples
// lo .. hi around `mark` and overlap-added into the voice's rings. The taps are gathered a stretch
// at a time, then windowed and interpolated side by side; a stretch stops at the rings' end. The
// whole grain is one kernel call, its stretches' reads and sums inlined. A grain whose read
// positions are not all near 0 goes a sample at a time.
[[gnu::always_inline]] inline void grain_run(float* out, float* wsum, const float* in, double lo, double hi,
                                             double mark, double a, float half, float formant) noexcept {
    const bool lanes = grain_detail::near_position(lo, mark, a, formant) &&
                       grain_detail::near_position(hi, mark, a, formant);
    auto at = static_cast<std::uint64_t>(static_cast<std::int64_t>(lo));
    double tt = lo;
    while (tt <= hi) {
        const std::size_t j = ring_at(at);
        const std::size_t room = std::min(GRAIN_LANES, TUNER_RING - j);
        GrainLanes l;
        std::size_t n = 0;
        if (lanes && room == GRAIN_LANES && tt + static_cast<double>(GRAIN_LANES - 1) <= hi) {
            grain_detail::grain_lanes<true>(in, tt, mark, a, formant, l);
            n = GRAIN_LANES;
            tt += static_cast<double>(GRAIN_LANES);
        }
        for (; n < room && tt <= hi; ++n, tt += 1.0) {
            const float off = static_cast<float>(tt - mark);
            const ReadAt r = read_at(a + static_cast<double>(off * formant));
            const Taps q = taps_at(in, r.i);
            l.off[n] = off, l.t[n] = r.t;
            l.q0[n] = q.q0, l.q1[n] = q.q1, l.q2[n] = q.q2, l.q3[n] = q.q3;
        }
        add_lanes(out + j, wsum + j, l, half, n);
        at += n;
    }
}

void add_grain(GrainVoice& g, const float* in, double lo, double hi, double mark, double a, float half,
               float formant) noexcept {
    Kernel<grain_run>::run(g.out.data(), g.wsum.data(), in, lo, hi, mark, a, half, formant);
}

struct VoiceRender {
    bool rendered = false;
    float ratio = 1.0f;
    float formant = 1.0f;
};

// About once a period per voice: out of line, like the analysis.
[[gnu::noinline]] void place_grains(TunerState& t, std::size_t v, VoiceRender r, double synth_time,
                                    float period) noexcept {
    GrainVoice& g = t.voices[v];
    const double p = period;
    const float half = period / r.formant;
    const double step = std::max(period / std::max(r.ratio, 0.1f), 8.0f);
    std::size_t grains = 0;
    while (g.next_mark <= synth_time && grains < MAX_GRAINS_PER_SAMPLE) {
        const double mark = g.next_mark;
        double a = 0.0;
        if (v == 0) {
            if (t.anchor > mark || mark - t.anchor > 4.0 * p) t.anchor = mark;
            while (t.anchor + p <= mark) t.anchor += p;
            a = t.anchor;
        } else {
            a = t.anchor + std::floor((mark - t.anchor) / p) * p;
            if (a > mark) a -= p;
        }
        if (r.rendered) {
            const double lo = std::ceil(mark - half), hi = std::floor(mark + half);
            add_grain(g, t.in_ring.data(), lo, hi, mark, a, half, r.formant);
            g.written_end = std::max(g.written_end, saturating_cast<std::int64_t>(hi + 1.0));
            if (v > 0) t.others_end = std::max(t.others_end, g.written_end);
        }
        g.next_mark += step;
        ++grains;
    }
    if (grains == MAX_GRAINS_PER_SAMPLE) g.next_mark = synth_time;
}

// The level of voice v > 0: octave voices, then the harmony voices.
float voice_gain(const TuneSettings& s, std::size_t v) noexcept {
    if (v == 1) return s.oct_down;
    if (v == 2) return s.oct_up;
    const HarmVoice& h = s.harm[v - 3];
    return h.on ? h.level : 0.0f;
}

// What every voice's grains share this sample: the grain period and the lead's pitch ratio.
struct SynthPitch {
    float period = 0.0f;
    float ref = 60.0f;  // the note forced voices shift from
    float ratio = 1.0f;
};

SynthPitch synth_pitch(const TunerState& t, const TuneSettings& s) noexcept {
    const float lo_period = t.rate / HIGHEST_HZ, hi_period = static_cast<float>(t.max_period);
    SynthPitch p{.period = std::min(0.005f * t.rate, hi_period), .ratio = t.voiced ? t.ratio : 1.0f};
    if (t.voiced) {
        p.period = t.period;
    } else if (s.force_voices) {
        p.ref = t.detected > 1.0f ? t.detected : 60.0f;
        p.period = std::clamp(t.rate / (440.0f * semis_ratio(p.ref - 69.0f)), lo_period, hi_period);
    }
    return p;
}

VoiceRender voice_render(const TunerState& t, const TuneSettings& s, std::size_t v,
                         const SynthPitch& p) noexcept {
    const float r = p.ratio;
    if (v == 0) {
        const float f0 = semis_ratio(s.formant);
        return {.rendered = t.engine == TUNER_GRAINS,
                .ratio = r,
                .formant = t.voiced ? std::min(std::max(t.min_formant, f0), MAX_FORMANT) : 1.0f};
    }
    if (v >= 3 && !t.voiced && s.force_voices) {
        const float a = s.arp_notes[v - 3];
        return {
            .rendered = a > 0.0f, .ratio = std::clamp(semis_ratio(a - p.ref), 0.25f, 4.0f), .formant = 1.0f};
    }
    if (t.voiced) {
        float formant = t.voices[v].formant_ratio;
        if (v == 1) formant = semis_ratio(s.oct_down_formant + s.formant);
        if (v == 2) formant = semis_ratio(s.oct_up_formant + s.formant);
        return {.rendered = true,
                .ratio = t.voices[v].ratio * r,
                .formant = std::clamp(formant, t.min_formant, MAX_FORMANT)};
    }
    return {.rendered = false, .ratio = t.voices[v].ratio * r, .formant = 1.0f};
}

// Through int64: the same value below 2^63, without the unsigned conversion's branches.
double synth_time_at(std::uint64_t pos, std::uint64_t max_period) noexcept {
    return static_cast<double>(static_cast<std::int64_t>(pos - max_period)) - 3.0;
}

double synth_time_now(const TunerState& t) noexcept {
    return synth_time_at(t.pos, t.max_period);
}

// Bit v: voice v is quiet (a harmony voice that is off is). Without branches: the settings are
// looked at every sample.
std::uint32_t quiet_voices(const TuneSettings& s) noexcept {
    std::uint32_t quiet = static_cast<std::uint32_t>(s.oct_down <= QUIET_GAIN) << 1 |
                          static_cast<std::uint32_t>(s.oct_up <= QUIET_GAIN) << 2;
    bool any_on = false;
#pragma GCC unroll 7
    for (const HarmVoice& h : s.harm) any_on |= h.on;
    if (!any_on) {
        quiet |= ((1u << HARMONY_VOICES) - 1) << 3;
    } else {
#pragma GCC unroll 7
        for (std::size_t i = 0; i < HARMONY_VOICES; ++i) {
            const HarmVoice& h = s.harm[i];
            quiet |= static_cast<std::uint32_t>(!h.on | (h.level <= QUIET_GAIN)) << (3 + i);
        }
    }
    return quiet;
}

// Every voice but the lead.
constexpr std::uint32_t OTHER_VOICES = ((1u << TUNER_VOICES) - 1) & ~1u;

// A voice places a grain about once a period, so the pitch and each voice's render values are
// worked out only for a voice whose next grain is due.
void synthesise(TunerState& t, const TuneSettings& s) noexcept {
    const double synth_time = synth_time_now(t);
    const std::uint32_t quiet = quiet_voices(s);
    // A quiet voice's next grain mark keeps up with the synthesis time. It is brought up when the
    // voice sings again: the time grows by one a sample, so the last quiet sample's was now's - 1.
    const std::uint32_t woken = t.quiet_voices & ~quiet;
    t.quiet_voices = quiet;
    std::optional<SynthPitch> pitch;
    for (std::uint32_t sing = ~quiet & ((1u << TUNER_VOICES) - 1); sing != 0; sing &= sing - 1) {
        const auto v = static_cast<std::size_t>(std::countr_zero(sing));
        GrainVoice& g = t.voices[v];
        if ((woken >> v) & 1u) g.next_mark = std::max(g.next_mark, synth_time - 1.0);
        if (!(g.next_mark <= synth_time)) continue;
        if (!pitch) pitch = synth_pitch(t, s);
        place_grains(t, v, voice_render(t, s, v, *pitch), synth_time, pitch->period);
    }
}

float tracking_tick(TunerState& t) noexcept {
    const float rate = t.rate;
    const float hi_period = static_cast<float>(t.max_period);
    const float grain =
        t.voiced ? std::clamp(t.period, rate / HIGHEST_HZ, hi_period) : std::min(0.005f * rate, hi_period);
    const double g = grain;
    t.ratio_smooth += ((t.voiced ? t.ratio : 1.0f) - t.ratio_smooth) * t.ratio_coef;
    const float q = t.voiced ? t.ratio_smooth : 1.004f;
    t.delay1 += 1.0 - q;
    if (t.xfade < 1.0f) {
        t.delay2 += 1.0 - q;
        t.xfade += t.xfade_step;
        if (t.xfade >= 1.0f) {
            t.xfade = 1.0f;
            t.delay1 = t.delay2;
        }
    } else {
        // Below 16 kHz the upper bound falls under 32: the fade then stays at 32 samples.
        const float fade = std::clamp(0.5f * grain, 32.0f, std::max(32.0f, 0.002f * rate));
        const double floor_delay = static_cast<double>(std::max(q - 1.0f, 0.0f) * fade) + 3.0;
        bool jump = false;
        if (!t.voiced) {
            t.delay1 = std::max(t.delay1, floor_delay);
        } else if (floor_delay > t.delay1) {
            t.delay2 = t.delay1 + std::max(std::ceil((floor_delay - t.delay1) / g), 1.0) * g;
            jump = true;
        } else if (t.delay1 > floor_delay + g) {
            t.delay2 = t.delay1 - std::max(std::floor((t.delay1 - floor_delay) / g), 1.0) * g;
            jump = true;
        }
        if (jump) {
            t.xfade = 0.0f;
            t.xfade_step = 1.0f / fade;
        }
    }
    const double now = static_cast<double>(t.pos);
    const float y1 = read_cubic(t.in_ring.data(), now - std::max(t.delay1, 2.0));
    if (!(t.xfade < 1.0f)) return y1;
    const float y2 = read_cubic(t.in_ring.data(), now - std::max(t.delay2, 2.0));
    const float k = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * t.xfade);
    return y1 * (1.0f - k) + y2 * k;
}

}  // namespace

// [SECTION] Construction

TunerState tuner_state_new(float rate, std::uint64_t latency_mode) {
    TunerState t;
    t.mode = std::min<std::uint64_t>(latency_mode, 2);
    const TunerMode& row = TUNER_MODES[t.mode];
    t.rate = rate;
    t.min_formant = row.min_formant;
    t.max_period = static_cast<std::uint64_t>(std::ceil(rate / row.lowest_hz));
    // The quotient is taken in f64 of the f32 factor: 686 / 0.70f is 980.0000167, which f32
    // division would round down to 980 and lose the sample the 1673 of "Studio" at 48 kHz needs.
    const double grain_span =
        std::ceil(static_cast<double>(t.max_period) / static_cast<double>(row.min_formant));
    t.latency = t.max_period + static_cast<std::uint64_t>(grain_span) + 6;
    t.grain_delay = t.latency;
    t.decim = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::round(rate / 24000.0f)));
    t.hop = std::max<std::uint64_t>(32, static_cast<std::uint64_t>(0.004f * rate));
    const float l = rate / static_cast<float>(t.decim);
    t.window = static_cast<std::uint64_t>(l * (t.mode == 0 ? 0.020f : 0.014f));
    t.tau_min = std::max<std::uint64_t>(2, static_cast<std::uint64_t>(std::floor(l / HIGHEST_HZ)));
    const auto m = static_cast<std::uint64_t>(std::ceil(l / row.lowest_hz));
    t.lags = m + 2;
    t.lp_coef = std::exp(-2.0f * std::numbers::pi_v<float> * std::min(0.49f * rate, DETECT_CUTOFF_HZ) / rate);
    t.ratio_coef = time_constant_step(0.002f, rate);
    t.edit_fade_coef = time_constant_step(0.012f, rate);
    t.in_ring.assign(TUNER_RING, 0.0f);
    t.lp_ring.assign(TUNER_RING, 0.0f);
    t.frame.assign(t.window + t.lags + 4 + LAG_LANES, 0.0f);
    t.cmnd.assign(m + 4, 0.0f);
    // A hop that is a whole number of decimated samples starts each frame that many after the last.
    if (t.hop % t.decim == 0) {
        t.chunk = t.hop / t.decim;
        t.chunks = t.window / t.chunk;
    }
    t.lag_groups = (t.lags - 1 + LAG_LANES - 1) / LAG_LANES;
    t.chunk_sums.assign(t.chunks * t.lag_groups * LAG_LANES, 0.0f);
    t.chunk_ids.assign(t.chunks * t.lag_groups, 0);
    t.voices.resize(TUNER_VOICES);
    for (GrainVoice& g : t.voices) {
        g.out.assign(TUNER_RING, 0.0f);
        g.wsum.assign(TUNER_RING, 0.0f);
    }
    clear_running(t);
    return t;
}

void tuner_to_tracking(TunerState& t) noexcept {
    t.engine = TUNER_TRACKING;
    t.delay1 = 8.0;
    t.delay2 = 0.0;
    t.xfade = 1.0f;
    t.xfade_step = 0.0f;
    t.ratio_smooth = 1.0f;
    t.latency = 0;
}

void tuner_state_reset(TunerState& t) noexcept {
    clear_running(t);
}

namespace {

// The sample into the rings and, once a hop, the analysis.
[[gnu::always_inline]] inline void take_input(TunerState& t, float x, const TuneSettings& s) noexcept {
    const std::size_t w = ring_at(t.pos);
    t.in_ring[w] = x;
    t.lp_state = t.lp_coef * t.lp_state + (1.0f - t.lp_coef) * x;
    t.lp_ring[w] = t.lp_state;
    if (++t.hop_count >= t.hop) {
        t.hop_count = 0;
        t.hop_done = true;
        analyse(t, s);
    }
}

// Where the output reads the voices' rings this sample, in input time and as a ring index.
struct OutAt {
    std::int64_t at = 0;
    std::size_t j = 0;
};

OutAt out_at_now(const TunerState& t) noexcept {
    const std::int64_t at = static_cast<std::int64_t>(t.pos) - static_cast<std::int64_t>(t.grain_delay);
    return {.at = at, .j = ring_at(static_cast<std::uint64_t>(at))};
}

// A voice's overlap-add normalised by its window weights, then cleared for reuse. Grains are
// written ahead of this read, never behind it, so a ring is silent past written_end.
[[gnu::always_inline]] inline float take_voice(float* out, float* wsum, std::int64_t written_end,
                                               OutAt o) noexcept {
    if (o.at >= written_end) return 0.0f;
    const float y = wsum[o.j] > 1.0f ? out[o.j] / wsum[o.j] : out[o.j];
    out[o.j] = 0.0f;
    wsum[o.j] = 0.0f;
    return y;
}

[[gnu::always_inline]] inline float take_voice(GrainVoice& g, OutAt o) noexcept {
    return take_voice(g.out.data(), g.wsum.data(), g.written_end, o);
}

// take_voice() of n samples in a row, from ring index j on (j + n <= TUNER_RING), all below
// written_end: each plus `down`, then `up`, into y. Four lanes at a time, each dividing and keeping
// the quotient where the weights exceed 1, the others as they are: no branch per sample.
void take_lanes(float* out, float* wsum, float* y, std::size_t n, float down, float up) noexcept {
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const Vec4 o = load4(out + k), w = load4(wsum + k);
        const Bits4 over = std::bit_cast<Bits4>(w > 1.0f);
        const Bits4 taken = (std::bit_cast<Bits4>(o / w) & over) | (std::bit_cast<Bits4>(o) & ~over);
        store4(y + k, std::bit_cast<Vec4>(taken) + down + up);
        store4(out + k, Vec4{});
        store4(wsum + k, Vec4{});
    }
    for (; k < n; ++k)
        y[k] = take_voice(out, wsum, std::numeric_limits<std::int64_t>::max(), {.j = k}) + down + up;
}

// take_voice() of the lead for the n output samples from input time `at` on, each plus `down`,
// then `up`, into y: in at most two stretches of the ring, and silence from written_end on.
void take_lead(GrainVoice& g, std::int64_t at, std::span<float> y, float down, float up) noexcept {
    for (std::size_t m = 0; m < y.size();) {
        const std::size_t j = ring_at(static_cast<std::uint64_t>(at));
        std::size_t len = std::min(y.size() - m, TUNER_RING - j);
        if (at >= g.written_end) {
            span_fill(y.subspan(m, len), 0.0f + down + up);
        } else {
            len = std::min(len, static_cast<std::size_t>(g.written_end - at));
            take_lanes(g.out.data() + j, g.wsum.data() + j, y.data() + m, len, down, up);
        }
        m += len;
        at += static_cast<std::int64_t>(len);
    }
}

// The position moves on; with tune off the output fades between the dry input and an edit.
[[gnu::always_inline]] inline float finish_sample(TunerState& t, float result,
                                                  const TuneSettings& s) noexcept {
    const std::uint64_t old_pos = t.pos++;
    if (!s.enabled) {
        if (!s.harm_enabled) t.harm_out = {};
        t.edit_fade += ((t.override_shift ? 1.0f : 0.0f) - t.edit_fade) * t.edit_fade_coef;
        const float dry = t.in_ring[ring_at(old_pos - t.latency)];
        result = t.edit_fade < QUIET_GAIN ? dry : dry + (result - dry) * t.edit_fade;
    }
    return result;
}

}  // namespace

float tuner_process(TunerState& t, float x, const TuneSettings& s) noexcept {
    if (!std::isfinite(x)) {
        // Silence until a finite sample comes; a run of them clears the megabytes only once.
        if (t.pos != 0) tuner_state_reset(t);
        return 0.0f;
    }
    take_input(t, x, s);
    synthesise(t, s);
    const float tracked = t.engine == TUNER_TRACKING ? tracking_tick(t) : 0.0f;

    const OutAt o = out_at_now(t);
    const float y0 = take_voice(t.voices[0], o);
    const float lead = t.engine == TUNER_TRACKING ? tracked : y0;
    float result = 0.0f;
    // Mostly only the lead sings: the other voices are looked at while one of them has output.
    if (o.at >= t.others_end) {
        t.harm_out = {};
        result = lead + s.oct_down * 0.0f + s.oct_up * 0.0f;  // the sum with silent octave voices
    } else {
        std::array<float, TUNER_VOICES> y{};
        for (std::size_t v = 1; v < TUNER_VOICES; ++v) y[v] = take_voice(t.voices[v], o);
        for (std::size_t i = 0; i < HARMONY_VOICES; ++i) t.harm_out[i] = voice_gain(s, 3 + i) * y[3 + i];
        result = lead + s.oct_down * y[1] + s.oct_up * y[2];
    }
    return finish_sample(t, result, s);
}

// [SECTION] Runs of the lead alone

std::size_t tuner_run_room(const TunerState& t) noexcept {
    // The next sample analyses when the count reaches the hop: then a whole hop fits, else the
    // samples before that one.
    const std::uint64_t left = t.hop - t.hop_count;
    return static_cast<std::size_t>(left == 1 ? t.hop : left - 1);
}

bool tuner_lead_alone(const TunerState& t, const TuneSettings& s) noexcept {
    return t.engine == TUNER_GRAINS && !t.override_shift &&
           (quiet_voices(s) & OTHER_VOICES) == OTHER_VOICES && out_at_now(t).at >= t.others_end;
}

void tuner_lead_run(TunerState& t, std::span<float> xy, const TuneSettings& s) noexcept {
    // The other voices stay quiet over the run: none of them places a grain or wakes, and their
    // rings stay silent where the output reads them.
    t.quiet_voices = quiet_voices(s);
    t.harm_out = {};
    GrainVoice& g = t.voices[0];
    const std::size_t n = xy.size();
    for (std::size_t k = 0; k < n;) {
        // The run's first sample, which may analyse, and each whose grain is due.
        float& x = xy[k++];
        take_input(t, x, s);
        const double synth_time = synth_time_now(t);
        if (g.next_mark <= synth_time) {
            const SynthPitch p = synth_pitch(t, s);
            place_grains(t, 0, voice_render(t, s, 0, p), synth_time, p.period);
        }
        const float y0 = take_voice(g, out_at_now(t));
        x = finish_sample(t, y0 + s.oct_down * 0.0f + s.oct_up * 0.0f, s);
        // With tune on, the samples up to the next grain mark only fill the input rings and read the
        // lead's output (the run's room holds no analysis): the same steps with the position, the
        // low-pass and the rings in registers.
        if (!s.enabled) continue;
        std::uint64_t pos = t.pos;
        float lp = t.lp_state;
        const float coef = t.lp_coef, rest = 1.0f - t.lp_coef;
        const float down = s.oct_down * 0.0f, up = s.oct_up * 0.0f;
        const double mark = g.next_mark;
        const std::uint64_t max_period = t.max_period;
        float* const in = t.in_ring.data();
        float* const low = t.lp_ring.data();
        // The synthesis time grows by exactly one a sample (whole numbers far below 2^53): the
        // first sample whose grain falls due follows from the mark, settled by the comparison
        // itself. A NaN mark never falls due.
        const double now = synth_time_at(pos, max_period);
        std::size_t due = n - k;
        if (due > 0 && mark <= now + static_cast<double>(due - 1)) {
            auto d = static_cast<std::size_t>(std::max(0.0, std::ceil(mark - now)));
            while (d > 0 && mark <= now + static_cast<double>(d - 1)) --d;
            while (!(mark <= now + static_cast<double>(d))) ++d;
            due = d;
        }
        // The inputs go into the rings first, then the lead's output is read over the stretch:
        // the grain rings are apart from the input rings.
        const std::uint64_t from = k;
        for (const std::size_t end = k + due; k < end; ++k, ++pos) {
            const std::size_t w = ring_at(pos);
            in[w] = xy[k];
            lp = coef * lp + rest * xy[k];
            low[w] = lp;
        }
        take_lead(g, static_cast<std::int64_t>(t.pos) - static_cast<std::int64_t>(t.grain_delay),
                  xy.subspan(from, due), down, up);
        t.hop_count += k - from;
        t.pos = pos;
        t.lp_state = lp;
    }
}

// [SECTION] Scale steps

std::int32_t scale_step_interval(std::int32_t note, std::int32_t steps, const NoteMap& mask,
                                 std::uint64_t key) noexcept {
    if (steps == 0) return 0;
    const auto notes = std::ranges::count_if(mask, [](std::uint8_t m) { return m != NOTE_OFF; });
    const NoteMap walk = notes >= 5 && notes <= 8 ? mask : scale_note_mask(key, 1);
    const std::int32_t dir = steps > 0 ? 1 : -1;
    const std::int64_t want = std::abs(static_cast<std::int64_t>(steps));
    std::int64_t counted = 0;
    std::int32_t moved = 0;
    std::int64_t n = note;
    while (counted < want && moved < 64) {
        n += dir;
        ++moved;
        if (walk[static_cast<std::size_t>(((n % 12) + 12) % 12)] != NOTE_OFF) ++counted;
    }
    return dir * moved;
}

}  // namespace keld
