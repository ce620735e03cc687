/*
 * Drives eval_mod_sources one audio chunk at a time and checks the modulation source values it
 * leaves in ModEngineState. A test sets config and input on a Runner, runs some seconds at a fixed
 * vocal level, then reads the state. Phases, envelopes and the retrigger reference live in that
 * state and carry over from one run to the next, so the order of runs within a test matters. The
 * in_use mask tells the engine which sources are wanted; several tests pass an empty mask to show
 * which sources update regardless.
 */
#include "keld/modulation/mod_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace keld {
namespace {

// At 48 kHz a chunk lasts 1.333 ms, so 75 chunks are exactly 0.1 s and the durations used below
// mostly come out as whole chunks.
constexpr std::size_t CHUNK = 64;
constexpr float RATE = 48000.0f;

// Indexes the array directly by source id, so ids must be below MOD_SOURCE_COUNT.
std::array<bool, MOD_SOURCE_COUNT> using_sources(std::initializer_list<std::uint8_t> ids) {
    std::array<bool, MOD_SOURCE_COUNT> in_use{};
    for (auto id : ids) in_use[id] = true;
    return in_use;
}

// Runs `seconds` of chunks with a constant vocal level, keeping the song position moving.
struct Runner {
    ModEngineState state;
    ModConfig config;
    ModInput input;
    std::vector<float> left = std::vector<float>(CHUNK, 0.0f);
    std::vector<float> right = std::vector<float>(CHUNK, 0.0f);

    // The input refers to the two buffers rather than holding samples of its own, which is why
    // run_chunks can refill them in place and the engine sees the new level. Resizing them, or
    // copying a Runner, would leave the input pointing at the wrong memory.
    Runner() {
        mod_config_fill_defaults(config);
        input.vocal_left = left;
        input.vocal_right = right;
    }
    void run(double seconds, float level, const std::array<bool, MOD_SOURCE_COUNT>& in_use) {
        // Rounds to the nearest chunk, so run(CHUNK / RATE, ...) is exactly one chunk and
        // run(0.004, ...) is three.
        run_chunks(static_cast<int>(std::lround(seconds * RATE / CHUNK)), level, in_use);
    }
    void run_chunks(int chunks, float level, const std::array<bool, MOD_SOURCE_COUNT>& in_use) {
        std::fill(left.begin(), left.end(), level);
        // The right channel is the left one inverted. The two would cancel in a plain sum, so the
        // level tests pass only if the followers measure level without adding the channels first.
        std::fill(right.begin(), right.end(), -level);
        for (int i = 0; i < chunks; ++i) {
            eval_mod_sources(state, config, input, CHUNK, in_use);
            // Position counts quarter-note beats and is that of the chunk's start, so it moves on
            // after the evaluation. At 120 BPM a chunk is 2 * 64 / 48000 = 0.00267 beats. It
            // advances even while playing is false.
            input.position += input.tempo / 60.0 * CHUNK / RATE;
        }
    }
};

TEST(ModSourcesEval, SyncedLfoRunsOnTempoWhenStoppedAndFollowsTheSongWhenPlaying) {
    Runner r;
    r.input.tempo = 120.0f;
    const auto lfo1 = using_sources({LFO_SOURCE_IDS[0]});
    r.run(1.0, 0.0f, lfo1);
    EXPECT_NEAR(r.state.lfo_phase[0], 2.0, 1e-9) << "1/4 at 120 BPM: two cycles per second";
    EXPECT_EQ(r.state.lfo_phase[1], 0.0) << "an LFO not in use does not move";

    r.input.playing = true;
    r.input.position = 37.0;  // the song jumped
    eval_mod_sources(r.state, r.config, r.input, CHUNK, lfo1);
    // The engine evaluates an LFO at the end of the chunk, so the expected phase is the start
    // position plus one chunk of beats.
    const double end = 37.0 + 2.0 * CHUNK / RATE;
    EXPECT_NEAR(r.state.lfo_phase[0], end, 1e-9) << "locked to the song position";
    EXPECT_NEAR(r.state.values[LFO_SOURCE_IDS[0]], std::sin(2.0 * M_PI * end), 1e-4);

    r.config.lfo[0].div = 2;  // 1 Bar
    eval_mod_sources(r.state, r.config, r.input, CHUNK, lfo1);
    // The direct call did not move the position, so the end is the same. One bar is four beats,
    // which makes the phase a quarter of the beat position.
    EXPECT_NEAR(r.state.lfo_phase[0], end / 4.0, 1e-9);
}

TEST(ModSourcesEval, FreeLfoRatesAreLimited) {
    struct Case {
        float hz;
        double want_cycles;
    };
    // Rates are held between 0.01 and 40 Hz. One second therefore gives 40 cycles for 100 Hz, and
    // 0 Hz still creeps by a hundredth of a cycle instead of stopping.
    constexpr std::array cases{Case{3.0f, 3.0}, Case{100.0f, 40.0}, Case{0.0f, 0.01}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hz);
        Runner r;
        r.config.lfo[5].sync = false;
        r.config.lfo[5].hz = c.hz;
        r.run(1.0, 0.0f, using_sources({LFO_SOURCE_IDS[5]}));
        EXPECT_NEAR(r.state.lfo_phase[5], c.want_cycles, 1e-9);
    }
}

TEST(ModSourcesEval, LfosBeyondTheListPlayTheFallback) {
    Runner r;
    // The last LFO now has no entry in the list, yet must still run: half a second at 120 BPM is
    // one beat, hence one full 1/4 cycle, where a sine is back at 0.
    r.config.lfo.resize(2);
    r.config.ccs.clear();
    r.state.cc[74] = 0.6f;
    r.state.cc[73] = 0.3f;  // 71 + 2: MIDI CC 4 when ccs is empty
    r.run(0.5, 0.0f, using_sources({LFO_SOURCE_IDS[15]}));
    EXPECT_NEAR(r.state.lfo_phase[15], 1.0, 1e-9) << "1/4 at the default 120 BPM";
    EXPECT_NEAR(r.state.values[LFO_SOURCE_IDS[15]], 0.0f, 1e-5f) << "a sine";
    EXPECT_FLOAT_EQ(r.state.values[CC_SOURCE_IDS[0]], 0.6f);
    EXPECT_FLOAT_EQ(r.state.values[CC_SOURCE_IDS[3]], 0.3f);
}

TEST(ModSourcesEval, RetriggerReArmsOnlyAfterTheLevelFalls8dBBelowTheSensitivity) {
    Runner r;
    LfoDef& lfo = r.config.lfo[0];
    lfo.sync = false;
    lfo.hz = 1.0f;
    lfo.retrig = true;
    lfo.shape = SHAPE_RAMP_UP;
    lfo.phase = 0.25f;
    const auto in_use = using_sources({LFO_SOURCE_IDS[0]});
    const float loud = 0.1f;                             // -20 dB, above the -34 dB sensitivity
    const float between = std::pow(10.0f, -39.0f / 20);  // below it, but by less than 8 dB
    const float quiet = std::pow(10.0f, -50.0f / 20);

    // A quiet lead-in, so that the next loud chunk counts as a word start. A reference of 0 means
    // no retrigger has happened yet.
    r.run(0.3, quiet, in_use);
    EXPECT_EQ(r.state.lfo_retrig_ref[0], 0.0);
    r.run(CHUNK / RATE, loud, in_use);
    // The free phase keeps counting and the retrigger only stores its value as the reference. At 1
    // Hz, phase equals seconds, so the reference is 0.3 plus one chunk.
    const double first = r.state.lfo_retrig_ref[0];
    EXPECT_NEAR(first, 0.3 + CHUNK / RATE, 1e-6) << "the word start restarts the cycle";
    EXPECT_NEAR(r.state.values[0], 2.0f * 0.25f - 1.0f, 1e-6f) << "at its phase offset";
    // The display phase leaves the offset out: it reads 0 here although the shape is being played
    // from 0.25.
    EXPECT_NEAR(lfo_display_phase(r.state, 0), 0.0f, 1e-6f);

    // Re-arming needs a level below -34 - 8 = -42 dB. -39 dB does not get there, while -50 dB
    // further down does.
    r.run(0.3, between, in_use);
    r.run(0.1, loud, in_use);
    EXPECT_EQ(r.state.lfo_retrig_ref[0], first) << "not re-armed: the level only fell by 5 dB";

    r.run(0.3, quiet, in_use);
    r.run(0.1, loud, in_use);
    EXPECT_GT(r.state.lfo_retrig_ref[0], first) << "re-armed after falling 16 dB";

    lfo.retrig = false;
    // One evaluation with retrigger switched off is enough to clear the reference.
    r.run(CHUNK / RATE, quiet, in_use);
    EXPECT_EQ(r.state.lfo_retrig_ref[0], 0.0);
}

TEST(ModSourcesEval, FollowersOnsetAndOffList) {
    Runner r;
    const auto in_use = using_sources({SRC_VOCAL_ENVELOPE, SRC_ONSET});
    // The envelope maps -45..-9 dB to 0..1, so -27 dB gives 18/36 = 0.5. The onset is read after
    // three chunks, 4 ms, just past its rise.
    r.run(0.004, std::pow(10.0f, -27.0f / 20), in_use);  // halfway between -45 and -9 dB
    EXPECT_NEAR(r.state.values[SRC_ONSET], 1.0f, 0.01f) << "rises to 1 within 3 ms of the word start";
    r.run(0.256, std::pow(10.0f, -27.0f / 20), in_use);
    EXPECT_NEAR(r.state.values[SRC_ONSET], 0.01f, 0.001f) << "falls to 1 % in 260 ms";
    // Brings the total to 0.5 s so that the envelope has time to settle before it is compared.
    r.run(0.24, std::pow(10.0f, -27.0f / 20), in_use);
    EXPECT_NEAR(r.state.values[SRC_VOCAL_ENVELOPE], 0.5f, 0.01f);

    r.config.off = {SRC_VOCAL_ENVELOPE, 200};
    r.run(0.1, 0.5f, in_use);
    EXPECT_EQ(r.state.values[SRC_VOCAL_ENVELOPE], 0.0f) << "a switched-off source reads 0";
    // The follower state is kept apart from the published value, so switching a source off zeroes
    // its output without resetting the envelope.
    EXPECT_GT(r.state.vocal_env, 0.1f) << "while its follower keeps running";
}

TEST(ModSourcesEval, BeatFollowerDecaysWithoutSidechainAndBadSamplesAreSilence) {
    Runner r;
    std::vector<float> side(CHUNK, 0.5f);
    r.input.has_sidechain = true;
    r.input.side_left = side;
    const auto in_use = using_sources({SRC_BEAT_FOLLOWER});
    r.run(0.2, 0.0f, in_use);
    EXPECT_FLOAT_EQ(r.state.values[SRC_BEAT_FOLLOWER], 1.0f);
    r.input.has_sidechain = false;
    r.run(0.5, 0.0f, {});  // decays even without the per-sample pass
    EXPECT_LT(r.state.values[SRC_BEAT_FOLLOWER], 0.5f);

    // Written after the runs and followed by a direct call, because run would overwrite the
    // sample. A NaN that got into the recursive envelope would stay there for good.
    r.left[3] = std::nanf("");
    eval_mod_sources(r.state, r.config, r.input, CHUNK, using_sources({SRC_VOCAL_ENVELOPE}));
    EXPECT_TRUE(std::isfinite(r.state.vocal_env));
}

TEST(ModSourcesEval, PitchFollowerHoldsBetweenWords) {
    Runner r;
    r.config.pitch_smooth = 0.0f;
    r.input.voiced = true;
    r.input.sung_note = 66.0f;  // three quarters of 48..72
    // Smoothing is 0, so the value arrives at once: (66 - 48) / 24 = 0.75. The mask is empty, yet
    // the pitch follower still updates.
    r.run(0.01, 0.0f, {});
    EXPECT_FLOAT_EQ(r.state.values[SRC_PITCH_FOLLOWER], 0.75f);
    r.input.voiced = false;
    // This note would read 2/24 = 0.083 if it were followed; with voiced false the last sung value
    // has to stay.
    r.input.sung_note = 50.0f;
    r.run(0.1, 0.0f, {});
    EXPECT_FLOAT_EQ(r.state.values[SRC_PITCH_FOLLOWER], 0.75f);
}

TEST(ModSourcesEval, RandomJumpsOrGlides) {
    for (const float smooth : {0.0f, 0.5f}) {
        SCOPED_TRACE(smooth);
        Runner r;
        r.config.rand_sync = false;
        r.config.rand_hz = 10.0f;  // a step every 0.1 s
        r.config.rand_smooth = smooth;
        // 10 Hz: a step every 75 chunks
        r.run_chunks(74, 0.0f, {});
        EXPECT_EQ(r.state.values[SRC_RANDOM], 0.0f);
        // Ends at chunk 76, one past the step at 75, so rounding in the phase cannot decide
        // whether the step has happened.
        r.run_chunks(2, 0.0f, {});
        const float target = r.state.rand_target;
        // A target of 0 would let the glide checks below pass without any movement.
        ASSERT_NE(target, 0.0f);
        if (smooth == 0.0f) {
            EXPECT_EQ(r.state.values[SRC_RANDOM], target) << "jumps at the step";
        }
        // Now at chunk 90, 15 after the step, which is 0.2 of it. The glide takes half a step, so
        // t = 0.2 / 0.5 = 0.4.
        r.run_chunks(14, 0.0f, {});  // a fifth into the step
        if (smooth > 0.0f) {
            EXPECT_NEAR(r.state.values[SRC_RANDOM], target * 0.352f, 0.01f) << "t = 0.4: 0.4^2 (3 - 0.8)";
        }
        // Chunk 120 is 0.6 into the step, past the end of the glide at 0.5 and before the next
        // step.
        r.run_chunks(30, 0.0f, {});
        EXPECT_FLOAT_EQ(r.state.values[SRC_RANDOM], target) << "arrived after the glide";
        EXPECT_GE(target, -1.0f);
        EXPECT_LE(target, 1.0f);
    }
}

TEST(ModSourcesEval, StepSequencerStepsAndGlides) {
    Runner r;
    r.input.playing = true;
    const auto seq1 = using_sources({SEQ_SOURCE_IDS[0]});
    // default sequencer 1: "Gate 1/8" in 1/16 steps: 1, 0, 1, 0, ...
    struct Case {
        double end_beats;
        float want;
    };
    // A 1/16 step is 0.25 beats, so 0.6 falls in step 2 (value 1) and 4.3 in step 17 (value 0).
    // -0.2 lies before the song start and has to wrap round to the last step, not index below
    // zero.
    constexpr std::array cases{Case{0.1, 1.0f}, Case{0.3, 0.0f}, Case{0.6, 1.0f}, Case{4.3, 0.0f},
                               Case{-0.2, 0.0f}};
    const double chunk_beats = 2.0 * CHUNK / RATE;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end_beats);
        // Starts one chunk early, since the sequencer is read at the chunk's end.
        r.input.position = c.end_beats - chunk_beats;
        eval_mod_sources(r.state, r.config, r.input, CHUNK, seq1);
        EXPECT_NEAR(r.state.values[SEQ_SOURCE_IDS[0]], c.want, 1e-5f);
        EXPECT_GE(r.state.seq_position[0], 0.0);
    }

    // sequencer 2: "Ramp Up" in 1/8 steps, glide 0.25: halfway through the glide into step 3
    r.input.position = 1.5 + 0.5 * 0.125 - chunk_beats;
    eval_mod_sources(r.state, r.config, r.input, CHUNK, using_sources({SEQ_SOURCE_IDS[1]}));
    // Step n of the ramp is n/15. Halfway through the glide from 2/15 to 3/15 gives 2.5/15.
    EXPECT_NEAR(r.state.values[SEQ_SOURCE_IDS[1]], 2.5f / 15.0f, 1e-4f);

    r.config.seq[0].steps = 0;  // counts as one step: the first value forever
    // With the default pattern this position would fall in step 29, an odd one with value 0, so
    // reading 1 shows that the step count took effect.
    r.input.position = 7.3;
    eval_mod_sources(r.state, r.config, r.input, CHUNK, seq1);
    EXPECT_FLOAT_EQ(r.state.values[SEQ_SOURCE_IDS[0]], 1.0f);
    EXPECT_EQ(r.state.values[SEQ_SOURCE_IDS[2]], 0.0f) << "a sequencer not in use reads 0";
}

TEST(ModSourcesEval, ControlSourcesAreClamped) {
    Runner r;
    r.input.macros = {2.0f, -1.0f, 0.5f, 0, 0, 0, 0, 0.25f};
    r.input.morph_x = 1.5f;
    r.input.arp_gate = 0.7f;
    // Pitch bend is stored from 0 upward but published as bipolar, so a stored 0 reads -1. The
    // macros and the morph position are cut to 0..1 instead.
    r.state.pitch_bend = 0.0f;
    r.state.mod_wheel = 0.4f;
    r.run(0.01, 0.0f, {});
    EXPECT_EQ(r.state.values[MACRO_SOURCE_IDS[0]], 1.0f);
    EXPECT_EQ(r.state.values[MACRO_SOURCE_IDS[1]], 0.0f);
    EXPECT_EQ(r.state.values[MACRO_SOURCE_IDS[7]], 0.25f);
    EXPECT_EQ(r.state.values[SRC_MORPH_X], 1.0f);
    EXPECT_EQ(r.state.values[SRC_PITCH_BEND], -1.0f);
    EXPECT_EQ(r.state.values[SRC_MOD_WHEEL], 0.4f);
    EXPECT_EQ(r.state.values[SRC_ARP_GATE], 0.7f);
}

}  // namespace
}  // namespace keld
