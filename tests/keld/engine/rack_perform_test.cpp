// The rack section and the perform pads as the chain runs them: a slot switched on changes the
// output, the pads add their effect at the output stage, the automatic throw answers a phrase, and
// all of it runs without allocating.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine_test_setup.h"
#include "keld/engine/chain_engine.h"
#include "keld/engine/chain_process.h"
#include "keld/stages/take/take_recorder.h"
#include "support/alloc_counter.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;
using test_engine::BLOCK;
using test_engine::wet;

// Plays `seconds` of a 300 Hz tone (or silence) through the engine, and through a reference engine
// with `reference` settings when one is given; returns the largest difference between the two and
// the output peak.
struct Played {
    float change = 0.0f, peak = 0.0f;
};

Played play(ChainEngine& e, const Settings& s, float seconds, float amplitude, ChainEngine* ref = nullptr,
            const Settings* reference = nullptr) {
    std::array<float, BLOCK> l{}, r{}, rl{}, rr{};  // on the stack: the counted runs allocate nothing here
    Played p;
    const auto blocks = static_cast<std::size_t>(seconds * RATE / BLOCK);
    for (std::size_t b = 0; b < blocks; ++b) {
        for (std::size_t i = 0; i < BLOCK; ++i)
            l[i] = r[i] =
                amplitude * std::sin(2.0f * 3.14159265f * 300.0f * static_cast<float>(b * BLOCK + i) / RATE);
        rl = l;
        rr = r;
        chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
        if (ref) chain_process(*ref, rl, rr, std::nullopt, *reference, 120.0, std::nullopt);
        for (std::size_t i = 0; i < BLOCK; ++i) {
            if (ref) p.change = std::max(p.change, std::fabs(l[i] - rl[i]));
            p.peak = std::max({p.peak, std::fabs(l[i]), std::fabs(r[i])});
        }
    }
    return p;
}

TEST(RackAndPads, EachIsHeardThroughTheChainWithoutAllocating) {
    struct Case {
        std::string_view name;
        Settings settings;
    };
    std::vector<Case> cases;
    Settings rack = wet();
    rack.rack_on = true;
    rack.rack_mix = 1.0f;
    rack.rack[3] = {.kind = 22,
                    .on = true,
                    .mix = 1.0f,
                    .a = 0.5f,
                    .b = 1.0f,
                    .c = 0.0f,
                    .d = 0.5f,
                    .e = 0.5f,
                    .f = 0.5f};
    cases.push_back({"tremolo in slot 4", rack});
    Settings pad = wet();
    pad.pads[5] = true;
    pad.pad_fx[5] = {.effect = PAD_PHONE, .a = 0.6f, .b = 0.3f, .c = 0.5f, .mix = 1.0f};
    cases.push_back({"PHONE pad", pad});
    Settings rack_pad = wet();
    rack_pad.pads[0] = true;
    rack_pad.pad_fx[0] = {
        .effect = 8 + 21, .a = 0.2f, .b = 0.5f, .c = 0.0f, .mix = 1.0f};  // Gain at -14.4 dB
    cases.push_back({"Gain on a pad", rack_pad});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChainEngine e = chain_engine_new(RATE, 4, 0);
        ChainEngine ref = chain_engine_new(RATE, 4, 0);
        const Settings reference = wet();
        EXPECT_EQ(play(e, reference, 0.3f, 0.3f, &ref, &reference).change, 0.0f);
        play(e, c.settings, 0.1f, 0.3f, &ref, &reference);
        test::AllocationCounter counter;
        const Played on = play(e, c.settings, 0.5f, 0.3f, &ref, &reference);
        EXPECT_EQ(counter.count(), 0u);
        EXPECT_GT(on.change, 0.05f);
    }
}

TEST(RackAndPads, TheAutomaticThrowAnswersAPhraseAfterItEnds) {
    ChainEngine e = chain_engine_new(RATE, 4, 0);
    Settings s = wet();
    s.athrow_mode = 3;
    s.athrow_level = 1.0f;
    s.athrow_every = 1;
    s.delay_fb = 0.5f;
    s.delay_tone = 6000.0f;
    play(e, s, 1.0f, 0.3f);
    const Played after = play(e, s, 1.0f, 0.0f);
    EXPECT_GT(after.peak, 0.01f) << "the end of the phrase comes back in the echo and wash";
    Settings off = s;
    off.athrow_mode = 0;
    ChainEngine quiet = chain_engine_new(RATE, 4, 0);
    play(quiet, off, 1.0f, 0.3f);
    EXPECT_LT(play(quiet, off, 1.0f, 0.0f).peak, 1e-6f);
}

TEST(RackAndPads, WordEffectsEngageTheBuiltInEffectsWhilePitchEditingIsOn) {
    // ROBOT marked on the first 64 sixteenths: heard with pitch editing on, ignored with it off.
    const auto take = take_recorder_new();
    const auto reference_take = take_recorder_new();
    constexpr std::uint16_t ROBOT_BIT = 1u << PAD_ROBOT;
    for (std::size_t k = 0; k < 64; ++k) take->cells.word_fx[k].store(ROBOT_BIT);
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing);
        Settings s = wet();
        s.pitch_edit_on = editing;
        ChainEngine e = chain_engine_new(RATE, 4, 0);
        ChainEngine ref = chain_engine_new(RATE, 4, 0);
        e.take = take.get();
        ref.take = reference_take.get();
        std::array<float, BLOCK> l{}, r{}, rl{}, rr{};
        float change = 0.0f;
        for (std::size_t b = 0; b < 40; ++b) {
            for (std::size_t i = 0; i < BLOCK; ++i)
                l[i] = r[i] = 0.3f * std::sin(0.04f * static_cast<float>(b * BLOCK + i));
            rl = l;
            rr = r;
            const double beat = static_cast<double>(b * BLOCK) * 2.0 / RATE;  // 120 BPM
            chain_process(e, l, r, std::nullopt, s, 120.0, beat);
            chain_process(ref, rl, rr, std::nullopt, s, 120.0, beat);
            for (std::size_t i = 0; i < BLOCK; ++i) change = std::max(change, std::fabs(l[i] - rl[i]));
        }
        if (editing) {
            EXPECT_GT(change, 0.05f);
        } else {
            EXPECT_EQ(change, 0.0f);
        }
    }
}

}  // namespace
}  // namespace keld
