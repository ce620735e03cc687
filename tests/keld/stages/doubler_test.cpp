// The doubler: a voice at octave 0 is a pure delay, octaves and character shift pitch and tone as
// set, the low cuts take their slopes, random offsets move per phrase, and the room and motion
// stay finite.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "keld/stages/space/doubler.h"
#include "stage_signals.h"

namespace keld {
namespace {

using test_signals::Noise;
using test_signals::RATE;
using test_signals::sine;

// Neither cut filters at this value: LowCutSlopes expects 50 Hz to pass within 0.05 dB although
// the cut is set to 200 Hz.
constexpr std::uint64_t NO_FILTER = 4;  // a slope outside 0 .. 3

// Voice 1 alone, centred, no modulation, no filters.
Settings one_voice() {
    // Fields not set here keep their value-initialised defaults, so a test turns on just the
    // feature it measures.
    Settings s{};
    s.dbl_on = true;
    s.doubler = 1.0f;
    s.dbl_sec = 1.0f;
    s.dbl_lc_slope = s.dbl_hc_slope = NO_FILTER;
    s.dbl_lc = 20.0f;
    s.dbl_hc = 20000.0f;
    s.dbl_voices[0] = {.on = true, .delay_ms = 10.0f};
    return s;
}

// Calls doubler_block once, then ticks through the whole input, so the settings must not change
// within one call. The state belongs to the caller: a second call on the same `d` carries on where
// the first stopped, which the random-offset test relies on. The peak is collected only because
// doubler_tick needs somewhere to put it.
std::vector<StereoSample> run(DoublerState& d, const Settings& s, const std::vector<float>& in) {
    doubler_block(d, s, 0.0);
    std::vector<StereoSample> out;
    float peak = 0.0f;
    for (float x : in) out.push_back(doubler_tick(d, s, x, peak));
    return out;
}

// Amplitude of `hz` over the last `n` samples of the left channel.
double amplitude(const std::vector<StereoSample>& y, double hz, std::size_t n) {
    // Correlates the signal with a cosine and a sine at `hz`, so the result does not depend on the
    // phase the voice's delay leaves. The window should hold whole cycles, or other frequencies
    // leak in: 400 Hz over 24000 samples at 48 kHz is exactly 200 cycles.
    double re = 0.0, im = 0.0;
    // `n` must not exceed y.size(), since the unsigned subtraction would wrap. Measuring only the
    // tail leaves out the initial silence and the filters settling.
    for (std::size_t i = y.size() - n; i < y.size(); ++i) {
        const double w = 2.0 * 3.141592653589793 * hz * static_cast<double>(i) / RATE;
        re += y[i].left * std::cos(w);
        im += y[i].left * std::sin(w);
    }
    // A sine of amplitude 0.5 gives a correlation of 0.5 n / 2, so the factor 2 / n brings back
    // 0.5.
    return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(n);
}

std::vector<float> tone(float hz, std::size_t n, float amp = 0.5f) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = sine(hz, i, amp);
    return v;
}

TEST(Doubler, VoiceOneAtOctaveZeroIsAPureDelay) {
    // d = 10 ms = 480 samples, plus half the 40 ms window: a read 1440 samples back, which is the
    // input of 1439 samples before, at the constant-power centre gain.
    DoublerState d = doubler_new(RATE);
    Noise noise;
    std::vector<float> in(6000);
    for (float& x : in) x = noise.next(0.5f);
    const auto out = run(d, one_voice(), in);
    constexpr std::size_t LAG = 480 + 960 - 1;
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Until the read position reaches the first input sample the output has to be silence, so
        // a new state must start with an empty delay line.
        const float want = i >= LAG ? 0.70710677f * in[i - LAG] : 0.0f;
        ASSERT_NEAR(out[i].left, want, 1e-6f) << "at " << i;
        ASSERT_NEAR(out[i].right, want, 1e-6f) << "at " << i;
    }
}

TEST(Doubler, OctavesShiftThePitch) {
    struct Case {
        std::int32_t octave;
        double want_hz;
    };
    // Each octave doubles or halves the 400 Hz input. Octave -5 is expected at 100 Hz, the same as
    // -2, so values below the range act as two octaves down.
    constexpr std::array cases{Case{1, 800}, Case{2, 1600}, Case{-1, 200}, Case{-2, 100}, Case{-5, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.octave);
        DoublerState d = doubler_new(RATE);
        Settings s = one_voice();
        s.dbl_voices[0].octave = c.octave;
        const auto out = run(d, s, tone(400.0f, 48000));
        const double at_target = amplitude(out, c.want_hz, 24000);
        // A lossless voice would measure 0.5 x 0.707 = 0.35; the bar at 0.2 leaves room for what
        // the pitch shift loses.
        EXPECT_GT(at_target, 0.2) << "little at " << c.want_hz << " Hz";
        EXPECT_LT(amplitude(out, 400.0, 24000), 0.3 * at_target) << "the input pitch dominates";
    }
}

TEST(Doubler, CharacterTiltsTheVoice) {
    struct Case {
        float character, hz, want_db, tol_db;
    };
    // Positive character lowers the bass and lifts the treble, and negative character mirrors it
    // with the same sizes. The 0.005 case has a far tighter tolerance because so small a setting
    // must leave the voice flat.
    constexpr std::array cases{
        Case{6.0f, 100.0f, -6.0f, 0.5f},     Case{6.0f, 12000.0f, 10.0f, 0.5f},
        Case{-6.0f, 100.0f, 6.0f, 0.5f},     Case{-6.0f, 12000.0f, -10.0f, 0.5f},
        Case{0.005f, 12000.0f, 0.0f, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.character << " at " << c.hz << " Hz");
        DoublerState d = doubler_new(RATE);
        Settings s = one_voice();
        s.dbl_voices[0].character = c.character;
        const auto out = run(d, s, tone(c.hz, 24000));
        // The reference is the tone's 0.5 amplitude times the centre pan gain, so 0 dB means the
        // voice passed unchanged.
        const double db = 20.0 * std::log10(amplitude(out, c.hz, 9600) / (0.5 * 0.70710677));
        EXPECT_NEAR(db, c.want_db, c.tol_db);
    }
}

TEST(Doubler, LowCutSlopes) {
    // 200 Hz low cut heard at 50 Hz: a one-pole per voice, or 2, 4 or 8 poles on the sum.
    struct Case {
        std::uint64_t slope;
        double want_db, tol_db;
    };
    // 50 Hz is a quarter of the cut, two octaves below it, where each steep pole takes about 12
    // dB: two poles give -24.1 and four give -48.2. The one-pole is still bending there, so its
    // value is computed exactly, about -12.3 dB.
    const std::array cases{Case{0, 20.0 * std::log10(50.0 / std::hypot(50.0, 200.0)), 0.5},
                           Case{1, -24.1, 0.5}, Case{2, -48.2, 1.0}, Case{NO_FILTER, 0.0, 0.05}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slope);
        DoublerState d = doubler_new(RATE);
        Settings s = one_voice();
        s.dbl_lc_slope = c.slope;
        s.dbl_lc = 200.0f;
        const auto out = run(d, s, tone(50.0f, 48000));
        const double db = 20.0 * std::log10(amplitude(out, 50.0, 24000) / (0.5 * 0.70710677));
        EXPECT_NEAR(db, c.want_db, c.tol_db);
    }
}

TEST(Doubler, RandomOffsetsMoveOnlyAtPhraseStarts) {
    DoublerState d = doubler_new(RATE);
    Settings s = one_voice();
    s.dbl_rand = 10.0f;
    for (DblVoice& v : s.dbl_voices) v = {.on = true, .delay_ms = 20.0f};
    // Silence long enough for a phrase gap, then a voiced sample: new targets in [-10, 10).
    std::vector<float> in(9000, 0.0f);
    // This is the only voiced sample, and the last one, so the targets read below were drawn at
    // the phrase start itself.
    in.back() = 0.5f;
    run(d, s, in);
    std::array<float, DOUBLER_VOICES> first{};
    for (std::size_t k = 0; k < DOUBLER_VOICES; ++k) {
        first[k] = d.voices[k].offset_target;
        EXPECT_GE(first[k], -10.0f);
        EXPECT_LT(first[k], 10.0f);
    }
    // Every voice has the same settings, so differing targets show that the voices draw
    // separately.
    EXPECT_NE(first[0], first[1]);
    // Singing on without a gap keeps them.
    run(d, s, tone(300.0f, 4800));
    // The second run also called doubler_block again, so this shows that a new block alone does
    // not redraw the targets either.
    for (std::size_t k = 0; k < DOUBLER_VOICES; ++k) EXPECT_EQ(d.voices[k].offset_target, first[k]);
    // Turning the amount to zero has to clear the targets within ten samples, without waiting for
    // a phrase gap.
    s.dbl_rand = 0.0f;
    run(d, s, tone(300.0f, 10));
    for (const auto& v : d.voices) EXPECT_EQ(v.offset_target, 0.0f);
}

TEST(Doubler, EveryPlacementStaysFiniteAndOffIsSilent) {
    Settings s = one_voice();
    s.dbl_lc_slope = 3;
    s.dbl_hc_slope = 2;
    s.dbl_lc_reso = 0.5f;
    s.dbl_hc = 8000.0f;
    s.dbl_room_m = 12.0f;
    s.dbl_motion_size = 0.8f;
    s.dbl_motion_rate = 6;
    // The voices differ in pan, delay and octave, from voice 0 at -0.9, 15 ms and octave -2
    // upwards, so shifted voices and the unshifted voice 2 are mixed in the same output.
    for (std::size_t k = 0; k < DOUBLER_VOICES; ++k)
        s.dbl_voices[k] = {.on = true,
                           .gain_db = -3.0f,
                           .pan = 0.6f * static_cast<float>(k) - 0.9f,
                           .delay_ms = 15.0f + 5.0f * static_cast<float>(k),
                           .detune_cents = 9.0f,
                           .depth = 0.5f,
                           .rate = 0.7f,
                           .octave = static_cast<std::int32_t>(k) - 2,
                           .character = 3.0f,
                           .behind = 0.7f,
                           .front = 0.2f,
                           .z = 0.3f};
    Noise noise;
    std::vector<float> in(4800);
    for (float& x : in) x = noise.next(0.5f);
    for (std::uint64_t room = 0; room <= 6; ++room) {
        for (const bool three_d : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "room " << room << " 3D " << three_d);
            DoublerState d = doubler_new(RATE);
            s.dbl_room = room;
            s.dbl_3d = three_d;
            // Tying the motion to the room, 2 to 8 for rooms 0 to 6, tries a different motion with
            // each room without a further loop.
            s.dbl_motion = room + 2;
            float energy = 0.0f;
            for (int block = 0; block < 4; ++block) {
                // The last argument moves on by 0.5 per block, so the motion is set up from a new
                // value each time while the state carries over.
                doubler_block(d, s, 0.5 * block);
                float peak = 0.0f;
                for (float x : in) {
                    const StereoSample y = doubler_tick(d, s, x, peak);
                    ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right));
                    energy += y.left * y.left + y.right * y.right;
                }
            }
            // Silence is finite too, so the energy check keeps a mute placement from passing.
            EXPECT_GT(energy, 1.0f);
        }
    }
    DoublerState d = doubler_new(RATE);
    // dbl_on is still true here: an amount this small must count as off by itself, with exact
    // zeros and not merely a very quiet voice.
    s.doubler = 0.001f;
    for (const StereoSample& y : run(d, s, in)) ASSERT_EQ(y.left, 0.0f);
    EXPECT_EQ(d.voices[0].lfo, 0.0f) << "an off doubler stands still";
}

}  // namespace
}  // namespace keld
