// The arpeggiator: walk orders, chords, the note pool, the step clock and its triggers, the output
// mix, and the voices singing the pool's notes.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "keld/stages/arp/arpeggiator.h"
#include "keld/stages/tuner/scale_notes.h"
#include "support/alloc_counter.h"
#include "support/signal_measures.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;
constexpr NoteMap C_MAJOR{0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};

std::vector<std::uint64_t> walk(std::uint8_t dir, std::uint64_t n, std::uint64_t steps) {
    std::vector<std::uint64_t> out;
    for (std::uint64_t c = 0; c < steps; ++c) out.push_back(arp_order_index(dir, c, n, 0x1234u));
    return out;
}

TEST(ArpOrder, Directions) {
    using V = std::vector<std::uint64_t>;
    struct Case {
        std::uint8_t dir;
        std::uint64_t n;
        V want;
    };
    const std::array cases{
        Case{ARP_UP, 4, V{0, 1, 2, 3, 0, 1, 2, 3}},        Case{ARP_DOWN, 4, V{3, 2, 1, 0, 3, 2, 1, 0}},
        Case{ARP_UP_DOWN, 4, V{0, 1, 2, 3, 2, 1, 0, 1}},   Case{ARP_DOWN_UP, 4, V{3, 2, 1, 0, 1, 2, 3, 2}},
        Case{ARP_CONVERGE, 5, V{0, 4, 1, 3, 2, 0, 4, 1}},  Case{ARP_DIVERGE, 5, V{2, 3, 1, 4, 0, 2, 3, 1}},
        Case{ARP_SINE, 4, V{0, 1, 2, 3, 2, 1, 0, 1}},      Case{ARP_RUNS, 4, V{0, 1, 2, 1, 2, 3, 2, 3}},
        Case{ARP_AS_PLAYED, 3, V{0, 1, 2, 0, 1, 2, 0, 1}}, Case{ARP_UP, 1, V{0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(walk(c.dir, c.n, 8), c.want) << int(c.dir);
}

TEST(ArpOrder, RandomStaysInPoolAndShufflePlaysEachNoteOncePerCycle) {
    for (std::uint64_t c = 0; c < 200; ++c) EXPECT_LT(arp_order_index(ARP_RANDOM, c, 5, 7u), 5u);
    for (std::uint64_t cycle = 0; cycle < 4; ++cycle) {
        std::array<int, 6> seen{};
        for (std::uint64_t m = 0; m < 6; ++m) ++seen[arp_order_index(ARP_SHUFFLE, cycle * 6 + m, 6, 99u)];
        for (int s : seen) EXPECT_EQ(s, 1);
    }
}

TEST(ArpChords, Notes) {
    using V = std::vector<std::int32_t>;
    struct Case {
        std::int32_t root;
        std::uint8_t chord;
        V want;
    };
    const std::array cases{
        Case{60, 5, V{60, 64, 67, 71}},           // Maj7
        Case{60, 0, V{60, 64, 67}},               // in key, C major
        Case{62, 0, V{62, 65, 69}},               // in key on D: minor
        Case{62, 1, V{62, 65, 69, 72}},           // in key 7th
        Case{60, 14, V{60, 64, 67, 71, 74}},      // in key 9th
        Case{60, 21, V{60, 63, 67, 70, 74, 77}},  // R&B Min11
        Case{60, 30, V{60, 72}},                  // past the table: octaves
    };
    for (const Case& c : cases) {
        std::array<std::int32_t, ARP_MAX_CHORD> out{};
        const std::size_t n = chord_notes(c.root, c.chord, 0, C_MAJOR, out);
        EXPECT_EQ(V(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), c.want) << int(c.chord);
    }
}

TEST(ArpChords, SnapToMask) {
    NoteMap only_e{};
    only_e.fill(NOTE_OFF);
    only_e[4] = NOTE_SNAP;
    NoteMap none{};
    none.fill(NOTE_OFF);
    struct Case {
        std::int32_t note;
        const NoteMap* mask;
        std::int32_t want;
    };
    const std::array cases{
        Case{60, &C_MAJOR, 60}, Case{61, &C_MAJOR, 60},  // equal distance: the lower
        Case{66, &C_MAJOR, 65}, Case{70, &only_e, 64},   // six below before six above
        Case{61, &only_e, 64},  Case{61, &none, 61},
    };
    for (const Case& c : cases) EXPECT_EQ(snap_to_mask(c.note, *c.mask), c.want) << c.note;
}

ArpSettings base_settings() {
    ArpSettings s{};
    s.on = true;
    s.mask = C_MAJOR;
    s.rate = 13;
    s.gate = 1.0f;
    s.n_steps = 4;
    s.voices = 1;
    s.range = 1;
    s.mix = 1.0f;
    s.atk_ms = 1.0f;
    s.dec_ms = 50.0f;
    s.sus = 1.0f;
    s.rel_ms = 20.0f;
    s.tone_hz = 20000.0f;
    return s;
}

std::vector<std::int32_t> pool_of(const ArpSettings& s, bool has_pitch = false, float pitch = 0.0f) {
    std::array<std::int32_t, ARP_POOL> out{};
    const std::size_t n = arp_note_pool(s, has_pitch, pitch, out);
    return {out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)};
}

TEST(ArpPool, Sources) {
    using V = std::vector<std::int32_t>;
    ArpSettings held = base_settings();
    held.held = (NoteSet{1} << 67) | (NoteSet{1} << 60) | (NoteSet{1} << 64);
    held.range = 2;
    EXPECT_EQ(pool_of(held), (V{60, 64, 67, 72, 76, 79}));

    ArpSettings played = held;
    played.range = 1;
    played.dir = ARP_AS_PLAYED;
    played.played = {67, 60, 64};
    played.played_n = 3;
    EXPECT_EQ(pool_of(played), (V{67, 60, 64}));

    ArpSettings one = base_settings();
    one.held = NoteSet{1} << 62;
    one.auto_chord = true;
    one.chord = 3;  // minor
    EXPECT_EQ(pool_of(one), (V{62, 65, 69}));

    ArpSettings chord = base_settings();
    chord.source = ARP_CHORD;
    chord.root = 2;
    chord.octave = 3;
    chord.chord = 2;  // major on D3
    chord.range = 4;
    EXPECT_EQ(pool_of(chord).size(), 12u);
    EXPECT_EQ(pool_of(chord).front(), 50);

    ArpSettings top = chord;
    top.octave = 8;  // beyond 108 every note stops there
    EXPECT_EQ(pool_of(top).back(), 108);

    ArpSettings follow = base_settings();
    follow.source = ARP_FOLLOW;
    follow.chord = 2;
    EXPECT_TRUE(pool_of(follow).empty());                      // no pitch, no pool
    EXPECT_EQ(pool_of(follow, true, 60.7f), (V{60, 64, 67}));  // 61 snaps down to C
}

TEST(ArpPool, VoiceChordsFollowTheProgression) {
    using V = std::vector<std::int32_t>;
    ArpSettings s = base_settings();
    s.source = ARP_VOICE_CHORDS;
    s.map_style = 1;  // I-V-vi-IV: a sung E is the third of I
    EXPECT_EQ(pool_of(s, true, 64.2f), (V{48, 52, 55}));
    s.map_style = 0;  // a chord on the sung note
    EXPECT_EQ(pool_of(s, true, 64.2f), (V{52, 55, 59}));
    s.map_style = 2;  // degrees 0 5 2 6: a sung G is the third of degree 2 (E minor)
    EXPECT_EQ(pool_of(s, true, 67.0f), (V{52, 55, 59}));
    EXPECT_EQ(pool_of(s, true, 69.0f), (V{57, 60, 64}));  // A is no chord's third or fifth: its root
}

TEST(ArpMix, Gains) {
    struct Case {
        float mix, silence, gate, dry, wet;
    };
    const std::array cases{
        Case{0.5f, 0.0f, 1.0f, 1.0f, 1.0f}, Case{0.0f, 0.0f, 1.0f, 1.0f, 0.0f},
        Case{1.0f, 0.0f, 1.0f, 0.0f, 1.0f}, Case{1.0f, 1.0f, 1.0f, 1.0f, 1.0f},  // silent voices: dry returns
        Case{1.0f, 0.0f, 0.0f, 1.0f, 0.0f},                                      // closed bar gate
    };
    for (const Case& c : cases) {
        const ArpGains g = arp_gains(c.mix, c.silence, c.gate);
        EXPECT_FLOAT_EQ(g.dry, c.dry) << c.mix;
        EXPECT_FLOAT_EQ(g.wet, c.wet) << c.mix;
    }
}

// Runs the arpeggiator on a tone while the song plays from `beats0`, one call per sample.
struct ArpRun {
    ArpState a = arp_state_new(RATE, 0);
    double beats = 0.0;
    std::vector<float> left, right;

    void play(const ArpSettings& s, std::size_t n, bool playing = true, float hz = 220.0f) {
        const double per_sample = 120.0 / 60.0 / RATE;
        for (std::size_t i = 0; i < n; ++i) {
            const float x = 0.3f * std::sin(2.0f * std::numbers::pi_v<float> * hz *
                                            static_cast<float>(left.size()) / RATE);
            const StereoSample y = arp_process(a, x, x, s, playing, beats, 120.0);
            left.push_back(y.left);
            right.push_back(y.right);
            beats += per_sample;
        }
    }
};

constexpr std::size_t STEP = 6000;  // a 1/16 step at 120 BPM

TEST(ArpClock, StepsTriggerAndTiesHold) {
    ArpSettings s = base_settings();
    s.source = ARP_CHORD;
    s.root = 0;
    s.octave = 3;
    s.chord = 5;
    ArpRun r;
    r.play(s, STEP / 2);
    EXPECT_EQ(r.a.voice_count, 1u);
    EXPECT_EQ(r.a.counter, 1u);
    EXPECT_FLOAT_EQ(r.a.target[0], 48.0f);
    r.play(s, STEP);
    EXPECT_EQ(r.a.shown_step, 1u);
    EXPECT_FLOAT_EQ(r.a.target[0], 52.0f);

    // A tied step holds its note into the next one.
    s.steps[1].tie = true;
    r.play(s, STEP);
    EXPECT_EQ(r.a.shown_step, 2u);
    EXPECT_EQ(r.a.counter, 2u);
    EXPECT_FLOAT_EQ(r.a.target[0], 52.0f);

    // A jump of the song position retriggers from the start of the walk.
    r.beats += 8.0;
    r.play(s, 1);
    EXPECT_EQ(r.a.counter, 1u);
    EXPECT_FLOAT_EQ(r.a.target[0], 48.0f);
}

TEST(ArpClock, ChordVoicesAndStoppedTransport) {
    ArpSettings s = base_settings();
    s.held = (NoteSet{1} << 60) | (NoteSet{1} << 64) | (NoteSet{1} << 67);
    s.dir = ARP_CHORD_DIR;
    s.voices = 4;
    ArpRun r;
    r.play(s, 100);
    EXPECT_EQ(r.a.voice_count, 3u);  // the pool has three notes

    // Stopping clears the voices; the phase runs on at the tempo and triggers again.
    const double phase = r.a.phase;
    r.play(s, 1, false);
    r.play(s, 2 * STEP, false);
    EXPECT_NEAR(r.a.phase, phase + (2.0 * STEP + 1.0) * 2.0 / RATE / 0.25, 1e-6);
    EXPECT_EQ(r.a.voice_count, 3u);
}

TEST(ArpClock, ShortGateNeverReachesFullLevel) {
    ArpSettings s = base_settings();
    s.source = ARP_CHORD;
    s.gate = 0.02f;  // 120 samples of a 6000-sample step
    s.atk_ms = 10.0f;
    s.steps[0].vel = 1.0f;
    ArpRun r;
    float peak = 0.0f;
    for (std::size_t i = 0; i < STEP; ++i) {
        r.play(s, 1);
        peak = std::max(peak, r.a.env[0]);
    }
    EXPECT_GT(peak, 0.05f);
    EXPECT_LT(peak, 0.5f);
}

TEST(ArpClock, BarGatePlaysEveryFourthBar) {
    ArpSettings s = base_settings();
    s.source = ARP_CHORD;
    s.bars = 2;
    ArpRun r;
    r.play(s, 3 * 4 * STEP * 4);  // three bars of four beats
    EXPECT_LT(r.a.gate_fade, 1e-3f);
    r.play(s, static_cast<std::size_t>(0.1f * RATE));  // into the fourth bar: open within ~20 ms
    EXPECT_GT(r.a.gate_fade, 0.99f);
}

TEST(ArpVoices, NaturalAndChopSingTheHeldNote) {
    for (std::uint8_t engine : {0, 1}) {
        ArpSettings s = base_settings();
        s.engine = engine;
        s.held = NoteSet{1} << 64;  // E4 over a sung A3
        for (ArpStep& st : s.steps) st.tie = true;
        ArpRun r;
        // The chop engine needs a syllable: sing, pause, then the step replays it.
        if (engine == 1) {
            r.play(s, static_cast<std::size_t>(0.6f * RATE));
            for (std::size_t i = 0; i < static_cast<std::size_t>(0.2f * RATE); ++i)
                arp_process(r.a, 0.0f, 0.0f, s, true, r.beats, 120.0);
            r.beats += 8.0;  // jump: a new trigger replays the capture
        }
        r.left.clear();
        r.play(s, static_cast<std::size_t>(0.25f * RATE));
        const double hz = test::measured_hz(std::span(r.left).subspan(r.left.size() / 2), RATE);
        EXPECT_NEAR(1200.0 * std::log2(hz / 329.63), 0.0, 30.0) << int(engine);
    }
}

TEST(ArpVoices, StepsAllocateNothingAndStayFinite) {
    ArpSettings s = base_settings();
    s.held = (NoteSet{1} << 60) | (NoteSet{1} << 67);
    s.voices = 4;
    s.spread = 1.0f;
    s.glide_ms = 30.0f;
    s.steps[1].glide = true;
    s.sib_pass = 1.0f;
    s.tone_hz = 3000.0f;
    ArpRun r;
    r.left.reserve(2 * STEP * 4);
    r.right.reserve(2 * STEP * 4);
    test::AllocationCounter counter;
    r.play(s, STEP * 4);
    s.engine = 1;
    r.play(s, STEP * 4);
    arp_state_reset(r.a);
    EXPECT_EQ(counter.count(), 0u);
    for (float y : r.left) ASSERT_TRUE(std::isfinite(y));
}

}  // namespace
}  // namespace keld
