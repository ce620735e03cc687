// The tuner: its sizes per latency row, the scale-step walk, pitch correction measured on the
// output, the exact delayed dry path while it is off, the note choice, harmony voices, the
// recovery from a non-finite sample and the lead's run form.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "keld/stages/tuner/scale_notes.h"
#include "keld/stages/tuner/tuner.h"
#include "keld/stages/tuner/tuner_run.h"
#include "support/alloc_counter.h"
#include "support/kernel_builds.h"
#include "support/signal_measures.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;

// A sung-like tone: a fundamental with falling harmonics.
std::vector<float> voice_tone(float hz, float rate, std::size_t n, float amplitude = 0.3f) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double ph = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate;
        v[i] =
            amplitude * static_cast<float>(std::sin(ph) + 0.5 * std::sin(2 * ph) + 0.25 * std::sin(3 * ph));
    }
    return v;
}

double cents(double hz, double ref) {
    return 1200.0 * std::log2(hz / ref);
}

TuneSettings major_c() {
    TuneSettings s{};
    s.enabled = true;
    s.mask = scale_note_mask(0, 1);
    s.speed = 100.0f;
    s.amount = 1.0f;
    return s;
}

std::vector<float> run(TunerState& t, const std::vector<float>& in, const TuneSettings& s) {
    std::vector<float> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = tuner_process(t, in[i], s);
    return out;
}

TEST(Tuner, SizesFollowTheLatencyRowsInSinglePrecision) {
    struct Case {
        float rate;
        std::uint64_t mode;
        std::uint64_t window, lags, max_period, latency;
    };
    constexpr std::array cases{
        Case{48000, 0, 480, 345, 686, 1673}, Case{48000, 1, 336, 255, 506, 1115},
        Case{48000, 2, 336, 174, 343, 711},  Case{48000, 7, 336, 174, 343, 711},
        Case{44100, 0, 441, 317, 630, 1537}, Case{44100, 1, 308, 235, 465, 1025},
        Case{44100, 2, 308, 160, 315, 653},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} Hz, mode {}", c.rate, c.mode));
        const TunerState t = tuner_state_new(c.rate, c.mode);
        EXPECT_EQ(t.window, c.window);
        EXPECT_EQ(t.lags, c.lags);
        EXPECT_EQ(t.max_period, c.max_period);
        EXPECT_EQ(t.latency, c.latency);
        EXPECT_EQ(t.decim, 2u);
        EXPECT_EQ(t.hop, c.rate == 48000 ? 192u : 176u);
    }
    TunerState tracking = tuner_state_new(RATE, 1);
    tuner_to_tracking(tracking);
    EXPECT_EQ(tracking.latency, 0u);
    EXPECT_EQ(tracking.grain_delay, 1115u) << "harmony and octave voices stay late";
}

// The normalised difference of every hop against one worked out afresh in double precision from
// the newest window + lags decimated samples of the low-passed ring, and to the bit against the
// plain float form: each hop's part of the window (and the rest) summed over i in order, the parts
// added oldest first. Noise changes from hop to hop and is never voiced, so every lag is worked
// out: a frame or sums kept from an earlier hop, a wrong hop among them or one kept across a reset
// show up. 61 kHz has a hop of no whole number of decimated samples.
TEST(Tuner, DifferenceFunctionMatchesAFreshSumEveryHop) {
    struct Case {
        float rate;
        std::uint64_t mode;
    };
    constexpr std::array cases{Case{48000, 0}, Case{48000, 1}, Case{44100, 0}, Case{44100, 2},
                               Case{61000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} Hz, mode {}", c.rate, c.mode));
        TunerState t = tuner_state_new(c.rate, c.mode);
        const TuneSettings s = major_c();
        std::uint32_t seed = 99;
        std::size_t hops = 0;
        double worst = 0.0;
        for (std::size_t n = 0; n < 40 * t.hop; ++n) {
            seed = seed * 1664525u + 1013904223u;
            const float x = n == 17 * t.hop + 5 ? std::numeric_limits<float>::quiet_NaN()
                                                : static_cast<float>(seed >> 8) * 0x1p-24f - 0.5f;
            tuner_process(t, x, s);
            if (!t.hop_done) continue;
            t.hop_done = false;
            ASSERT_FALSE(t.voiced);
            ++hops;
            const std::uint64_t newest = t.pos - 1, n_frame = t.window + t.lags;
            const auto f = [&](std::uint64_t i) {
                return static_cast<double>(
                    t.lp_ring[(newest - (n_frame - 1 - i) * t.decim) & TUNER_RING_MASK]);
            };
            const auto part = [&](std::uint64_t from, std::uint64_t to, std::uint64_t tau) {
                float sum = 0.0f;
                for (std::uint64_t i = from; i < to; ++i) {
                    const float e = static_cast<float>(f(i)) - static_cast<float>(f(i + tau));
                    sum += e * e;
                }
                return sum;
            };
            double running = 0.0;
            float plain_running = 0.0f;
            for (std::uint64_t tau = 1; tau + 1 < t.lags; ++tau) {
                double d = 0.0;
                for (std::uint64_t i = 0; i < t.window; ++i) d += (f(i) - f(i + tau)) * (f(i) - f(i + tau));
                running += d;
                const double want = d * static_cast<double>(tau) / running;
                worst = std::max(worst, std::fabs(t.cmnd[tau] - want) / want);

                float raw = 0.0f;
                for (std::uint64_t k = 0; k < t.chunks; ++k) raw += part(k * t.chunk, (k + 1) * t.chunk, tau);
                raw += part(t.chunks * t.chunk, t.window, tau);
                plain_running += raw;
                const float plain =
                    plain_running > 0.0f ? raw * static_cast<float>(tau) / plain_running : 1.0f;
                ASSERT_EQ(std::bit_cast<std::uint32_t>(t.cmnd[tau]), std::bit_cast<std::uint32_t>(plain))
                    << "hop " << hops << ", lag " << tau;
            }
        }
        EXPECT_GT(hops, 20u);
        EXPECT_LT(worst, 1e-5);
    }
}

TEST(Tuner, ScaleStepsWalkTheMaskOrTheMajorScaleOfTheKey) {
    struct Case {
        const char* name;
        std::int32_t note, steps;
        NoteMap mask;
        std::uint64_t key;
        std::int32_t want;
    };
    const NoteMap major = scale_note_mask(0, 1);
    const NoteMap minor = scale_note_mask(0, 2);
    const NoteMap chromatic = scale_note_mask(0, 0);
    NoteMap four{};  // C, E, G, B only: too few notes, so the key's major scale is walked
    four.fill(NOTE_OFF);
    four[0] = four[4] = four[7] = four[11] = NOTE_SNAP;
    const std::array cases{
        Case{"major third above C", 60, 2, major, 0, 4},
        Case{"fifth above C", 60, 4, major, 0, 7},
        Case{"one step down from C", 60, -1, major, 0, -1},
        Case{"minor third above C in C minor", 60, 2, minor, 0, 3},
        Case{"chromatic mask walks D major", 62, 2, chromatic, 2, 4},
        Case{"four-note mask walks C major", 60, 1, four, 0, 2},
        Case{"zero steps", 60, 0, major, 0, 0},
        Case{"a huge count stops after 64 semitones", 60, 1000, major, 0, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scale_step_interval(c.note, c.steps, c.mask, c.key), c.want);
    }
    const std::array<std::uint8_t, 12> a_flat_c_sharp{0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};
    EXPECT_EQ(scale_note_mask(0, 1), a_flat_c_sharp);
}

TEST(Tuner, AFlatToneComesOutOnTheKeyInEveryEngine) {
    struct Case {
        std::uint64_t mode;
        bool tracking;
    };
    constexpr std::array cases{Case{0, false}, Case{1, false}, Case{2, false}, Case{1, true}};
    const std::vector<float> in = voice_tone(452.0f, RATE, static_cast<std::size_t>(RATE));
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("mode {}{}", c.mode, c.tracking ? ", tracking" : ""));
        TunerState t = tuner_state_new(RATE, c.mode);
        if (c.tracking) tuner_to_tracking(t);
        const std::vector<float> out = run(t, in, major_c());
        EXPECT_TRUE(t.voiced);
        EXPECT_NEAR(t.detected, 69.0f + 12.0f * std::log2(452.0f / 440.0f), 0.02f);
        EXPECT_EQ(t.shown_target, 69.0f);
        EXPECT_NEAR(cents(test::measured_hz(std::span(out).subspan(in.size() / 2), RATE), 440.0), 0.0, 5.0);
    }
}

TEST(Tuner, OffPassesTheInputDelayedByItsLatencyExactly) {
    TunerState t = tuner_state_new(RATE, 0);
    TuneSettings s = major_c();
    s.enabled = false;
    const std::vector<float> in = voice_tone(452.0f, RATE, 8000);
    const std::vector<float> out = run(t, in, s);
    for (std::size_t i = 0; i < in.size(); ++i) {
        const float want = i >= t.latency ? in[i - t.latency] : 0.0f;
        ASSERT_EQ(out[i], want) << "sample " << i;
    }
}

TEST(Tuner, TargetKeepsWithinHysteresisAndMovesBeyondIt) {
    // Every note a target: the pitch may stray 0.62 semitone from the last target.
    TuneSettings s = major_c();
    s.mask.fill(NOTE_SNAP);
    struct Step {
        float note;
        float want_target;
    };
    constexpr std::array steps{Step{60.0f, 60.0f}, Step{60.55f, 60.0f}, Step{60.75f, 61.0f},
                               Step{60.45f, 61.0f}};
    TunerState t = tuner_state_new(RATE, 1);
    for (const Step& st : steps) {
        SCOPED_TRACE(fmt::format("sung {}", st.note));
        const float hz = 440.0f * std::exp2((st.note - 69.0f) / 12.0f);
        run(t, voice_tone(hz, RATE, 9600), s);
        EXPECT_EQ(t.shown_target, st.want_target);
    }
}

// A sung "ah": it scoops up a semitone into `note` over 80 ms as it fades in, holds still for
// 150 ms, then its vibrato of +-`depth` semitones at `vib_hz` grows in over 200 ms. A band-limited
// pulse, tilted as a glottal pulse (one pole at 300 Hz) and rung through the vowel's three formant
// resonators (RBJ band-passes at 730, 1090 and 2440 Hz), as the test host's vocal take makes it:
// the third harmonic of B3 sits on the first formant. notes[i] is the sung pitch at sample i.
struct SungNote {
    std::vector<float> samples, notes;
};
SungNote sung_note(float note, float depth, float vib_hz, std::size_t n) {
    struct Resonator {
        double b0, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        Resonator(double hz, double bandwidth) {
            const double w = 2.0 * std::numbers::pi * hz / RATE, alpha = std::sin(w) / (2.0 * hz / bandwidth);
            b0 = alpha / (1.0 + alpha), a1 = -2.0 * std::cos(w) / (1.0 + alpha),
            a2 = (1.0 - alpha) / (1.0 + alpha);
        }
        double run(double x) {
            const double y = b0 * (x - x2) - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            return y;
        }
    };
    std::array formants{Resonator(730, 80), Resonator(1090, 90), Resonator(2440, 120)};
    constexpr std::array FORMANT_GAINS{1.0, 0.7, 0.5};
    const double tilt = 1.0 - std::exp(-2.0 * std::numbers::pi * 300.0 / RATE);
    SungNote v{std::vector<float>(n), std::vector<float>(n)};
    double phase = 0.0, tilted = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double scoop = t < 0.08 ? -1.0 + t / 0.08 : 0.0;
        const double grow = std::clamp((t - 0.23) / 0.2, 0.0, 1.0);
        const double p = note + scoop + depth * grow * std::sin(2.0 * std::numbers::pi * vib_hz * t);
        v.notes[i] = static_cast<float>(p);
        const double f0 = 440.0 * std::exp2((p - 69.0) / 12.0);
        phase += f0 / RATE;
        phase -= std::floor(phase);
        // The first `harmonics` cosine harmonics, summed in closed form, over their count.
        const double harmonics = std::floor(0.45 * RATE / f0), theta = 2.0 * std::numbers::pi * phase;
        const double half = std::sin(theta / 2.0);
        const double pulse = std::fabs(half) < 1e-9
                                 ? 1.0
                                 : (std::sin((harmonics + 0.5) * theta) / (2.0 * half) - 0.5) / harmonics;
        tilted += tilt * (pulse - tilted);
        double x = 0.0;
        for (std::size_t k = 0; k < formants.size(); ++k) x += FORMANT_GAINS[k] * formants[k].run(tilted);
        v.samples[i] = static_cast<float>(4.0 * std::min(t / 0.03, 1.0) * x);
    }
    return v;
}

// Pitch of the output, as a MIDI note, between 180 and 330 Hz.
float read_note(std::span<const float> x, std::size_t centre) {
    return static_cast<float>(69.0 + 12.0 * std::log2(test::pitch_at(x, centre, RATE, 180.0, 330.0) / 440.0));
}

// A B3 sung with a wide vibrato in C major comes out on B3 (or C4 at the top of a wide swing),
// never on the A#3 below, whose midpoint the swing crosses.
TEST(Tuner, VibratoOnAScaleNoteStaysOnTheScale) {
    struct Case {
        float depth, vib_hz, speed;
        std::uint64_t mode;
    };
    constexpr std::array cases{Case{0.5f, 5.0f, 100, 0}, Case{0.5f, 6.0f, 80, 0},  Case{0.8f, 5.5f, 100, 0},
                               Case{0.8f, 6.0f, 80, 0},  Case{0.8f, 5.0f, 100, 1}, Case{0.5f, 5.5f, 80, 2}};
    constexpr float B3 = 59.0f;
    const std::array<std::uint8_t, 12> major = scale_note_mask(0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(
            fmt::format("+-{} semitone at {} Hz, speed {}, mode {}", c.depth, c.vib_hz, c.speed, c.mode));
        const SungNote in = sung_note(B3, c.depth, c.vib_hz, static_cast<std::size_t>(2.5f * RATE));
        TuneSettings s = major_c();
        s.speed = c.speed;
        TunerState t = tuner_state_new(RATE, c.mode);
        const std::vector<float> out = run(t, in.samples, s);
        std::size_t a_sharp = 0, off_scale = 0, frames = 0;
        // From 0.2 s, when the scoop is long over, every 5 ms.
        for (std::size_t at = static_cast<std::size_t>(0.2f * RATE) + t.latency; at + 512 < out.size();
             at += 240) {
            // The input this frame of output was made from stays within 60 cents of B3.
            const std::span<const float> sung = std::span(in.notes).subspan(at - t.latency - 512, 1024);
            if (std::ranges::any_of(sung, [&](float p) { return std::fabs(p - B3) > 0.6f; })) continue;
            ++frames;
            const float got = read_note(out, at);
            if (got < B3 - 0.5f) ++a_sharp;
            float nearest = 12.0f;
            for (int n = 55; n <= 64; ++n)
                if (major[static_cast<std::size_t>(n % 12)] == NOTE_SNAP)
                    nearest = std::min(nearest, std::fabs(got - n));
            if (nearest > 0.35f) ++off_scale;
        }
        EXPECT_GT(frames, 100u);
        EXPECT_EQ(a_sharp, 0u) << "of " << frames << " frames nearer A#3 than B3";
        // Without swings past the hysteresis the target never moves, and at full speed the
        // correction follows the vibrato: every frame on a scale note.
        if (c.depth < 0.6f && c.speed == 100.0f) {
            EXPECT_EQ(off_scale, 0u) << "of " << frames << " frames off the scale";
        }
    }
}

TEST(Tuner, HarmonyVoiceSingsItsIntervalAboveTheCorrectedLead) {
    TuneSettings s = major_c();
    s.harm_enabled = true;
    s.harm[0] = {.on = true, .interval = 2, .formant = 0.0f, .level = 1.0f, .scale = OptionalBool::True};
    TunerState t = tuner_state_new(RATE, 1);
    const std::vector<float> in = voice_tone(452.0f, RATE, static_cast<std::size_t>(RATE));
    std::vector<float> voice(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        tuner_process(t, in[i], s);
        voice[i] = t.harm_out[0];
    }
    EXPECT_NEAR(t.voice_notes[0], t.lead_note + 3.0f, 1e-4f) << "two scale steps above A in C major is C";
    EXPECT_NEAR(cents(test::measured_hz(std::span(voice).subspan(in.size() / 2), RATE),
                      440.0 * std::exp2(3.0 / 12.0)),
                0.0, 5.0);
    EXPECT_EQ(t.harm_out[1], 0.0f) << "a voice that is off stays silent";
}

// A voice turned down keeps its grain marks up with the synthesis time, so when it is turned up
// again it places one grain at the previous sample's time, not a burst of grains it fell behind by.
TEST(Tuner, AVoiceTurnedUpAgainTakesUpItsGrainsWhereItWasTurnedDown) {
    TuneSettings s = major_c();
    s.harm_enabled = true;
    s.harm[0] = {.on = true, .interval = 4, .formant = 0.0f, .level = 0.5f};
    s.oct_up = 0.5f;
    TunerState t = tuner_state_new(RATE, 0);
    const std::vector<float> in = voice_tone(300.0f, RATE, 3 * 9600);
    for (std::size_t i = 0; i < in.size(); ++i) {
        s.harm[0].level = i < 9600 || i > 2 * 9600 ? 0.5f : 0.0f;
        s.oct_up = i < 9600 || i > 2 * 9600 + 300 ? 0.5f : 0.0f;
        tuner_process(t, in[i], s);
        if (i != 2 * 9600 + 1 && i != 2 * 9600 + 301) continue;
        ASSERT_TRUE(t.voiced);
        const GrainVoice& g = t.voices[i == 2 * 9600 + 1 ? 3 : 2];
        const double synth_time = static_cast<double>(t.pos - 1) - static_cast<double>(t.max_period) - 3.0;
        const float step = std::max(t.period / std::max(g.ratio * t.ratio, 0.1f), 8.0f);
        EXPECT_EQ(g.next_mark, synth_time - 1.0 + static_cast<double>(step)) << "sample " << i;
    }
}

TEST(Tuner, SpeedSetsHowFastTheCorrectionArrives) {
    // 452 Hz is 0.47 semitone above A: at speed 100 the whole correction lands on the first voiced
    // hop; at speed 0 the rest of it falls by 1/e every 400 ms.
    const float corr = 69.0f - (69.0f + 12.0f * std::log2(452.0f / 440.0f));
    TuneSettings s = major_c();
    TunerState fast = tuner_state_new(RATE, 1);
    while (!fast.voiced)
        tuner_process(
            fast,
            0.3f * std::sin(2.0f * std::numbers::pi_v<float> * 452.0f * static_cast<float>(fast.pos) / RATE),
            s);
    EXPECT_NEAR(fast.applied, fast.shown_target - fast.detected, 1e-6f) << "speed 100: within one hop";

    s.speed = 0.0f;
    TunerState slow = tuner_state_new(RATE, 1);
    const std::vector<float> in = voice_tone(452.0f, RATE, static_cast<std::size_t>(0.6f * RATE));
    const std::size_t at = static_cast<std::size_t>(0.2f * RATE);
    for (std::size_t i = 0; i < at; ++i) tuner_process(slow, in[i], s);
    const float left_at = corr - slow.applied;
    for (std::size_t i = at; i < in.size(); ++i) tuner_process(slow, in[i], s);
    EXPECT_NEAR((corr - slow.applied) / left_at, std::exp(-1.0f), 0.02f) << "speed 0: 400 ms";
}

TEST(Tuner, ANoteMarkedLeaveAloneGetsNoCorrectionButTheShift) {
    TuneSettings s = major_c();
    s.mask[9] = NOTE_BYPASS;  // A
    s.shift = 2.0f;
    TunerState t = tuner_state_new(RATE, 1);
    const std::vector<float> out = run(t, voice_tone(452.0f, RATE, static_cast<std::size_t>(RATE)), s);
    EXPECT_EQ(t.applied, 0.0f);
    EXPECT_EQ(t.shown_target, t.detected);
    EXPECT_NEAR(
        cents(test::measured_hz(std::span(out).subspan(out.size() / 2), RATE), 452.0 * std::exp2(2.0 / 12.0)),
        0.0, 5.0);
}

TEST(Tuner, HeldNotesGiveTheHarmonyVoicesTheirPitchClasses) {
    // Held C4 and E4 around a sung A: the voices take -9 -> +3 (C above) and -5 (E below), the
    // voices past the held notes an octave higher.
    TuneSettings s = major_c();
    s.harm_enabled = true;
    s.harm_midi = true;
    s.held = (NoteSet{1} << 60) | (NoteSet{1} << 64);
    for (HarmVoice& v : s.harm) v = {.on = true, .interval = 0, .level = 0.5f};
    TunerState t = tuner_state_new(RATE, 1);
    run(t, voice_tone(440.0f, RATE, 24000), s);
    constexpr std::array<float, 7> want{3, -5, 15, 7, 15, 7, 15};
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(t.voice_notes[i] - t.lead_note, want[i], 1e-4f) << "voice " << i + 1;
}

TEST(Tuner, NonFiniteInputResetsInsteadOfLatching) {
    TunerState t = tuner_state_new(RATE, 2);
    const TuneSettings s = major_c();
    const std::vector<float> in = voice_tone(452.0f, RATE, 24000);
    run(t, in, s);
    ASSERT_TRUE(t.voiced);
    EXPECT_EQ(tuner_process(t, std::numeric_limits<float>::quiet_NaN(), s), 0.0f);
    EXPECT_FALSE(t.voiced);
    const std::vector<float> out = run(t, in, s);
    for (float y : out) ASSERT_TRUE(std::isfinite(y));
    EXPECT_TRUE(t.voiced);
    EXPECT_NEAR(cents(test::measured_hz(std::span(out).subspan(out.size() / 2), RATE), 440.0), 0.0, 5.0);
}

// The run form against the sample calls: two tuners built alike, one fed a sample at a time, the
// other in runs as long as it allows (or shorter), over a sliding tone that comes on, holds and
// goes quiet. Outputs and pitch values must match bit for bit after every run.
TEST(Tuner, LeadRunsGiveWhatSampleCallsGive) {
    struct Case {
        std::uint64_t mode;
        bool enabled;
        float formant;
        std::size_t longest;  // run length cap
    };
    constexpr std::array cases{Case{0, true, 0.0f, 4096}, Case{1, true, -3.0f, 37},
                               Case{2, false, 0.0f, 100}};
    std::vector<float> in(48000, 0.0f);
    for (std::size_t i = 4000; i < 40000; ++i) {
        const double t = static_cast<double>(i) / RATE;
        in[i] = 0.3f * static_cast<float>(std::sin(2.0 * std::numbers::pi * (180.0 + 40.0 * t) * t));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("mode {}, tune {}, formant {}", c.mode, c.enabled, c.formant));
        TuneSettings s = major_c();
        s.enabled = c.enabled;
        s.formant = c.formant;
        TunerState one = tuner_state_new(RATE, c.mode), runs = tuner_state_new(RATE, c.mode);
        std::vector<float> buf;
        for (std::size_t i = 0; i < in.size();) {
            ASSERT_TRUE(tuner_lead_alone(runs, s));
            const std::size_t n = std::min({tuner_run_room(runs), c.longest, in.size() - i});
            buf.assign(in.begin() + static_cast<std::ptrdiff_t>(i),
                       in.begin() + static_cast<std::ptrdiff_t>(i + n));
            tuner_lead_run(runs, buf, s);
            float first_detected = 0.0f;
            for (std::size_t k = 0; k < n; ++k) {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(buf[k]),
                          std::bit_cast<std::uint32_t>(tuner_process(one, in[i + k], s)))
                    << "sample " << i + k;
                if (k == 0) first_detected = one.detected;
            }
            // An analysis only at a run's first sample: the caller reads one pitch for the run.
            ASSERT_EQ(one.detected, first_detected) << "sample " << i;
            ASSERT_EQ(runs.detected, one.detected) << "sample " << i;
            ASSERT_EQ(runs.lead_note, one.lead_note) << "sample " << i;
            ASSERT_EQ(runs.voiced_shown, one.voiced_shown) << "sample " << i;
            i += n;
        }
        EXPECT_TRUE(one.pitch_valid);
    }
}

// The difference function's lag sums and the grains' overlap-add (with the grain reads) in both
// builds: the lead, a harmony voice and the detected pitch come out the same, bit for bit.
TEST(Tuner, BothKernelBuildsGiveTheSameBits) {
    if (!processor_has_avx2()) GTEST_SKIP() << "no AVX2 here: only the baseline build runs";
    struct Case {
        std::uint64_t mode;
        float formant;
    };
    constexpr std::array cases{Case{0, 0.0f}, Case{1, -3.0f}, Case{2, 2.0f}};
    // A gliding tone after a silence: detection, correction and grains at every offset.
    std::vector<float> in(24000, 0.0f);
    for (std::size_t i = 2000; i < in.size(); ++i) {
        const double t = static_cast<double>(i) / RATE;
        in[i] = 0.3f * static_cast<float>(std::sin(2.0 * std::numbers::pi * (180.0 + 80.0 * t) * t));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("mode {}, formant {}", c.mode, c.formant));
        TuneSettings s = major_c();
        s.formant = c.formant;
        s.harm_enabled = true;
        s.harm[0] = {.on = true, .interval = 2, .formant = 1.0f, .level = 1.0f, .scale = OptionalBool::True};
        struct Out {
            std::vector<float> lead, voice, detected;
        };
        std::array<Out, 2> out;
        for (const InstructionSet set : {InstructionSet::BASELINE, InstructionSet::AVX2}) {
            const test::KernelBuild build(set);
            Out& o = out[set == InstructionSet::AVX2];
            TunerState t = tuner_state_new(RATE, c.mode);
            for (const float x : in) {
                o.lead.push_back(tuner_process(t, x, s));
                o.voice.push_back(t.harm_out[0]);
                o.detected.push_back(t.detected);
            }
            EXPECT_TRUE(t.voiced);
        }
        EXPECT_EQ(test::first_difference(out[0].lead, out[1].lead), std::nullopt);
        EXPECT_EQ(test::first_difference(out[0].voice, out[1].voice), std::nullopt);
        EXPECT_EQ(test::first_difference(out[0].detected, out[1].detected), std::nullopt);
    }
}

TEST(Tuner, StepsAllocateNothing) {
    TunerState t = tuner_state_new(RATE, 0);
    TuneSettings s = major_c();
    s.harm_enabled = true;
    s.oct_down = s.oct_up = 0.5f;
    for (std::size_t i = 0; i < 7; ++i)
        s.harm[i] = {
            .on = true, .interval = static_cast<std::int32_t>(i) - 3, .formant = 1.0f, .level = 0.5f};
    const std::vector<float> in = voice_tone(300.0f, RATE, 9600);
    test::AllocationCounter counter;
    for (float x : in) tuner_process(t, x, s);
    tuner_state_reset(t);
    EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
}  // namespace keld
