#include "keld/stages/rack/rack.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <ranges>
#include <span>
#include <thread>
#include <vector>

#include "keld/stages/rack/rack_catalogue.h"
#include "keld/stages/rack/rack_divisions.h"
#include "keld/stages/rack/rack_text.h"
#include "support/alloc_counter.h"
#include "support/signal_measures.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;

SlotSettings slot(std::uint64_t kind, float knob = 0.3f) {
    return {.kind = kind,
            .on = true,
            .mix = 1.0f,
            .a = knob,
            .b = knob,
            .c = knob,
            .d = 0.5f,
            .e = 0.5f,
            .f = 0.5f};
}

bool ring_silent(const DelayRing& ring) {
    for (float x : ring.buffer)
        if (x != 0.0f) return false;
    return true;
}

TEST(RackText, ValueTextsFollowEachEffectsRule) {
    struct Case {
        std::uint64_t kind, slot;
        float value;
        std::string_view want;
    };
    constexpr std::array cases{
        Case{2, 3, 0.5f, "Sine"},
        Case{5, 1, 0.5f, "Right"},
        Case{18, 2, 0.01f, "Off"},
        Case{30, 0, 0.0f, "Follows voice"},
        Case{11, 0, 0.5f, "C4"},
        Case{0, 0, 0.37f, "37%"},
        Case{33, 2, 0.5f, "50%"},
        Case{1, 5, 0.5f, "Flat"},
        Case{1, 5, 1.0f, "Bright 100"},
        Case{1, 5, 0.25f, "Dark 50"},
        Case{6, 4, 0.75f, "150%"},
        Case{6, 5, 1.0f, "+12.0 dB"},
        Case{6, 5, 0.0f, "-12.0 dB"},
        Case{3, 5, 0.5f, "Off"},
        Case{3, 5, 0.0f, "-100%"},
        Case{12, 0, 1.0f, "20.0k"},
        Case{12, 0, 0.0f, "20 Hz"},
        Case{9, 0, 13.0f / 18.0f, "1/4"},
        Case{21, 5, 0.2f, "Mono"},
        Case{21, 5, 0.9f, "Swap L/R"},
        Case{15, 4, 1.0f, "Ping-pong 100%"},
        Case{28, 3, 1.0f, "12"},
        Case{26, 2, 1.0f, "Warm"},
        Case{24, 4, 1.0f, "1 Bar"},
        Case{30, 3, 0.0f, "8 bands"},
        Case{13, 0, 0.5f, "I"},
        Case{7, 0, 0.5f, "1/4"},
        Case{31, 4, 0.5f, "Forward"},
        Case{14, 0, 1.0f, "+24 st"},
        Case{5, 4, 0.0f, "L100"},
        Case{2, 3, 2.0f, "Square"},
        Case{0, 0, NAN, "0%"},
        Case{27, 3, 0.5f, "3"},
        Case{1, 4, 1.0f, "3.20 ms"},
        Case{9, 3, 0.5f, "2.0 ms"},
        Case{5, 0, 0.5f, "20.0 ms"},
        Case{1, 2, 1.0f, "+95%"},
        Case{28, 4, 1.0f, "86°"},
        Case{26, 3, 1.0f, "x4.00"},
        Case{8, 3, 0.9f, "Slow, then quick"},
        Case{29, 0, 0.0f, "Slow 0.8 Hz"},
        Case{24, 0, 0.5f, "-18 dB"},
        Case{24, 1, 1.0f, "810 ms"},
        Case{18, 2, 0.5f, "170 Hz"},
        Case{6, 0, 1.0f, "2.0 bits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("kind {} knob {} value {}", c.kind, c.slot, c.value));
        EXPECT_EQ(rack_param_text(c.kind, c.slot, c.value), c.want);
    }
}

// A text that keeps f32 steps of its own (a range in ms where the effect takes seconds) must still
// stand for the value the effect takes: the two differ by the unit alone.
TEST(RackCatalogue, ShownTextsReadTheEffectsValues) {
    for (const RackEffect& effect : RACK_CATALOGUE) {
        for (const RackKnob& knob : effect.knobs) {
            if (!knob.text.shown) continue;
            SCOPED_TRACE(fmt::format("{} {}", effect.name, knob.name));
            const float unit =
                knob_curve_value(*knob.text.shown, 1.0f) * knob.text.display / rack_knob_value(knob, 1.0f);
            EXPECT_TRUE(std::ranges::any_of(std::array{100.0f, 360.0f, 1000.0f}, [unit](float u) {
                return std::fabs(unit / u - 1.0f) < 1e-5f;
            })) << unit;
            for (int i = 0; i <= 20; ++i) {
                const float v = static_cast<float>(i) / 20.0f;
                EXPECT_NEAR(knob_curve_value(*knob.text.shown, v) * knob.text.display,
                            rack_knob_value(knob, v) * unit,
                            1e-5f * std::fabs(rack_knob_value(knob, v) * unit));
            }
        }
    }
}

TEST(RackDivisions, SnapToTheNearestRow) {
    EXPECT_EQ(division_beats(13.0f / 18.0f).beats, 1.0f);
    EXPECT_EQ(division_beats(-3.0f).index, 0u);
    EXPECT_EQ(division_beats(0.5f / 18.0f).index, 0u);  // a tie keeps the lower row
    EXPECT_EQ(division_beats(1.0f).beats, 4.0f);
}

TEST(Rack, IdleSlotsAndZeroMixesPassTheInputExactly) {
    struct Case {
        std::string_view name;
        SlotSettings slot;
        bool rack_on;
        float rack_mix;
    };
    SlotSettings off = slot(1);
    off.on = false;
    SlotSettings empty = slot(0);
    SlotSettings dry = slot(27);
    dry.mix = 0.0f;
    const std::array cases{Case{"slot off", off, true, 1.0f}, Case{"empty slot", empty, true, 1.0f},
                           Case{"slot mix 0", dry, true, 1.0f}, Case{"rack off", slot(1), false, 1.0f},
                           Case{"rack mix 0", slot(1), true, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RackState rack = rack_new(RATE);
        std::array<SlotSettings, RACK_SLOTS> slots{};
        slots[2] = c.slot;
        rack_prepare(rack, slots);
        rack_update(rack, slots, 120.0, true, 8.0);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (int i = 0; i < 4800; ++i) {
            const StereoSample x{noise(rng), noise(rng)};
            const StereoSample y = rack_section_tick(rack, x, slots, c.rack_on, c.rack_mix, 0.0f, NAN);
            ASSERT_EQ(y.left, x.left);
            ASSERT_EQ(y.right, x.right);
        }
        if (c.slot.mix != 0.0f && c.rack_mix != 0.0f) {
            EXPECT_EQ(rack.activity[2], 0.0f);
        }
        // The transport still moves: 4800 samples at 120 BPM are 0.2 beats.
        EXPECT_NEAR(rack.position, 8.2, 1e-9);
    }
}

// A kind change waits for the new kind's buffers, passing the input meanwhile, and then starts
// from silence; a knob move never clears.
TEST(Rack, AKindChangeClearsTheSlotAKnobMoveDoesNot) {
    RackState rack = rack_new(RATE);
    std::array<SlotSettings, RACK_SLOTS> slots{};
    slots[2] = slot(1);  // flanger
    rack_prepare(rack, slots);
    rack_update(rack, slots, 120.0, false, 0.0);
    for (int i = 0; i < 1000; ++i) rack_section_tick(rack, {0.5f, -0.5f}, slots, true, 1.0f, 0.0f, NAN);
    EXPECT_GT(rack.activity[2], 0.0f);
    ASSERT_FALSE(ring_silent(rack.slots[2].ring_l));

    slots[2].a = 0.9f;
    slots[2].c = 0.1f;
    slots[2].mix = 0.4f;
    rack_update(rack, slots, 140.0, false, 0.0);
    EXPECT_FALSE(ring_silent(rack.slots[2].ring_l));
    EXPECT_EQ(rack.slots[2].counter, 1000u);

    slots[2].kind = 27;  // chorus
    rack_update(rack, slots, 140.0, false, 0.0);
    EXPECT_EQ(rack.slots[2].kind, 1u);  // its buffers are not there yet
    const StereoSample waiting = rack_section_tick(rack, {0.25f, -0.5f}, slots, true, 1.0f, 0.0f, NAN);
    EXPECT_EQ(waiting.left, 0.25f);
    EXPECT_EQ(waiting.right, -0.5f);

    rack_serve(rack);  // the main thread builds them
    rack_update(rack, slots, 140.0, false, 0.0);
    EXPECT_EQ(rack.slots[2].kind, 27u);
    EXPECT_TRUE(ring_silent(rack.slots[2].ring_l));
    EXPECT_TRUE(ring_silent(rack.slots[2].ring_r));
    EXPECT_EQ(rack.slots[2].counter, 0u);
}

// A slot returning to a kind whose buffers it still holds (the set for the kind in between has not
// arrived) clears them in place.
TEST(Rack, AReturnToTheHeldKindLeavesEveryBufferSilent) {
    const auto silent = [](const std::vector<float>& v) {
        return std::ranges::all_of(v, [](float x) { return x == 0.0f; });
    };
    for (const std::uint64_t kind : {1, 7, 11, 14, 23, 31, 32}) {
        SCOPED_TRACE(RACK_CATALOGUE[kind].name);
        RackState rack = rack_new(RATE);
        std::array<SlotSettings, RACK_SLOTS> slots{};
        slots[0] = slot(kind, 0.7f);
        slots[0].f = 0.9f;  // the resonator's second comb
        rack_prepare(rack, slots);
        rack_update(rack, slots, 120.0, false, 0.0);
        std::mt19937 rng(9);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        for (int i = 0; i < 24000; ++i) {
            slots[0].c = kind == 23 && i > 12000 ? 0.3f : slots[0].c;  // the stutter records once it lets go
            rack_section_tick(rack, {noise(rng), noise(rng)}, slots, true, 1.0f, 0.0f, NAN);
        }
        slots[0].kind = 2;  // ring mod needs no buffers: at once
        rack_update(rack, slots, 120.0, false, 0.0);
        ASSERT_EQ(rack.slots[0].kind, 2u);
        slots[0].kind = kind;
        rack_update(rack, slots, 120.0, false, 0.0);
        ASSERT_EQ(rack.slots[0].kind, kind);
        const RackSlotState& s = rack.slots[0];
        for (std::size_t ch = 0; ch < 2; ++ch) {
            EXPECT_TRUE(silent(s.comb2[ch].buffer));
            EXPECT_TRUE(silent(s.shift[ch].buffer));
            EXPECT_TRUE(silent(s.work[ch]));
        }
        EXPECT_TRUE(silent(s.ring_l.buffer) && silent(s.ring_r.buffer));
    }
}

// A main thread serving the hand-over while the audio thread changes kinds every few blocks: the
// audio thread never allocates or frees, every slot ends up running its kind, and a slot holds only
// its kind's buffers.
TEST(Rack, KindChangesNeverAllocateOrFreeOnTheAudioThread) {
    RackState rack = rack_new(RATE);
    std::atomic<bool> done{false};
    std::thread main_thread([&] {
        while (!done.load()) {
            rack_serve(rack);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    constexpr std::array<std::uint64_t, 6> KINDS{31, 14, 2, 11, 0, 32};
    std::array<SlotSettings, RACK_SLOTS> slots{};
    std::size_t allocations = 0, frees = 0;
    {
        test::AllocationCounter counter;
        for (int block = 0; block < 400; ++block) {
            if (block % 40 == 0) {
                for (std::size_t i = 0; i < RACK_SLOTS; ++i)
                    slots[i] = slot(KINDS[(i + static_cast<std::size_t>(block / 40)) % KINDS.size()]);
            }
            rack_update(rack, slots, 120.0, false, 0.0);
            for (int i = 0; i < 64; ++i) rack_section_tick(rack, {0.1f, -0.1f}, slots, true, 1.0f, 0.0f, NAN);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        // Until every slot runs its last kind.
        for (int block = 0; block < 20000; ++block) {
            rack_update(rack, slots, 120.0, false, 0.0);
            if (std::ranges::all_of(std::views::iota(std::size_t{0}, RACK_SLOTS),
                                    [&](std::size_t i) { return rack.slots[i].kind == slots[i].kind; }))
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        allocations = counter.count();
        frees = counter.frees();
    }
    done = true;
    main_thread.join();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(frees, 0u);
    for (std::size_t i = 0; i < RACK_SLOTS; ++i) {
        SCOPED_TRACE(fmt::format("slot {}", i));
        EXPECT_EQ(rack.slots[i].kind, slots[i].kind);
    }
    // Ring mod (slot 2 at the end) and the empty slot hold nothing; the granular slot only its recordings.
    const auto holds_nothing = [](const RackSlotState& s) {
        return s.ring_l.buffer.empty() && s.work[0].empty() && s.comb2[0].buffer.empty() &&
               s.shift[0].buffer.empty();
    };
    rack_serve(rack);
    rack_update(rack, slots, 120.0, false, 0.0);
    for (std::size_t i = 0; i < RACK_SLOTS; ++i) {
        if (slots[i].kind == 2 || slots[i].kind == 0) {
            EXPECT_TRUE(holds_nothing(rack.slots[i])) << i;
        }
        if (slots[i].kind == 31) {
            EXPECT_TRUE(rack.slots[i].ring_l.buffer.empty());
            EXPECT_FALSE(rack.slots[i].work[0].empty());
        }
    }
}

TEST(Rack, GenericKnobsAtTheCentreDoNothing) {
    // Shaper at Nyquist: a tone knob inside the dead zone leaves the bare effect; at 0.49 a one-pole
    // low-pass at 20000 x 0.06^0.02 Hz scales Nyquist by (1 - c) / (1 + c).
    const float fc = 20000.0f * std::pow(0.06f, 0.02f);
    const float c = std::exp(-2.0f * std::numbers::pi_v<float> * fc / RATE);
    struct Case {
        float tone, want_ratio;
    };
    for (const auto& k : {Case{0.504f, 1.0f}, Case{0.49f, (1.0f - c) / (1.0f + c)}, Case{0.5f, 1.0f}}) {
        SCOPED_TRACE(k.tone);
        RackSlotState plain = rack_slot_new(RATE, 17), toned = rack_slot_new(RATE, 17);
        SlotSettings p = slot(17);
        p.c = 0.5f;  // no bias: the output holds no DC, only the Nyquist tone
        SlotSettings t = p;
        t.d = k.tone;
        StereoSample a, b;
        for (int i = 0; i < 480; ++i) {
            const float x = i % 2 == 0 ? 0.5f : -0.5f;
            a = rack_process(plain, {x, x}, p, 120.0f, 0.0, 0.0f);
            b = rack_process(toned, {x, x}, t, 120.0f, 0.0, 0.0f);
        }
        EXPECT_NEAR(b.left / a.left, k.want_ratio, 0.002f);
    }
}

TEST(RackEffects, FreqShifterMovesEveryComponentByTheShift) {
    // 1000 Hz in: Shift 0.5 leaves it (the network passes every frequency at full level), Shift 1
    // moves it up 600 Hz, Shift 0 down 600 Hz; no mirror image on the other side.
    struct Case {
        float a, want_hz, mirror_hz;
    };
    for (const auto& c :
         {Case{0.5f, 1000.0f, 0.0f}, Case{1.0f, 1600.0f, 400.0f}, Case{0.0f, 400.0f, 1600.0f}}) {
        SCOPED_TRACE(c.a);
        RackSlotState s = rack_slot_new(RATE, 3);
        const SlotSettings p{.kind = 3,
                             .on = true,
                             .mix = 1.0f,
                             .a = c.a,
                             .b = 0.0f,
                             .c = 0.0f,
                             .d = 0.5f,
                             .e = 0.5f,
                             .f = 0.5f};
        std::vector<float> out(48000);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const float x =
                0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 1000.0f * static_cast<float>(i) / RATE);
            out[i] = rack_process(s, {x, x}, p, 120.0f, 0.0, 0.0f).left;
        }
        const auto tail = std::span(out).subspan(out.size() / 2);  // settled
        EXPECT_NEAR(test::amplitude_at(tail, c.want_hz, RATE), 0.5, 0.02);
        if (c.mirror_hz > 0.0f) {
            EXPECT_LT(test::amplitude_at(tail, c.mirror_hz, RATE), 0.01);
        }
    }
}

TEST(RackEffects, TranceGateSharesOneEnvelopeAtTheStereoCentre) {
    for (const float stereo : {0.5f, 0.8f}) {
        SCOPED_TRACE(stereo);
        RackSlotState s = rack_slot_new(RATE, 9);
        const SlotSettings p{.kind = 9,
                             .on = true,
                             .mix = 1.0f,
                             .a = 7.0f / 18.0f,
                             .b = 0.3f,
                             .c = 1.0f,
                             .d = 0.1f,
                             .e = stereo,
                             .f = 0.5f};
        float differ = 0.0f;
        for (int i = 0; i < 24000; ++i) {
            const StereoSample y = rack_process(s, {0.5f, 0.5f}, p, 120.0f, i * 2.0 / RATE, 0.0f);
            differ = std::max(differ, std::fabs(y.left - y.right));
        }
        if (stereo == 0.5f) {
            EXPECT_EQ(differ, 0.0f);
        } else {
            EXPECT_GT(differ, 0.3f);
        }
    }
}

TEST(RackEffects, TapeStopReleasedReturnsToTheDryInput) {
    RackSlotState s = rack_slot_new(RATE, 8);
    SlotSettings p{
        .kind = 8, .on = true, .mix = 1.0f, .a = 0.1f, .b = 0.0f, .c = 1.0f, .d = 0.5f, .e = 0.5f, .f = 0.5f};
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    float stopped_change = 0.0f;
    for (int i = 0; i < 24000; ++i) {  // half a second of stopping (0.39 s stop time)
        const StereoSample x{noise(rng), noise(rng)};
        stopped_change =
            std::max(stopped_change, std::fabs(rack_process(s, x, p, 120.0f, 0.0, 0.0f).left - x.left));
    }
    EXPECT_GT(stopped_change, 0.1f);
    p.c = 0.0f;  // released: 0.05 s back to speed, 10 ms fade out, 10 ms fade in
    for (int i = 0; i < 4800; ++i) rack_process(s, {noise(rng), noise(rng)}, p, 120.0f, 0.0, 0.0f);
    for (int i = 0; i < 480; ++i) {
        const StereoSample x{noise(rng), noise(rng)};
        const StereoSample y = rack_process(s, x, p, 120.0f, 0.0, 0.0f);
        ASSERT_EQ(y.left, x.left);
        ASSERT_EQ(y.right, x.right);
    }
}

// Every kind, with a, b, c at 0.7, turns bursts of noise into a wet signal that is neither silent
// nor the input. Stutter starts holding half-way, once it has recorded something.
TEST(Rack, EveryKindIsHeard) {
    constexpr std::uint64_t STUTTER = 23;
    for (std::uint64_t kind = 1; kind <= RACK_KINDS; ++kind) {
        SCOPED_TRACE(fmt::format("kind {} ({})", kind, RACK_CATALOGUE[kind].name));
        RackSlotState s = rack_slot_new(RATE, kind);
        SlotSettings p = slot(kind, 0.7f);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
        double wet_energy = 0.0, change = 0.0;
        for (int i = 0; i < 48000; ++i) {
            const float burst = (i / 4800) % 2 == 0 ? 1.0f : 0.0f;
            const StereoSample x{noise(rng) * burst, noise(rng) * burst};
            p.c = kind == STUTTER && i < 24000 ? 0.3f : 0.7f;
            const StereoSample y = rack_process(s, x, p, 120.0f, i / 24000.0, noise(rng));
            if (i < 24000) continue;
            wet_energy += y.left * y.left + y.right * y.right;
            change += (y.left - x.left) * (y.left - x.left) + (y.right - x.right) * (y.right - x.right);
        }
        EXPECT_GT(std::sqrt(wet_energy / 24000.0), 0.005);
        EXPECT_GT(std::sqrt(change / 24000.0), 0.005);
    }
}

// Every kind with knobs jumping to random places (some outside [0, 1], some NaN) over 10 s of
// +12 dB noise: always finite, bounded, and no allocation.
TEST(Rack, EveryKindStaysFiniteAndBoundedAndNeverAllocates) {
    for (std::uint64_t kind = 1; kind <= RACK_KINDS; ++kind) {
        SCOPED_TRACE(fmt::format("kind {} ({})", kind, RACK_CATALOGUE[kind].name));
        RackState rack = rack_new(RATE);
        std::array<SlotSettings, RACK_SLOTS> slots{};
        slots[0] = slot(kind);
        rack_prepare(rack, slots);
        rack_update(rack, slots, 120.0, true, 0.0);
        std::mt19937 rng(static_cast<unsigned>(kind));
        std::uniform_real_distribution<float> noise(-4.0f, 4.0f);
        std::uniform_real_distribution<float> knob(-0.2f, 1.2f);
        test::AllocationCounter counter;
        float peak = 0.0f;
        for (int block = 0; block < 100; ++block) {
            SlotSettings& p = slots[0];
            for (float* k : {&p.a, &p.b, &p.c, &p.d, &p.e, &p.f, &p.mix}) *k = knob(rng);
            if (block % 17 == 3) p.b = NAN;
            p.dly_ms = knob(rng) * 40.0f;
            rack_update(rack, slots, 30.0 + block * 3.0, block % 10 == 0, block * 0.5);
            for (int i = 0; i < 4800; ++i) {
                StereoSample x{noise(rng), noise(rng)};
                if (i % 997 == 5) x.left = NAN;  // now and then a sample that is not a number
                const StereoSample y = rack_section_tick(rack, x, slots, true, 1.0f, noise(rng), 60.0f);
                ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right)) << "block " << block;
                peak = std::max({peak, std::fabs(y.left), std::fabs(y.right)});
            }
        }
        EXPECT_EQ(counter.count(), 0u);
        EXPECT_LT(peak, 1000.0f);
    }
}

// A sung-like tone: a band-limited pulse train (20 harmonics in cosine phase, so every period is one
// sharp upward peak, as a voice's) at 220 Hz with a 5 Hz vibrato of 30 cents, peaking near 0.5.
// Its mean is zero; an effect that shapes it unevenly leaves DC behind.
std::vector<float> pulse_voice(std::size_t n) {
    std::vector<float> v(n);
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        phase += 220.0 * std::exp2(0.3 / 12.0 * std::sin(2.0 * std::numbers::pi * 5.0 * t)) / RATE;
        double x = 0.0;
        for (int k = 1; k <= 20; ++k) x += std::cos(2.0 * std::numbers::pi * k * phase) / k;
        v[i] = static_cast<float>(0.14 * x);
    }
    return v;
}

// Every effect at its default knobs (all at the centre) and with each knob at either end, the
// others at the centre, on a sung-like tone: no DC (below -80 dBFS in the last two seconds) and
// finite; at the defaults also a peak within +3 dB of the input's (at their ends feedback, band
// count and voice count raise the level by design).
TEST(Rack, EveryEffectLeavesNoDcAtItsDefaultsAndKnobExtremes) {
    constexpr std::size_t SETTLE = 24000, MEASURE = 96000;
    const std::vector<float> in = pulse_voice(SETTLE + MEASURE);
    const float in_peak = std::ranges::max(in | std::views::transform([](float x) { return std::fabs(x); }));
    for (std::uint64_t kind = 1; kind <= RACK_KINDS; ++kind) {
        for (int setting = -1; setting < 12; ++setting) {
            SlotSettings p = slot(kind, 0.5f);
            std::string what = "defaults";
            if (setting >= 0) {
                const std::size_t knob = static_cast<std::size_t>(setting / 2);
                const float value = setting % 2 == 0 ? 0.0f : 1.0f;
                std::array<float*, 6> knobs{&p.a, &p.b, &p.c, &p.d, &p.e, &p.f};
                *knobs[knob] = value;
                what = fmt::format("{} ({}) at {}", static_cast<char>('a' + knob),
                                   RACK_CATALOGUE[kind].knobs[knob].name, value);
            }
            SCOPED_TRACE(fmt::format("kind {} ({}), {}", kind, RACK_CATALOGUE[kind].name, what));
            RackSlotState s = rack_slot_new(RATE, kind);
            // The DC is the Hann-weighted mean: a plain mean would let the effect's low tones
            // (a ring modulator's difference tones, a shifter's low notes) leak in.
            double sum_l = 0.0, sum_r = 0.0, weights = 0.0;
            float peak = 0.0f;
            bool finite = true;
            for (std::size_t i = 0; i < in.size(); ++i) {
                const StereoSample y =
                    rack_process(s, {in[i], in[i]}, p, 120.0f, static_cast<double>(i) / 24000.0, in[i]);
                finite = finite && std::isfinite(y.left) && std::isfinite(y.right);
                if (i < SETTLE) continue;
                const double w =
                    0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i - SETTLE) / MEASURE);
                sum_l += w * y.left;
                sum_r += w * y.right;
                weights += w;
                peak = std::max({peak, std::fabs(y.left), std::fabs(y.right)});
            }
            ASSERT_TRUE(finite);
            const double dc = std::max(std::fabs(sum_l), std::fabs(sum_r)) / weights;
            EXPECT_LT(20.0 * std::log10(dc + 1e-30), -80.0);
            if (setting < 0) {
                EXPECT_LT(20.0f * std::log10(peak / in_peak), 3.0f);
            }
        }
    }
}

}  // namespace
}  // namespace keld
