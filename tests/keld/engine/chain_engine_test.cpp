/*
 * Checks how a chain engine is built, run and reset, and the layout of the values it reports.
 * chain_engine_new takes the sample rate, the quality mode and a copy index: 0 builds the main
 * engine, which owns four copies, and the higher indexes used here build a copy. The delays tested
 * are set at that point from rate and mode. chain_process then fills the engine with state, and
 * chain_engine_reset clears it again in the same memory.
 */
#include "keld/engine/chain_engine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "keld/engine/chain_process.h"
#include "support/alloc_counter.h"

namespace keld {
namespace {

// The limiter looks 1.5 ms ahead: 48000 x 0.0015 = 72 samples, or 144 at twice the rate. At 300 Hz
// that would be 0.45, which rounds down to 0 and is raised to 1. Mode 3 has none of these delays
// but keeps the tuner, which mode 4 bypasses. quality_mode keeps the number passed in, so 7 reads
// back as 7.
TEST(ChainEngineNew, QualityModesSetLookAheadAndOversamplingLatency) {
    struct Case {
        std::uint64_t mode, lookahead, lookahead_2x, os_latency, true_peak;
        bool tuner_bypassed;
    };
    // The true-peak guard: 16 samples of reading and 0.5 ms of look-ahead.
    constexpr std::array cases{
        Case{0, 72, 144, 16, 40, false}, Case{1, 72, 144, 16, 40, false},
        Case{2, 72, 144, 16, 40, false}, Case{3, 0, 0, 0, 0, false},
        Case{4, 0, 0, 0, 0, true},       Case{7, 0, 0, 0, 0, true}};  // modes above 4 behave as 4
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const ChainEngine e = chain_engine_new(48000.0f, c.mode, 0);
        EXPECT_EQ(e.quality_mode, c.mode);
        EXPECT_EQ(e.limiter_lookahead, c.lookahead);
        EXPECT_EQ(e.limiter_lookahead_2x, c.lookahead_2x);
        EXPECT_EQ(e.oversampling_latency, c.os_latency);
        EXPECT_EQ(e.true_peak_delay, c.true_peak);
        EXPECT_EQ(e.tuner_bypassed, c.tuner_bypassed);
    }
    // Look-ahead is never below one sample.
    EXPECT_EQ(chain_engine_new(300.0f, 0, 1).limiter_lookahead, 1u);
    EXPECT_EQ(chain_engine_new(44100.0f, 1, 1).limiter_lookahead, 66u);     // 66.15 rounds down
    EXPECT_EQ(chain_engine_new(44100.0f, 1, 0).true_peak_delay, 16u + 22);  // 22.05 rounds down
    EXPECT_EQ(chain_engine_new(48000.0f, 0, 1).true_peak_delay, 0u) << "copies put out no true peaks";
}

// The main engine is in mode 0, yet its copies are in mode 4, which has no look-ahead and no
// tuner. A copy must not build copies of its own, or construction would never end.
TEST(ChainEngineNew, MainEngineBuildsFourLatencyFreeCopies) {
    const ChainEngine e = chain_engine_new(48000.0f, 0, 0);
    // The loop indexes copies 0 to 3, so a wrong count has to stop the test here.
    ASSERT_EQ(e.copies.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const ChainEngine& c = *e.copies[i];
        EXPECT_EQ(c.copy_index, i + 1);
        EXPECT_EQ(c.quality_mode, 4u);
        EXPECT_TRUE(c.tuner_bypassed);
        EXPECT_EQ(c.oversampling_latency, 0u);
        EXPECT_TRUE(c.copies.empty());
        EXPECT_FALSE(c.history_handle);
        // State only for what a copy runs.
        EXPECT_FALSE(c.control);
        EXPECT_TRUE(c.aux);
        EXPECT_TRUE(c.spreaders[section::CLEANUP].ring1.buffer.empty());
        EXPECT_TRUE(c.spreaders[section::IMAGER].ring1.buffer.empty());
        EXPECT_FALSE(c.spreaders[section::RACK].ring1.buffer.empty());
        EXPECT_FALSE(c.spreaders[section::REVERB].ring1.buffer.empty());  // width and pan of its wet pair
    }
    EXPECT_TRUE(e.control);
    EXPECT_FALSE(e.spreaders[section::IMAGER].ring1.buffer.empty());
    EXPECT_TRUE(chain_engine_new(48000.0f, 0, 2).copies.empty());
    for (const auto& anchors : e.copy_anchor)
        for (auto tap : anchors) EXPECT_EQ(tap, TAP_OFF);
    EXPECT_EQ(e.input_gain, 1.0f);
    EXPECT_EQ(e.section_width[13], 1.0f);
}

TEST(ChainEngineReset, SoundsLikeANewEngineWithoutAllocating) {
    constexpr std::size_t N = 3000;
    // A fixed sequence, the same on every run. The unsigned product wraps at 2^32; the shift
    // leaves 24 bits, which a float holds exactly, and the rest maps them to -0.5 up to just under
    // 0.5.
    const auto noise = [] {
        std::vector<float> v(N);
        std::uint32_t x = 1;
        for (float& s : v) s = static_cast<float>((x = x * 1664525u + 1013904223u) >> 8) / (1 << 24) - 0.5f;
        return v;
    }();
    std::vector<float> impulse(N, 0.0f);
    impulse[10] = 1.0f;

    // The engine is filled on purpose: noise from song position 4, a pitch history on the first
    // copy and one anchor. The sound must leave no trace after the reset, while the history and
    // the anchor must survive it.
    ChainEngine used = chain_engine_new(44100.0f, 2, 0);
    const auto history = used.copies[0]->history_handle = pitch_history_new();
    used.copy_anchor[1][3] = section::EQ;
    auto l = noise, r = noise;
    chain_process(used, l, r, std::nullopt, Settings{}, 120.0, 4.0);
    const ChainEngine* copy_before = used.copies[0].get();
    {
        // The scope holds the counter to the reset alone, so the allocations of the checks and the
        // second engine stay out.
        const test::AllocationCounter count;
        chain_engine_reset(used);
        EXPECT_EQ(count.count(), 0u);
    }
    EXPECT_EQ(used.block_counter, 0u);
    EXPECT_FALSE(used.asleep);
    EXPECT_EQ(used.copies[0].get(), copy_before);  // same memory ...
    EXPECT_EQ(used.copies[0]->history_handle, history);
    EXPECT_EQ(used.copy_anchor[1][3], section::EQ);  // ... and what the plug-in core set

    ChainEngine fresh = chain_engine_new(44100.0f, 2, 0);
    // The reset keeps the anchors, so the fresh engine needs the same ones; after that only
    // leftover state could make the outputs differ.
    fresh.copy_anchor = used.copy_anchor;
    // The input is silent but for one sample, so remains of the noise would show. The vectors are
    // compared exactly, with no tolerance.
    auto ul = impulse, ur = impulse, fl = impulse, fr = impulse;
    chain_process(used, ul, ur, std::nullopt, Settings{}, 120.0, 0.0);
    chain_process(fresh, fl, fr, std::nullopt, Settings{}, 120.0, 0.0);
    EXPECT_EQ(ul, fl);
    EXPECT_EQ(ur, fr);
}

// The second order puts 12 and 13 between 4 and 5, which sets the flag. In mode 4 the same order
// leaves it false, because the tuner is bypassed there.
TEST(UpdatePitchEditFlag, FollowsTheOrderUnlessTheTunerIsBypassed) {
    ChainEngine e = chain_engine_new(48000.0f, 1, 1);
    update_pitch_edit_flag(e, DEFAULT_ORDER);
    EXPECT_FALSE(e.pitch_edit_separate);
    const ChainOrder apart{0, 1, 2, 3, 4, 12, 13, 5, 6, 7, 8, 9, 10};
    update_pitch_edit_flag(e, apart);
    EXPECT_TRUE(e.pitch_edit_separate);
    ChainEngine tracking = chain_engine_new(48000.0f, 4, 1);
    update_pitch_edit_flag(tracking, apart);
    EXPECT_FALSE(tracking.pitch_edit_separate);
}

// Pitch edit has an index although its peak is not kept, so an index alone does not permit a
// write: section_peak_kept has to be asked as well, or the peak would replace a harmony note. The
// arp's 53 is the last of the 54 slots.
TEST(SectionPeakIndex, FollowsTheEditorsFrameLayout) {
    struct Case {
        SectionId id;
        std::size_t index;
    };
    constexpr std::array cases{Case{section::CLEANUP, 39}, Case{section::IMAGER, 49},
                               Case{section::PITCH_EDIT, 51}, Case{section::ARP, 53}};
    for (const auto& c : cases) EXPECT_EQ(section_peak_index(c.id), c.index) << int{c.id};
    EXPECT_EQ(PEAK_FRAME_VALUES, 54u);
    // 51 is also harmony voice 6's note: the pitch-edit peak stays out of the frame.
    EXPECT_FALSE(section_peak_kept(section::PITCH_EDIT));
    EXPECT_TRUE(section_peak_kept(section::ARP));
}

// NaN marks frame values that were never written, while the ring starts at zeros. isnan is needed
// because NaN equals nothing, not even itself.
TEST(PitchHistoryNew, StartsUnwritten) {
    const auto h = pitch_history_new();
    // front() and back() need at least one element, so the size is asserted first.
    ASSERT_EQ(h->frames.size(), 55296u);
    EXPECT_TRUE(std::isnan(h->frames.front().load()) && std::isnan(h->frames.back().load()));
    ASSERT_EQ(h->ring.size(), 4096u);
    EXPECT_EQ(h->ring[17].load(), 0.0f);
    EXPECT_EQ(h->frame_writes.load(), 0u);
}

}  // namespace
}  // namespace keld
