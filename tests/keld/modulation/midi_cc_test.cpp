/*
 * Feeds MIDI controller bytes to midi_cc_to_value and checks the parameter value that comes back,
 * or the empty optional that means "leave the parameter alone". Relative encoders add a signed
 * tick count to the current value, while absolute knobs and switches map the byte onto the range
 * from min to max. The takeover modes also need the previous byte and a MidiTakeoverState. The
 * pick-up tests therefore keep one state across calls, because the engaged flag written by one
 * call decides how the next one behaves.
 */
#include "keld/modulation/midi_cc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace keld {
namespace {

using K = MidiValueKind;

// Takes v as the new controller byte and p as the one before it. The state is local and starts
// engaged, so whatever the call writes to it is lost; tests that follow the engaged flag call
// midi_cc_to_value directly with a state of their own.
std::optional<float> convert(K kind, std::uint32_t steps, std::uint8_t enc, std::uint8_t takeover, int v,
                             int p, float current, float min = 0.0f, float max = 1.0f) {
    MidiTakeoverState state{.engaged = true};
    return midi_cc_to_value(kind, steps, enc, takeover, static_cast<std::uint8_t>(v),
                            static_cast<std::uint8_t>(p), current, min, max, state);
}

TEST(MidiCcToValue, RelativeEncodersAndAbsoluteSwitches) {
    struct Case {
        const char* what;
        K kind;
        std::uint32_t steps;
        std::uint8_t enc;
        int v;
        float current, min, max;
        std::optional<float> want;
    };
    // A continuous parameter moves by ticks/127, so 2C 3 adds 3/127. A stepped one uses just the
    // sign: BO 66 is 66 - 64 = +2 ticks, yet 0.25 goes to 0.5, one step of four. Results stay
    // inside the slot range: 0.7 + 63/127 would be about 1.196 and ends at 0.8.
    const std::array cases{
        Case{"2C 127 is one step down", K::Continuous, 0, ENCODER_REL_2C, 127, 0.5f, 0, 1, 0.5f - 1.0f / 127},
        Case{"2C 0 does nothing", K::Continuous, 0, ENCODER_REL_2C, 0, 0.5f, 0, 1, std::nullopt},
        Case{"2C 3 up three", K::Continuous, 0, ENCODER_REL_2C, 3, 0.5f, 0, 1, 0.5f + 3.0f / 127},
        Case{"SB 65 is one step down", K::Continuous, 0, ENCODER_REL_SB, 65, 0.5f, 0, 1, 0.5f - 1.0f / 127},
        Case{"SB 64 does nothing", K::Continuous, 0, ENCODER_REL_SB, 64, 0.5f, 0, 1, std::nullopt},
        Case{"BO 64 does nothing", K::Stepped, 4, ENCODER_REL_BO, 64, 0.5f, 0, 1, std::nullopt},
        Case{"BO 66 moves an int one step", K::Stepped, 4, ENCODER_REL_BO, 66, 0.25f, 0, 1, 0.5f},
        Case{"BO 63 moves an int one step down", K::Stepped, 4, ENCODER_REL_BO, 63, 0.25f, 0, 1, 0.0f},
        Case{"no step count counts as one", K::Stepped, 0, ENCODER_REL_BO, 70, 0.0f, 0, 1, 1.0f},
        Case{"limited to the slot range", K::Continuous, 0, ENCODER_REL_BO, 127, 0.7f, 0.2f, 0.8f, 0.8f},
        Case{"reversed range: up lowers", K::Continuous, 0, ENCODER_REL_BO, 65, 0.5f, 1, 0,
             0.5f - 1.0f / 127},
        Case{"reversed range int", K::Stepped, 4, ENCODER_REL_BO, 65, 0.5f, 1, 0, 0.25f},
        Case{"relative switch up", K::Switch, 1, ENCODER_REL_BO, 65, 0.0f, 0.1f, 0.9f, 0.9f},
        Case{"relative switch down", K::Switch, 1, ENCODER_REL_2C, 127, 1.0f, 0.1f, 0.9f, 0.1f},
        Case{"unknown encoder", K::Continuous, 0, 4, 65, 0.5f, 0, 1, std::nullopt},
        Case{"ABS switch 63 is MIN", K::Switch, 1, ENCODER_ABS, 63, 1.0f, 0.2f, 0.7f, 0.2f},
        Case{"ABS switch 64 is MAX", K::Switch, 1, ENCODER_ABS, 64, 0.0f, 0.2f, 0.7f, 0.7f},
        Case{"ABS reversed", K::Continuous, 0, ENCODER_ABS, 127, 0.0f, 1, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = convert(c.kind, c.steps, c.enc, TAKEOVER_NONE, c.v, 0, c.current, c.min, c.max);
        // Has to be an ASSERT: if got held a value and want did not, the comparison below would
        // dereference an empty optional.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.want, 1e-6f);
        }
    }
}

TEST(MidiCcToValue, PickUpWaitsForTheControlToReachTheParameter) {
    MidiTakeoverState state;  // restored from the state: not engaged
    const float param = 0.8f;
    int prev = 0;
    // Passes the last byte along with the new one, since a crossing can only be seen between two
    // positions. The parameter stays at 0.8 throughout, so the knob alone closes the gap.
    auto send = [&](int v) {
        const auto r =
            midi_cc_to_value(K::Continuous, 0, ENCODER_ABS, TAKEOVER_PICK_UP, static_cast<std::uint8_t>(v),
                             static_cast<std::uint8_t>(prev), param, 0.0f, 1.0f, state);
        prev = v;
        return r;
    };
    // The highest of these is 80/127 = 0.63, still 0.17 short of the parameter, and no pair of
    // neighbours straddles 0.8.
    for (int v : {0, 20, 40, 60, 80}) EXPECT_FALSE(send(v).has_value()) << v;
    const auto crossed = send(110);  // from 0.63 to 0.87: crosses 0.8
    ASSERT_TRUE(crossed.has_value());
    EXPECT_NEAR(*crossed, 110.0f / 127, 1e-6f);
    EXPECT_TRUE(state.engaged);

    // The parameter followed; now the mouse moves it by more than 0.004: the knob lets go.
    const auto r =
        midi_cc_to_value(K::Continuous, 0, ENCODER_ABS, TAKEOVER_PICK_UP, 112, 110, 0.5f, 0, 1, state);
    // The last knob position, 110/127 = 0.866, no longer matches the parameter at 0.5. The move to
    // 112/127 = 0.882 neither crosses 0.5 nor comes near it, so the call releases the knob and
    // cannot pick up again at once.
    EXPECT_FALSE(r.has_value());
    EXPECT_FALSE(state.engaged);
}

TEST(MidiCcToValue, PickUpEngagesWithinItsWindow) {
    MidiTakeoverState state;
    // 101/127 = 0.7953: within 0.015 of 0.8 without crossing it
    const auto r =
        midi_cc_to_value(K::Continuous, 0, ENCODER_ABS, TAKEOVER_PICK_UP, 101, 100, 0.8f, 0, 1, state);
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(state.engaged);
    // Needs a fresh state because the first one is engaged by now. 98/127 = 0.772 lies 0.028 below
    // 0.8, outside the window, and 97 to 98 does not cross it.
    MidiTakeoverState far;
    EXPECT_FALSE(midi_cc_to_value(K::Continuous, 0, ENCODER_ABS, TAKEOVER_PICK_UP, 98, 97, 0.8f, 0, 1, far));
}

TEST(MidiCcToValue, PickUpKeepsFollowingAnIntegerThatSnapsToItsSteps) {
    // Snapping can leave the parameter up to 0.125 away from the knob: at v = 15 the knob is at
    // 0.118 while the parameter still sits at 0. A bare 0.004 comparison would take that for an
    // outside change and let go, so the check has to allow for the step size.
    MidiTakeoverState state{.engaged = true};
    float param = 0.0f;  // 4 steps: 0, 0.25, 0.5, 0.75, 1
    for (int v = 0; v <= 127; ++v) {
        const auto r =
            midi_cc_to_value(K::Stepped, 4, ENCODER_ABS, TAKEOVER_PICK_UP, static_cast<std::uint8_t>(v),
                             static_cast<std::uint8_t>(v == 0 ? 0 : v - 1), param, 0, 1, state);
        if (r) param = std::round(*r * 4.0f) / 4.0f;  // the framework snaps
    }
    EXPECT_EQ(param, 1.0f) << "the knob's sweep must carry the integer to its top step";
}

TEST(MidiCcToValue, ValueScalingGlidesThenMeets) {
    // Parameter at 0.8, knob from 31/127 to 43/127: an eighth of the knob's remaining travel,
    // so the parameter moves an eighth of its own: to 0.825.
    auto r = convert(K::Continuous, 0, ENCODER_ABS, TAKEOVER_SCALING, 43, 31, 0.8f);
    ASSERT_TRUE(r.has_value());
    EXPECT_NEAR(*r, 0.825f, 1e-5f);
    // at the knob's end the two meet
    r = convert(K::Continuous, 0, ENCODER_ABS, TAKEOVER_SCALING, 127, 120, 0.9f);
    // The knob covers all 7 of its remaining 7 positions, so the parameter covers all of its
    // remaining 0.1.
    EXPECT_NEAR(*r, 1.0f, 1e-6f);
    // turning down scales toward 0
    r = convert(K::Continuous, 0, ENCODER_ABS, TAKEOVER_SCALING, 50, 100, 0.6f);
    EXPECT_NEAR(*r, 0.3f, 1e-5f) << "half the knob's way down moves half the parameter's";
    // knob on the parameter's position: 1:1
    r = convert(K::Continuous, 0, ENCODER_ABS, TAKEOVER_SCALING, 64, 10, 64.0f / 127 + 0.005f);
    // The parameter is only 0.005 from the new knob position, so the result is the knob's own
    // value and not a scaled move from 10 to 64.
    EXPECT_NEAR(*r, 64.0f / 127, 1e-6f);
    EXPECT_FALSE(convert(K::Continuous, 0, ENCODER_ABS, TAKEOVER_SCALING, 50, 50, 0.8f)) << "no move";
    // With min equal to max there is no width to scale within, and the result must be that single
    // value rather than a division by zero.
    EXPECT_EQ(convert(K::Continuous, 0, ENCODER_ABS, TAKEOVER_SCALING, 50, 10, 0.4f, 0.3f, 0.3f), 0.3f);
}

}  // namespace
}  // namespace keld
