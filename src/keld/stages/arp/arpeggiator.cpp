/*
 * Turns a mono voice into a rhythmic pattern of notes and mixes it with the dry signal. For each
 * frame arp_process moves the clock, lets step_check fire trigger on a new step, runs the
 * envelopes, and then renders the voices either through the tuner or, with engine 1, by replaying
 * a captured phrase. trigger draws its notes from arp_note_pool in the order given by
 * arp_order_index or by a walk. ArpState carries everything between frames, and the order of calls
 * matters: the tuner runs after the step logic, so a trigger sees the pitch found on the frame
 * before.
 */
#include "keld/stages/arp/arpeggiator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "keld/dsp/gain.h"

namespace keld {
namespace {

constexpr std::int32_t LOWEST_NOTE = 12;
constexpr std::int32_t HIGHEST_NOTE = 108;
constexpr std::size_t MIDI_POOL = 16;
// The note 57 is 220 Hz; it stands in for the voice's pitch when none has been found.
constexpr float NO_PITCH_REF = 57.0f;
constexpr float QUIET = 1e-6f;
constexpr float SOUNDING = 1e-4f;
constexpr double FIRST_STEP_RATE = 4;

// Steps of each chord type: semitones, or scale steps for the "in key" types.
struct ChordType {
    bool scale_steps;
    std::uint8_t count;
    std::array<std::int8_t, ARP_MAX_CHORD> notes;
};

constexpr std::array<ChordType, ARP_CHORD_TYPES> CHORDS{{
    {true, 3, {0, 2, 4}},
    {true, 4, {0, 2, 4, 6}},
    {false, 3, {0, 4, 7}},
    {false, 3, {0, 3, 7}},
    {false, 4, {0, 4, 7, 10}},
    {false, 4, {0, 4, 7, 11}},
    {false, 4, {0, 3, 7, 10}},
    {false, 3, {0, 2, 7}},
    {false, 3, {0, 5, 7}},
    {false, 3, {0, 7, 12}},
    {false, 3, {0, 3, 6}},
    {false, 3, {0, 4, 8}},
    {false, 4, {0, 4, 7, 14}},
    {false, 2, {0, 12}},
    {true, 5, {0, 2, 4, 6, 8}},
    {false, 4, {0, 7, 11, 16}},
    {false, 4, {0, 7, 10, 15}},
    {false, 3, {0, 7, 16}},
    {false, 5, {0, 3, 7, 10, 14}},
    {false, 5, {0, 4, 7, 11, 14}},
    {false, 5, {0, 10, 14, 16, 19}},
    {false, 6, {0, 3, 7, 10, 14, 17}},
}};
// These are positions in CHORDS, so inserting or reordering rows means changing them too.
constexpr std::uint8_t CHORD_OCTAVES = 13;
constexpr std::uint8_t CHORD_IN_KEY = 0;
constexpr std::uint8_t CHORD_IN_KEY_7TH = 1;
constexpr std::uint8_t CHORD_IN_KEY_9TH = 14;

constexpr std::array<double, 16> STEP_BEATS{16.0,  8.0,  4.0,       3.0,  2.0, 4.0 / 3.0,
                                            1.5,   1.0,  2.0 / 3.0, 0.75, 0.5, 1.0 / 3.0,
                                            0.375, 0.25, 1.0 / 6.0, 0.125};

// Progressions of "Voice Chords": scale degrees and the chord type they use.
struct Progression {
    std::uint8_t count;
    std::array<std::int32_t, 5> degrees;
    std::uint8_t chord;
};
// Degrees count from 0, so in a major scale 0, 4, 5, 3 is I V vi IV. Row i is chosen by map_style
// i + 1.
constexpr std::array<Progression, 5> PROGRESSIONS{{
    {4, {0, 4, 5, 3}, CHORD_IN_KEY},
    {4, {0, 5, 2, 6}, CHORD_IN_KEY},
    {4, {1, 4, 0, 5}, CHORD_IN_KEY_7TH},
    {5, {0, 3, 4, 5, 1}, CHORD_IN_KEY_9TH},
    {3, {0, 3, 4}, CHORD_IN_KEY},
}};

// Pins to the limit rather than folding by octaves, so several high pool entries can end up as the
// same note 108.
std::int32_t clamp_note(std::int32_t n) noexcept {
    return std::clamp(n, LOWEST_NOTE, HIGHEST_NOTE);
}

// Remainder that stays in 0 .. n - 1 for negative input, mod(-1, 12) = 11; n has to be positive.
// Steps and bars before the song start depend on this.
std::int32_t mod(std::int64_t a, std::int64_t n) noexcept {
    return static_cast<std::int32_t>(((a % n) + n) % n);
}

// A state of 0 stays 0, so a generator that keeps its state needs a non-zero seed.
std::uint32_t xorshift(std::uint32_t& x) noexcept {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

std::int32_t rounded_note(float pitch) noexcept {
    return static_cast<std::int32_t>(std::lround(std::clamp(pitch, 0.0f, 127.0f)));
}

// Pool of "Voice Chords" before the octave repeat.
std::size_t voice_chord_pool(const ArpSettings& s, float pitch, std::span<std::int32_t, ARP_MAX_CHORD> out) {
    const std::int32_t f = snap_to_mask(rounded_note(pitch), s.mask);
    const std::int32_t key = mod(static_cast<std::int64_t>(s.key % 12), 12);
    const std::int32_t f_class = mod(f, 12);
    // snap_to_mask reaches the 12 pitch classes, so a note still off target means the mask holds
    // no NOTE_SNAP entry and no degree can be counted.
    if (s.mask[static_cast<std::size_t>(f_class)] != NOTE_SNAP) {
        return chord_notes(f - 12, s.map_style == 3 ? CHORD_IN_KEY_7TH : CHORD_IN_KEY, s.key, s.mask, out);
    }
    // Counts the target notes from the key up to the sung one, which gives its scale degree: in C
    // major a sung E passes C and D, so d = 2.
    std::int32_t targets = 0;
    for (std::int32_t c = 0; c < 12; ++c) {
        const std::int32_t cls = (key + c) % 12;
        if (cls == f_class) break;
        if (s.mask[static_cast<std::size_t>(cls)] == NOTE_SNAP) ++targets;
    }
    const std::int32_t d = targets % 7;
    if (s.map_style == 0 || s.map_style > PROGRESSIONS.size())
        return chord_notes(f - 12, CHORD_IN_KEY, s.key, s.mask, out);
    const Progression& p = PROGRESSIONS[s.map_style - 1u];
    const auto chords = std::span(p.degrees).first(p.count);
    // Finds a chord of the progression that has the sung degree at the given distance above its
    // root.
    auto pick = [&](std::int32_t offset) {
        return std::ranges::find_if(chords, [&](std::int32_t w) { return (w + offset) % 7 == d; });
    };
    // Prefers the sung note as the third, then as the fifth, then as the root. With chords 0, 4,
    // 5, 3 a sung E (d = 2) is the third of chord 0; a sung D (d = 1) finds no third and becomes
    // the fifth of chord 4.
    auto it = pick(2);
    if (it == chords.end()) it = pick(4);
    if (it == chords.end()) it = pick(0);
    const std::int32_t w = it == chords.end() ? chords.front() : *it;
    // Walks down the scale from the sung note to the chord root, then drops an octave. For a sung
    // E at 64 with w = 0 that is 2 steps down to 60, then 48.
    const std::int32_t root = f + scale_step_interval(f, -mod(d - w, 7), s.mask, s.key) - 12;
    return chord_notes(root, p.chord, s.key, s.mask, out);
}

// Base notes of the pool, before sorting and the octave repeat.
std::size_t base_pool(const ArpSettings& s, bool has_pitch, float pitch,
                      std::span<std::int32_t, ARP_POOL> out) {
    std::array<std::int32_t, ARP_MAX_CHORD> chord{};
    std::size_t n = 0;
    switch (s.source) {
        case ARP_MIDI: {
            // Playing order needs the played list; when it is empty the held keys are read from
            // low to high instead.
            if (s.dir == ARP_AS_PLAYED && s.played_n > 0) {
                n = std::min<std::size_t>(s.played_n, MIDI_POOL);
                for (std::size_t i = 0; i < n; ++i) out[i] = s.played[i];
            } else {
                for (std::int32_t note = 0; note < 128 && n < MIDI_POOL; ++note) {
                    if ((s.held >> note) & 1u) out[n++] = note;
                }
            }
            // A single key can stand for a whole chord; two or more keys are taken as they are.
            if (n == 1 && s.auto_chord) {
                const std::size_t c = chord_notes(out[0], s.chord, s.key, s.mask, chord);
                std::copy_n(chord.begin(), c, out.begin());
                n = c;
            }
            return n;
        }
        case ARP_CHORD:
            // Octave 4 with root 0 gives 12 x 4 + 12 = 60.
            n = chord_notes(static_cast<std::int32_t>(s.root) + 12 * s.octave + 12, s.chord, s.key, s.mask,
                            chord);
            break;
        case ARP_FOLLOW:
            // An empty pool makes trigger drop the voices, so the envelopes release.
            if (!has_pitch) return 0;
            n = chord_notes(snap_to_mask(rounded_note(pitch), s.mask), s.chord, s.key, s.mask, chord);
            break;
        case ARP_VOICE_CHORDS:
            if (!has_pitch) return 0;
            n = voice_chord_pool(s, pitch, chord);
            break;
        default:
            return 0;
    }
    std::copy_n(chord.begin(), n, out.begin());
    return n;
}

// Level of the step under a (compensated) phase, 0 when it is silent.
float step_level(const ArpSettings& s, double phase, float sw) {
    // Swing works on pairs of steps: the first lasts 1 + sw and the second 1 - sw, so a pair still
    // takes 2. With sw = 1/3, phase 5.2 has pair 4 and within 1.2, which is below 1.333: still
    // step 4, at 0.9 of its length.
    const double pair = 2.0 * std::floor(phase / 2.0);
    const double within = phase - pair;
    const bool second = within >= 1.0 + sw;
    const double pos = second ? (within - 1.0 - sw) / std::max(1.0 - sw, 1e-6) : within / (1.0 + sw);
    const auto step = static_cast<std::int64_t>(pair) + (second ? 1 : 0);
    const std::size_t n = std::clamp<std::size_t>(s.n_steps, 1, 32);
    const ArpStep& st = s.steps[static_cast<std::size_t>(mod(step, static_cast<std::int64_t>(n)))];
    if (!st.on) return 0.0f;
    // A tied step ignores the gate and sounds to its end, so it joins the next one without a gap.
    if (!st.tie && !(pos < std::clamp(s.gate, 0.02f, 1.0f))) return 0.0f;
    return std::clamp(st.vel, 0.0f, 1.0f);
}

float time_coef(float ms, float min_ms, float rate) noexcept {
    return time_constant_coeff(std::max(ms, min_ms) * 0.001f, rate);
}

void refresh_coefs(ArpState& a, const ArpSettings& s) noexcept {
    const std::array<float, 4> t{s.atk_ms, s.dec_ms, s.rel_ms, s.glide_ms};
    // Runs per sample, so the four coefficients are worked out again only after one of the times
    // has changed.
    if (t == a.times) return;
    a.times = t;
    a.atk_a = time_coef(s.atk_ms, 0.5f, a.rate);
    a.dec_a = time_coef(s.dec_ms, 0.5f, a.rate);
    a.rel_a = time_coef(s.rel_ms, 0.5f, a.rate);
    a.glide_a = time_coef(s.glide_ms, 1.0f, a.rate);
}

// [SECTION] Clock and triggers

void trigger(ArpState& a, const ArpSettings& s, const ArpStep& st, bool retrig) noexcept {
    std::array<std::int32_t, ARP_POOL> pool{};
    const std::size_t size = arp_note_pool(s, a.has_pitch, a.pitch, pool);
    // Leaves counter and walk_pos alone, so the pattern resumes where it was once notes are back.
    if (size == 0) {
        a.voice_count = 0;
        return;
    }
    const std::uint64_t v = std::clamp<std::uint64_t>(s.voices, 1, ARP_VOICES);
    // In the chord direction a voice per pool note is enough; the other directions may give
    // several voices the same note when the pool is small.
    const std::uint64_t nv = s.dir == ARP_CHORD_DIR ? std::min<std::uint64_t>(v, size) : v;
    const bool walks = s.dir == ARP_WANDERER || s.dir == ARP_ADAPTIVE;
    if (walks) {
        if (retrig) {
            a.walk_pos = 0;
        } else {
            if (s.dir == ARP_WANDERER) {
                // Six of the ten remainders lead upwards, so the walk drifts up about 60 % of the
                // time.
                a.walk_dir = xorshift(a.walk_seed) % 10 < 6 ? 1 : -1;
            } else if (a.has_pitch) {
                const float mid = 0.5f * static_cast<float>(pool[0] + pool[size - 1]);
                // Within s.guard semitones of the pool's middle the direction is kept, so a voice
                // hovering there does not flip it at each step.
                if (a.pitch > mid + s.guard) a.walk_dir = 1;
                if (a.pitch < mid - s.guard) a.walk_dir = -1;
            }
            a.walk_pos += a.walk_dir;
            const auto top = static_cast<std::int32_t>(size) - 1;
            // At either end the walk turns round and plays the end note once more. This also
            // brings walk_pos back in range when the pool has shrunk.
            if (a.walk_pos < 0 || a.walk_pos > top) {
                a.walk_dir = -a.walk_dir;
                a.walk_pos = std::clamp(a.walk_pos, 0, top);
            }
        }
    }
    for (std::uint64_t k = 0; k < nv; ++k) {
        std::uint64_t index = 0;
        if (s.dir == ARP_CHORD_DIR) {
            index = k % size;
        } else if (walks) {
            index = std::min<std::uint64_t>(static_cast<std::uint64_t>(a.walk_pos) + k, size - 1);
        } else {
            index = arp_order_index(s.dir, a.counter + k, size, a.seed);
        }
        a.target[k] = static_cast<float>(clamp_note(pool[index] + 12 * st.oct + st.semi));
    }
    // Moves past the notes just given out: with 2 voices going up through 4 notes, one step plays
    // 0 and 1, the next 2 and 3.
    a.counter += s.dir == ARP_CHORD_DIR ? 1 : v;
    a.glide_on = st.glide && s.glide_ms > 0.5f;
    // Without glide the pitch jumps here, which leaves the smoothing in update_envelopes nothing
    // to do.
    if (!a.glide_on) a.glided = a.target;
    a.voice_count = nv;
    // Starts a new attack from the envelope's present value, since env itself is not cleared; a
    // fast retrigger therefore makes no jump to 0.
    a.attack_done.fill(false);
    if (a.capture_len > 0) {
        const float mean = a.mean_valid ? a.mean_pitch : NO_PITCH_REF;
        for (std::size_t k = 0; k < ARP_VOICES; ++k) {
            a.read_pos[k] = 0.0;
            // Replay speed sets the pitch: a note 12 above the phrase's mean reads at 2^1 = 2,
            // twice as fast. The clamp allows two octaves each way.
            a.read_speed[k] = std::clamp(std::exp2((a.glided[k] - mean) / 12.0f), 0.25f, 4.0f);
        }
    }
}

// Advances the clock; returns the phase per sample.
double advance_clock(ArpState& a, const ArpSettings& s, bool playing, double song_beats, double tempo_bpm) {
    // The phase is counted in steps. At 120 BPM, 48000 Hz and half-beat steps this is 1 / 12000,
    // so a step lasts 12000 samples.
    const double per_sample = std::clamp(tempo_bpm, 20.0, 400.0) / 60.0 / a.rate / arp_step_beats(s.rate);
    if (s.free) {
        if (!a.free_started) {
            a.free_started = true;
            a.phase = 0.0;
            // The lowest value means that no step has been seen, which makes step_check restart
            // the pattern.
            a.last_step = std::numeric_limits<std::int64_t>::min();
        } else {
            a.phase += per_sample;
        }
        return per_sample;
    }
    a.free_started = false;
    if (playing) {
        a.stopped = false;
        // Taken from the song position rather than accumulated, so loops and jumps in the host are
        // followed exactly.
        a.phase = song_beats / arp_step_beats(s.rate);
    } else {
        // Stopping clears the sounding voices and the step history once; the phase runs on.
        if (!a.stopped) {
            a.stopped = true;
            a.voice_count = 0;
            a.last_step = std::numeric_limits<std::int64_t>::min();
        }
        a.phase += per_sample;
    }
    return per_sample;
}

void step_check(ArpState& a, const ArpSettings& s, float sw) noexcept {
    // A non-finite phase would survive the additions in advance_clock for good, and it cannot be
    // converted to a step number.
    if (!std::isfinite(a.phase)) a.phase = 0.0;
    const double pair = 2.0 * std::floor(a.phase / 2.0);
    const auto step =
        static_cast<std::int64_t>(std::clamp(pair, -9e15, 9e15)) + (a.phase - pair >= 1.0 + sw ? 1 : 0);
    if (step == a.last_step) return;
    constexpr auto NONE = std::numeric_limits<std::int64_t>::min();
    // A step forward or back by one continues the pattern; a larger jump restarts it. The test for
    // NONE comes first because subtracting that value could overflow.
    const bool retrig = a.last_step == NONE || step - a.last_step > 1 || step - a.last_step < -1;
    if (retrig) a.counter = 0;
    a.last_step = step;
    const auto n = static_cast<std::int64_t>(std::clamp<std::uint8_t>(s.n_steps, 1, 32));
    const ArpStep& st = s.steps[static_cast<std::size_t>(mod(step, n))];
    const ArpStep& prev = s.steps[static_cast<std::size_t>(mod(step - 1, n))];
    a.shown_step = static_cast<std::uint64_t>(mod(step, n));
    // A tie from the step before carries its notes on without a new attack, unless the clock
    // jumped and nothing is there to carry. For step 0 the step before is the pattern's last.
    if (st.on && (!(prev.on && prev.tie) || retrig)) trigger(a, s, st, retrig);
}

// [SECTION] Engines

void chop_capture(ArpState& a, float x) noexcept {
    const std::size_t m = a.chop_ring.size();
    a.chop_ring[a.ring_pos] = x;
    a.ring_pos = (a.ring_pos + 1) % m;
    const float ax = std::fabs(x);
    // Rises with a 2 ms time constant and falls with 30 ms, so gaps between wave peaks do not read
    // as silence.
    const float c = ax > a.follow ? time_constant_coeff(0.002f, a.rate) : time_constant_coeff(0.03f, a.rate);
    a.follow = c * a.follow + (1.0f - c) * ax;
    a.slow_peak = a.follow > 0.99999f * a.slow_peak ? a.follow : 0.99999f * a.slow_peak;
    // The threshold follows the recent peak, so quiet singers are caught too; the fixed 0.004
    // keeps low noise from opening a capture.
    const float threshold = std::max(0.12f * a.slow_peak, 0.004f);
    const auto short_len = static_cast<std::uint64_t>(0.06f * a.rate);
    if (a.follow > threshold) {
        a.silence = 0;
        a.capture_silent = 0;
        if (!a.capturing) {
            a.capturing = true;
            // Begins 10 ms before the threshold was crossed to keep the start of the first sound.
            a.capture_start = static_cast<std::size_t>(
                mod(static_cast<std::int64_t>(a.ring_pos) - static_cast<std::int64_t>(0.01f * a.rate),
                    static_cast<std::int64_t>(m)));
            a.pitch_sum = 0.0;
            a.pitch_count = 0;
        }
        if (a.tuner.voiced_shown) {
            a.pitch_sum += a.tuner.detected;
            ++a.pitch_count;
        }
        return;
    }
    // Counts quiet samples outside a capture as well, because arp_process uses it to stop the
    // replay half a second after the voice.
    if (a.silence != std::numeric_limits<std::uint64_t>::max()) ++a.silence;
    if (!a.capturing) return;
    // A phrase ends after more than 60 ms of quiet, so short gaps between words stay inside it.
    if (++a.capture_silent <= short_len) return;
    a.capturing = false;
    const std::size_t n = std::min((a.ring_pos + m - a.capture_start) % m, a.capture.size() - 1);
    if (n <= short_len) return;  // too short: the previous capture stays
    // Copies the newest n samples, oldest first, so the replay does not depend on the ring that is
    // still being written.
    for (std::size_t j = 0; j < n; ++j) a.capture[j] = a.chop_ring[(a.ring_pos + m - n + j) % m];
    a.capture_len = n;
    a.mean_pitch =
        a.pitch_count > 0 ? static_cast<float>(a.pitch_sum / static_cast<double>(a.pitch_count)) : 0.0f;
    // With 20 pitched samples or fewer the mean is not trusted, and trigger takes NO_PITCH_REF
    // instead.
    a.mean_valid = a.pitch_count > 20;
}

float chop_voice(ArpState& a, std::size_t k) noexcept {
    const double n = static_cast<double>(a.capture_len);
    double& q = a.read_pos[k];
    // A finished phrase stays silent until the next trigger sets read_pos back to 0.
    if (!(q < n)) return 0.0f;
    const auto i = static_cast<std::size_t>(q);
    const std::size_t j = std::min(i + 1, a.capture_len - 1);
    // Fades 5 ms of the phrase at both ends against clicks; the length is in captured samples, so
    // at double speed it passes in 2.5 ms.
    const double edge = 0.005 * a.rate;
    const double fade = std::min(std::clamp((n - q) / edge, 0.0, 1.0), std::min(q / edge, 1.0));
    const float frac = static_cast<float>(q - static_cast<double>(i));
    const float y = (a.capture[i] + (a.capture[j] - a.capture[i]) * frac) * static_cast<float>(fade);
    q += a.read_speed[k];
    return y;
}

float fallback_voice(ArpState& a, std::size_t k, float x) noexcept {
    ArpFallbackVoice& f = a.fallback[k];
    const std::size_t n = f.ring.size();
    const float w = a.fallback_window;
    const float ref = a.has_pitch ? a.pitch : NO_PITCH_REF;
    const float r = std::clamp(std::exp2((a.glided[k] - ref) / 12.0f), 0.5f, 2.0f);
    f.write = (f.write + 1) % n;
    f.ring[f.write] = x;
    // A moving delay shifts the pitch: at r = 2 the delay shrinks by one sample per sample, so the
    // tap reads at twice the speed. The phase is the delay as a share of the window.
    f.phase = std::fmod(f.phase + (1.0f - r) / w, 1.0f);
    // fmod keeps the sign, so a falling phase has to be wrapped upwards.
    if (f.phase < 0.0f) f.phase += 1.0f;
    const float phi2 = f.phase + 0.5f - std::floor(f.phase + 0.5f);
    const auto tap = [&](float phi) {
        // The limits keep both samples of the interpolation inside the ring.
        const float d = std::clamp(w * phi + 1.0f, 1.0f, static_cast<float>(n) - 2.0f);
        const auto i = static_cast<std::size_t>(d);
        const float y0 = f.ring[(f.write + n - i) % n];
        const float y1 = f.ring[(f.write + n - i - 1) % n];
        return y0 + (y1 - y0) * (d - static_cast<float>(i));
    };
    // The taps sit half a window apart, so the squared sines add up to 1, and a tap is silent at
    // the moment its delay jumps from one end of the window to the other.
    const float s1 = std::sin(std::numbers::pi_v<float> * f.phase);
    const float s2 = std::sin(std::numbers::pi_v<float> * phi2);
    return tap(f.phase) * s1 * s1 + tap(phi2) * s2 * s2;
}

void follow_pitch(ArpState& a) noexcept {
    a.has_pitch = a.tuner.voiced;
    if (!a.has_pitch) {
        // Lets the vibrato fade out instead of stopping dead; the last pitch is kept but no longer
        // counts as present.
        a.deviation *= 0.999f;
        return;
    }
    a.pitch = a.tuner.detected;
    // A leap of more than 1.2 semitones is taken as a new note and followed at once. Smaller moves
    // pass slowly into smoothed, so vibrato remains in deviation, which arp_process adds to the
    // notes.
    if (std::fabs(a.pitch - a.smoothed) > 1.2f) {
        a.smoothed = a.pitch;
    } else {
        a.smoothed += (a.pitch - a.smoothed) * time_constant_step(0.15f, a.rate);
    }
    a.deviation = std::clamp(a.pitch - a.smoothed, -0.6f, 0.6f);
}

void update_envelopes(ArpState& a, const ArpSettings& s, float level) noexcept {
    const float sus = std::clamp(s.sus, 0.0f, 1.0f);
    for (std::size_t k = 0; k < ARP_VOICES; ++k) {
        // Voices beyond voice_count get level 0 and release, so a smaller chord fades its extra
        // envelopes.
        const float l = k < a.voice_count ? level : 0.0f;
        float& e = a.env[k];
        if (l <= QUIET) {
            e += (0.0f - e) * (1.0f - a.rel_a);
        } else if (!a.attack_done[k]) {
            // Aims 2 % above the level, because an exponential approach to the level itself would
            // not arrive and the decay would not begin.
            e += (1.02f * l - e) * (1.0f - a.atk_a);
            if (e >= l) {
                e = l;
                a.attack_done[k] = true;
            }
        } else {
            e += (sus * l - e) * (1.0f - a.dec_a);
        }
        a.glided[k] += (a.target[k] - a.glided[k]) * (1.0f - a.glide_a);
    }
}

StereoSample delayed_dry(ArpState& a, float l, float r) noexcept {
    a.dry_l[a.dry_pos & a.dry_mask] = l;
    a.dry_r[a.dry_pos & a.dry_mask] = r;
    // The sample is stored before this read, so a delay of 0 returns the current one. Early on the
    // subtraction wraps below 0, which the power-of-two mask turns into a valid, still silent
    // slot.
    const std::uint64_t back = a.compensate ? a.latency : 0;
    const std::uint64_t at = (a.dry_pos - back) & a.dry_mask;
    ++a.dry_pos;
    return {a.dry_l[at], a.dry_r[at]};
}

float sibilance_pass(ArpState& a, const ArpSettings& s, float x) noexcept {
    auto& z = a.hp_z;
    const auto& c = a.hp;
    const float y = c[0] * x + c[1] * z[0] + c[2] * z[1] - c[3] * z[2] - c[4] * z[3];
    // Holds the last two inputs, then the last two outputs, and is updated after y because y needs
    // the older values.
    z = {x, z[0], y, z[2]};
    a.hp_power += (y * y - a.hp_power) * a.power_coef;
    a.full_power += (x * x - a.full_power) * a.power_coef;
    const float ratio = a.full_power > 1e-12f ? a.hp_power / a.full_power : 0.0f;
    // Opens as the share of high-frequency power goes from 0.3 to 0.6: a ratio of 0.45 gives 0.5.
    // The next line closes it again while the voice has a pitch, so bright vowels do not leak
    // through.
    const float k = std::clamp((ratio - 0.3f) / 0.3f, 0.0f, 1.0f);
    const float want = std::clamp(s.sib_pass, 0.0f, 1.0f) * (1.0f - a.voiced_level) * k;
    a.pass += (want - a.pass) * a.power_coef;
    return a.pass;
}

bool bar_open(const ArpSettings& s, bool playing, double song_beats) noexcept {
    // Without a running song there are no bars to count, so the pattern stays open.
    if (!playing || s.bars == 0) return true;
    // Counts four beats to a bar whatever the song's metre. The cases open the second of two bars,
    // the last of four, and the first of two.
    const auto bar = static_cast<std::int64_t>(std::floor(song_beats / 4.0));
    switch (s.bars) {
        case 1:
            return mod(bar, 2) == 1;
        case 2:
            return mod(bar, 4) == 3;
        case 3:
            return mod(bar, 2) == 0;
        default:
            return true;
    }
}

}  // namespace

double arp_step_beats(std::uint8_t rate) noexcept {
    // The clamp keeps the index in the table: values above 15 read as 15, the shortest step of
    // 0.125 beat.
    return STEP_BEATS[std::clamp<std::size_t>(rate, static_cast<std::size_t>(FIRST_STEP_RATE), 15)];
}

std::int32_t snap_to_mask(std::int32_t note, const NoteMap& mask) noexcept {
    const auto target = [&](std::int32_t n) {
        return mask[static_cast<std::size_t>(mod(n, 12))] == NOTE_SNAP;
    };
    if (target(note) || std::ranges::none_of(mask, [](std::uint8_t m) { return m == NOTE_SNAP; }))
        return note;
    // Searches outwards and tries the lower note first, so in C major 61 becomes 60 and not 62.
    // Distances 1 to 5 both ways plus 6 cover the other pitch classes.
    for (std::int32_t d = 1; d <= 5; ++d) {
        if (target(note - d)) return note - d;
        if (target(note + d)) return note + d;
    }
    if (target(note - 6)) return note - 6;
    if (target(note + 6)) return note + 6;
    return note;
}

std::size_t chord_notes(std::int32_t root, std::uint8_t chord, std::uint64_t key, const NoteMap& mask,
                        std::span<std::int32_t, ARP_MAX_CHORD> out) noexcept {
    const ChordType& c = CHORDS[chord < ARP_CHORD_TYPES ? chord : CHORD_OCTAVES];
    for (std::size_t i = 0; i < c.count; ++i) {
        out[i] = c.scale_steps ? root + scale_step_interval(root, c.notes[i], mask, key) : root + c.notes[i];
    }
    return c.count;
}

std::size_t arp_note_pool(const ArpSettings& s, bool has_pitch, float pitch,
                          std::span<std::int32_t, ARP_POOL> out) noexcept {
    std::array<std::int32_t, ARP_POOL> base{};
    const std::size_t n = base_pool(s, has_pitch, pitch, base);
    const bool as_played = s.source == ARP_MIDI && s.dir == ARP_AS_PLAYED;
    // The rising directions and the walk rely on a low-to-high order; a played order would be lost
    // by sorting.
    if (!as_played) std::sort(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(n));
    const std::int32_t range = std::clamp<std::int32_t>(s.range, 1, 4);
    std::size_t count = 0;
    for (std::int32_t o = 0; o < range; ++o) {
        // Stacks octaves until the pool is full: 60, 64, 67 with range 2 gives 60, 64, 67, 72, 76,
        // 79.
        for (std::size_t i = 0; i < n && count < ARP_POOL; ++i) out[count++] = clamp_note(base[i] + 12 * o);
    }
    return count;
}

std::uint64_t arp_order_index(std::uint8_t dir, std::uint64_t c, std::uint64_t n,
                              std::uint32_t seed) noexcept {
    // Also guards the remainders below, where n = 0 or p = 0 would divide by zero.
    if (n < 2) return 0;
    const std::uint64_t m = c % n;
    // Length of a way up and back without repeating the ends: for n = 4 it is 6, giving 0, 1, 2,
    // 3, 2, 1.
    const std::uint64_t p = 2 * n - 2;
    const auto up_down = [&] {
        const std::uint64_t k = c % p;
        return k < n ? k : p - k;
    };
    switch (dir) {
        case ARP_UP:
            return m;
        case ARP_DOWN:
            return n - 1 - m;
        case ARP_UP_DOWN:
            return up_down();
        case ARP_DOWN_UP:
            return n - 1 - up_down();
        case ARP_RANDOM: {
            // Mixes the counter with the seed instead of keeping a generator, so the same count
            // gives the same note and a restarted pattern repeats.
            const std::uint32_t b = seed ^ static_cast<std::uint32_t>(c * 2654435761u);
            const std::uint32_t e = (b ^ (b >> 15)) * 739982445u;
            return (e ^ (e >> 12)) % n;
        }
        case ARP_CONVERGE:
            // Alternates from the outside in: for n = 5 the order is 0, 4, 1, 3, 2.
            return m % 2 == 0 ? m / 2 : n - 1 - m / 2;
        case ARP_DIVERGE: {
            // Alternates from the middle out, upper side first: for n = 5 the order is 2, 3, 1, 4,
            // 0.
            const std::uint64_t centre = (n - 1) / 2;
            if (m == 0) return centre;
            if (m % 2 == 1) return std::min(centre + m / 2 + 1, n - 1);
            return centre >= m / 2 ? centre - m / 2 : 0;
        }
        case ARP_SINE: {
            // Lingers at the ends of larger pools: for n = 8 the way up is 0, 0, 1, 3, 4, 6, 7, 7.
            const double x = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(c % p) /
                                                  static_cast<double>(p));
            return static_cast<std::uint64_t>(std::lround(x * static_cast<double>(n - 1)));
        }
        case ARP_RUNS:
            // Groups of three that each start one higher: 0, 1, 2, then 1, 2, 3, then 2, 3, 4.
            return (c - 2 * (c / 3)) % n;
        case ARP_SHUFFLE: {
            const std::size_t k = std::min<std::uint64_t>(n, ARP_POOL);
            std::array<std::uint8_t, ARP_POOL> order{};
            for (std::size_t i = 0; i < k; ++i) order[i] = static_cast<std::uint8_t>(i);
            // The seed changes with c / n, so a pass through the pool keeps one permutation and
            // plays its notes once before the next pass is dealt anew.
            std::uint32_t x = seed ^ static_cast<std::uint32_t>((c / n) * 2654435769u);
            for (std::size_t i = k - 1; i > 0; --i) std::swap(order[i], order[xorshift(x) % (i + 1)]);
            return order[std::min<std::uint64_t>(m, k - 1)];
        }
        default:
            return m;
    }
}

ArpState arp_state_new(float rate, std::uint64_t quality_mode) {
    ArpState a;
    a.rate = rate;
    a.compensate = quality_mode < 3;
    a.tuner = tuner_state_new(rate, 0);
    a.latency = a.tuner.latency;
    // A power of two lets delayed_dry wrap with a mask, and the 16 spare slots keep the ring
    // longer than the delay.
    const std::uint64_t ring = std::bit_ceil(a.latency + 16);
    a.dry_l.assign(ring, 0.0f);
    a.dry_r.assign(ring, 0.0f);
    a.dry_mask = ring - 1;
    // Twice the 30 ms window set below, so the longest tap delay fits in the ring.
    const auto fb = static_cast<std::size_t>(0.06f * rate) + 8;
    for (ArpFallbackVoice& f : a.fallback) f.ring.assign(fb, 0.0f);
    a.fallback_window = 0.03f * rate;
    a.chop_ring.assign(static_cast<std::size_t>(1.5f * rate) + 4, 0.0f);
    a.capture.assign(static_cast<std::size_t>(rate) + 4, 0.0f);
    a.fade_coef = time_constant_step(0.02f, rate);
    a.voiced_coef = time_constant_step(0.015f, rate);
    a.power_coef = time_constant_step(0.004f, rate);
    // Corner of the sibilance high-pass, held below half the sample rate at low rates.
    const float w0 = 2.0f * std::numbers::pi_v<float> * std::min(4500.0f, 0.45f * rate) / rate;
    const float cw = std::cos(w0), alpha = std::sin(w0);
    const float a0 = 1.0f + alpha;
    a.hp = {(1.0f + cw) / 2.0f / a0, -(1.0f + cw) / a0, (1.0f + cw) / 2.0f / a0, -2.0f * cw / a0,
            (1.0f - alpha) / a0};
    TuneSettings& t = a.tune;
    t.enabled = true;
    t.harm_enabled = true;
    t.harm_scale_mode = true;
    t.speed = 100.0f;
    t.amount = 1.0f;
    t.vib_rate = 5.5f;
    t.vib_delay = 250.0f;
    return a;
}

// Clears sound and pattern but keeps the buffers, the latency and the coefficients, so it
// allocates nothing here and can run from arp_process in the middle of a stream.
void arp_state_reset(ArpState& a) noexcept {
    tuner_state_reset(a.tuner);
    std::ranges::fill(a.dry_l, 0.0f);
    std::ranges::fill(a.dry_r, 0.0f);
    a.dry_pos = 0;
    for (ArpFallbackVoice& f : a.fallback) {
        std::ranges::fill(f.ring, 0.0f);
        f.write = 0;
        f.phase = 0.0f;
    }
    std::ranges::fill(a.chop_ring, 0.0f);
    std::ranges::fill(a.capture, 0.0f);
    a.phase = 0.0;
    a.free_started = a.stopped = false;
    a.last_step = std::numeric_limits<std::int64_t>::min();
    a.counter = a.shown_step = 0;
    a.target = a.glided = a.env = {};
    a.attack_done = {};
    a.voice_count = 0;
    a.glide_on = false;
    a.has_pitch = false;
    a.pitch = a.smoothed = a.deviation = 0.0f;
    a.walk_pos = 0;
    a.walk_dir = 1;
    a.walk_seed = 0x2468ace1u;
    a.voiced_level = 0.0f;
    a.ring_pos = a.capture_len = a.capture_start = 0;
    a.read_pos = {};
    a.read_speed = {};
    a.follow = a.slow_peak = 0.0f;
    a.silence = a.capture_silent = a.pitch_count = 0;
    a.capturing = a.mean_valid = false;
    a.pitch_sum = 0.0;
    a.mean_pitch = NO_PITCH_REF;
    a.hp_z = {};
    a.hp_power = a.full_power = a.pass = 0.0f;
    a.tone_l = a.tone_r = 0.0f;
    // Starts with the dry signal fully up, as no voice sounds yet.
    a.silence_fade = a.gate_fade = 1.0f;
    a.wet_l = a.wet_r = a.dry_out_l = a.dry_out_r = 0.0f;
}

ArpGains arp_gains(float mix, float silence_fade, float gate_fade) noexcept {
    const float m = std::clamp(mix, 0.0f, 1.0f);
    // At a mix of 0.5 both sides are at full gain; at 0.75 the dry side is at 0.5 and the wet side
    // stays at 1.
    const float dry = std::min(1.0f, 2.0f * (1.0f - m));
    // Brings the dry voice back while the pattern is silent or its bar is closed: at mix 1 with
    // the gate closed, dry is 1 and wet 0.
    const float raise = std::max(silence_fade, 1.0f - gate_fade);
    return {.dry = dry + (1.0f - dry) * raise, .wet = std::min(1.0f, 2.0f * m) * gate_fade};
}

StereoSample arp_process(ArpState& a, float left, float right, const ArpSettings& s, bool playing,
                         double song_beats, double tempo_bpm) noexcept {
    refresh_coefs(a, s);
    const float x = std::isfinite(left + right) ? 0.5f * (left + right) : 0.0f;
    const bool chop = s.engine == 1;
    // Runs with either engine, so a phrase is ready when the chop engine is switched on.
    chop_capture(a, x);

    const float sw = std::clamp(s.swing, 0.0f, 1.0f) / 3.0f;
    const double per_sample = advance_clock(a, s, playing, song_beats, tempo_bpm);
    step_check(a, s, sw);
    // The tuner's output is late by its latency, so the gate is read from the phase that many
    // samples ago. The trigger above uses the present phase, which gives the tuner its notes ahead
    // of time.
    const double back = a.compensate ? static_cast<double>(a.latency) * per_sample : 0.0;
    const float level = a.voice_count > 0 ? step_level(s, a.phase - back, sw) : 0.0f;
    update_envelopes(a, s, level);

    // The tuner sings the sounding voices; it also follows the pitch for the pool and the chop.
    for (std::size_t k = 0; k < ARP_VOICES; ++k) {
        const bool sounding = !chop && k < a.voice_count;
        HarmVoice& h = a.tune.harm[k];
        h.on = true;
        h.formant = s.formant;
        h.level = sounding ? 1.0f : 0.0f;
        // The singer's own deviation from the smoothed pitch rides on the note, so vibrato
        // survives the retuning.
        a.tune.arp_notes[k] = sounding ? a.glided[k] + a.deviation : 0.0f;
    }
    tuner_process(a.tuner, x, a.tune);
    follow_pitch(a);
    a.voiced_level += ((a.tuner.voiced ? 1.0f : 0.0f) - a.voiced_level) * a.voiced_coef;

    float wet_l = 0.0f, wet_r = 0.0f;
    const std::uint64_t nv = a.voice_count;
    const bool replay =
        a.capture_len > 0 && (s.hold || a.silence < static_cast<std::uint64_t>(0.5f * a.rate));
    const float spread = std::clamp(s.spread, 0.0f, 1.0f);
    bool any = false;
    for (std::size_t k = 0; k < nv; ++k) {
        float y = 0.0f;
        if (chop) {
            y = replay ? chop_voice(a, k) : 0.0f;
        } else {
            const float fb = fallback_voice(a, k, x);
            // Where the voice has no pitch the delay-based shifter takes over, faded by
            // voiced_level to avoid a switch click.
            y = a.tuner.harm_out[k] * a.voiced_level + fb * (1.0f - a.voiced_level);
        }
        y *= a.env[k];
        any = any || a.env[k] > SOUNDING;
        const float p =
            nv > 1 ? (2.0f * static_cast<float>(k) / static_cast<float>(nv - 1) - 1.0f) * spread : 0.0f;
        // Equal-power panning scaled by the square root of 2, so a centred voice has gain 1 on
        // both sides. Three voices at full spread sit at -1, 0 and 1.
        const float theta = (p + 1.0f) * std::numbers::pi_v<float> / 4.0f;
        wet_l += std::cos(theta) * std::numbers::sqrt2_v<float> * y;
        wet_r += std::sin(theta) * std::numbers::sqrt2_v<float> * y;
    }

    // From 17000 Hz upwards the tone filter is bypassed.
    if (s.tone_hz < 17000.0f) {
        if (s.tone_hz != a.tone_hz) {
            a.tone_hz = s.tone_hz;
            a.tone_coef =
                1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * std::max(s.tone_hz, 200.0f) / a.rate);
        }
        a.tone_l += (wet_l - a.tone_l) * a.tone_coef;
        a.tone_r += (wet_r - a.tone_r) * a.tone_coef;
        wet_l = a.tone_l;
        wet_r = a.tone_r;
    }

    // Replaces non-finite input before it enters the ring, where it would come out again a latency
    // later.
    const StereoSample dry =
        delayed_dry(a, std::isfinite(left) ? left : 0.0f, std::isfinite(right) ? right : 0.0f);
    const float pass = sibilance_pass(a, s, 0.5f * (dry.left + dry.right));
    if (pass > SOUNDING && nv > 0) {
        // Crossfades towards the delayed dry sound, so consonants stay intelligible and line up
        // with the wet voices.
        wet_l += (dry.left - wet_l) * pass;
        wet_r += (dry.right - wet_r) * pass;
    }

    a.silence_fade += ((any ? 0.0f : 1.0f) - a.silence_fade) * a.fade_coef;
    a.gate_fade += ((bar_open(s, playing, song_beats) ? 1.0f : 0.0f) - a.gate_fade) * a.fade_coef;
    const ArpGains g = arp_gains(s.mix, a.silence_fade, a.gate_fade);
    a.wet_l = wet_l * g.wet;
    a.wet_r = wet_r * g.wet;
    a.dry_out_l = dry.left;
    a.dry_out_r = dry.right;
    const StereoSample out{dry.left * g.dry + a.wet_l, dry.right * g.dry + a.wet_r};
    // A NaN caught in the recursive filters or envelopes would stay there, so the whole state is
    // cleared at the cost of one silent frame and a restarted pattern.
    if (!std::isfinite(out.left) || !std::isfinite(out.right)) {
        arp_state_reset(a);
        return {0.0f, 0.0f};
    }
    return out;
}

}  // namespace keld
