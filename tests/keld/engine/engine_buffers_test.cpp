#include "keld/engine/engine_buffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine_test_setup.h"
#include "keld/engine/chain_process.h"
#include "support/alloc_counter.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;
using test_engine::BLOCK;

struct AudioThreadCount {
    std::size_t allocations = 0, frees = 0;
};

// Blocks of noise through the engine, counting what the calling (audio) thread allocates and
// frees; the sum of squared differences from `reference` run alike with `reference_settings`.
double blocks(ChainEngine& e, const Settings& s, int count, AudioThreadCount& seen, ChainEngine& reference,
              const Settings& reference_settings) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    std::vector<float> l(BLOCK), r(BLOCK), rl(BLOCK), rr(BLOCK);
    double diff = 0.0;
    for (int b = 0; b < count; ++b) {
        for (std::size_t i = 0; i < BLOCK; ++i) rl[i] = rr[i] = l[i] = r[i] = noise(rng);
        {
            test::AllocationCounter counter;
            chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
            seen.allocations += counter.count();
            seen.frees += counter.frees();
        }
        chain_process(reference, rl, rr, std::nullopt, reference_settings, 120.0, std::nullopt);
        for (std::size_t i = 0; i < BLOCK; ++i) diff += (l[i] - rl[i]) * (l[i] - rl[i]);
    }
    return diff;
}

// A copy's delay and reverb exist only while one of its delay or reverb slots is set: asked for by
// the audio thread, built and freed by the main thread, and meanwhile the slot leaves the signal
// alone.
TEST(CopySpaces, BuiltWhileASlotIsSetAndFreedAfter) {
    ChainEngine e = chain_engine_new(RATE, 4, 0);
    ChainEngine reference = chain_engine_new(RATE, 4, 0);
    for (const auto& copy : e.copies) EXPECT_FALSE(space_built(copy->space));
    Settings main;
    main.mix = 1.0f;  // the output is the chain's
    Settings copy;
    copy.space_on = copy.rev_on = true;
    copy.rev_sec = 1.0f;
    copy.rev_mix = 0.6f;
    copy.rev_kind = 3;
    copy.rev_size = 0.6f;
    copy.rev_hc = 12000.0f;
    e.copy_settings[1] = copy;
    e.copy_anchor[1][6] = TAP_AFTER_LAST;  // the reverb slot
    AudioThreadCount seen;

    EXPECT_EQ(blocks(e, main, 2, seen, reference, main), 0.0) << "waiting: the signal passes";
    EXPECT_EQ(e.copies[1]->block_counter, 0u);
    EXPECT_TRUE(chain_engine_asked(e));
    chain_engine_serve(e);  // the main thread
    EXPECT_GT(blocks(e, main, 4, seen, reference, main), 0.0) << "the copy's reverb is heard";
    EXPECT_TRUE(space_built(e.copies[1]->space));
    EXPECT_EQ(e.copies[1]->block_counter, 4u);
    EXPECT_FALSE(space_built(e.copies[0]->space));

    e.copy_anchor[1][6] = TAP_OFF;
    blocks(e, main, 1, seen, reference, main);
    chain_engine_serve(e);
    blocks(e, main, 1, seen, reference, main);
    EXPECT_FALSE(space_built(e.copies[1]->space)) << "handed back";
    EXPECT_TRUE(chain_engine_asked(e));
    chain_engine_serve(e);  // frees it
    EXPECT_FALSE(chain_engine_asked(e));

    EXPECT_EQ(seen.allocations, 0u);
    EXPECT_EQ(seen.frees, 0u);
}

// What the settings use is built before the first block: a loaded project is heard whole.
TEST(EngineBuffers, PrepareBuildsWhatTheSettingsUseAtOnce) {
    ChainEngine e = chain_engine_new(RATE, 4, 0);
    Settings main;
    main.rack_on = true;
    main.rack_mix = 1.0f;
    main.rack[1] = {.kind = 14, .on = true, .mix = 1.0f, .a = 1.0f, .d = 0.5f, .e = 0.5f, .f = 0.5f};
    main.pad_fx[3] = {.effect = 8 + 31, .mix = 1.0f};  // granular on a pad
    Settings copy;
    copy.space_on = copy.dly_on = true;
    copy.rack_on = true;
    copy.rack[0].kind = 7;
    e.copy_settings[2] = copy;
    e.copy_anchor[2][5] = TAP_BEFORE_FIRST;
    chain_engine_prepare(e, main);

    EXPECT_EQ(e.rack.slots[1].kind, 14u);
    EXPECT_FALSE(e.rack.slots[1].shift[0].buffer.empty());
    EXPECT_TRUE(e.rack.slots[0].ring_l.buffer.empty()) << "an empty slot holds nothing";
    EXPECT_FALSE(e.perform.pads[3].work[0].empty());
    EXPECT_EQ(e.copies[2]->rack.slots[0].kind, 7u);
    EXPECT_FALSE(e.copies[2]->rack.slots[0].work[0].empty());
    EXPECT_TRUE(space_built(e.copies[2]->space));
    EXPECT_FALSE(space_built(e.copies[3]->space));

    // Nothing is left to ask for: the first blocks run every effect.
    std::vector<float> l(BLOCK, 0.1f), r(BLOCK, 0.1f);
    test::AllocationCounter counter;
    chain_process(e, l, r, std::nullopt, main, 120.0, std::nullopt);
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(counter.frees(), 0u);
    EXPECT_FALSE(chain_engine_asked(e));
    EXPECT_EQ(e.copies[2]->block_counter, 1u);
}

}  // namespace
}  // namespace keld
