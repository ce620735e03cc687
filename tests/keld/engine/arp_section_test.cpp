// The keld arp section as the chain runs it: its share of the latency, held notes sung at their
// pitch, its pan control, its stem, and steady blocks without allocation.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "engine_test_setup.h"
#include "keld/engine/arp_steps.h"
#include "keld/engine/chain_engine.h"
#include "keld/engine/chain_latency.h"
#include "keld/engine/chain_process.h"
#include "keld/stages/tuner/scale_notes.h"
#include "support/alloc_counter.h"
#include "support/signal_measures.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;
using test_engine::BLOCK;

// Settings for a steady arpeggio that is easy to measure: one voice, one held note, full gate,
// full sustain and every step tied. The tests start from these and change single fields.
Settings arp_settings() {
    Settings s{};
    s.mix = 1.0f;
    ArpSettings& a = s.arp;
    a.on = true;
    a.mask = scale_note_mask(0, 1);
    a.rate = 13;
    a.gate = 1.0f;
    a.n_steps = 4;
    a.voices = 1;
    a.range = 1;
    a.mix = 1.0f;
    a.atk_ms = 1.0f;
    a.dec_ms = 50.0f;
    a.sus = 1.0f;
    a.rel_ms = 20.0f;
    a.tone_hz = 20000.0f;
    // held is a bit set indexed by note number; bit 64 is E4, 329.63 Hz, the pitch that the
    // held-note test measures.
    a.held = NoteSet{1} << 64;
    for (ArpStep& st : a.steps) st.tie = true;
    return s;
}

struct Out {
    std::vector<float> left, right;
};

// One block of a 220 Hz tone at sample `at`, song position from 0 at 120 BPM.
Out run_at(ChainEngine& e, const Settings& s, std::size_t at) {
    Out out{std::vector<float>(BLOCK), std::vector<float>(BLOCK)};
    // The phase comes from the absolute sample index, so consecutive blocks join without a jump.
    for (std::size_t i = 0; i < BLOCK; ++i)
        out.left[i] = out.right[i] =
            0.3f * std::sin(2.0f * std::numbers::pi_v<float> * 220.0f * static_cast<float>(at + i) / RATE);
    // The chain works in place: the tone goes in and the result comes back in the same vectors. At
    // 120 BPM there are 2 beats a second, hence the factor 2 that turns seconds into a song
    // position.
    chain_process(e, out.left, out.right, std::nullopt, s, 120.0, static_cast<double>(at) / RATE * 2.0);
    return out;
}

// Joins the blocks from sample 0 to n, rounded up to whole blocks. The engine keeps its state from
// one call to the next, but the tone and the song position start at 0 again.
Out run(ChainEngine& e, const Settings& s, std::size_t n) {
    Out out;
    for (std::size_t at = 0; at < n; at += BLOCK) {
        const Out block = run_at(e, s, at);
        out.left.insert(out.left.end(), block.left.begin(), block.left.end());
        out.right.insert(out.right.end(), block.right.begin(), block.right.end());
    }
    return out;
}

// Callers pass a start index to leave out the beginning of a run, where latency and attack still
// shape the signal.
double energy(const std::vector<float>& x, std::size_t from) {
    double sum = 0.0;
    for (std::size_t i = from; i < x.size(); ++i) sum += static_cast<double>(x[i]) * x[i];
    return sum;
}

// Settings reach the engine through chain_process, so a block has to run before chain_latency
// shows a change. Taking the difference leaves out the latency of the rest of the chain, and
// switching off again must give back the exact starting value.
TEST(ArpSection, LatencyWhileOnAndCompensating) {
    struct Case {
        std::uint64_t mode;
        std::uint32_t added;
    };
    constexpr std::array cases{Case{0, 1673}, Case{2, 1673}, Case{3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ChainEngine e = chain_engine_new(RATE, c.mode, 0);
        Settings s = arp_settings();
        s.arp.on = false;
        run(e, s, BLOCK);
        const std::uint32_t off = chain_latency(e);
        s.arp.on = true;
        run(e, s, BLOCK);
        EXPECT_EQ(chain_latency(e) - off, c.added);
        s.arp.on = false;
        run(e, s, BLOCK);
        EXPECT_EQ(chain_latency(e), off);
    }
}

TEST(ArpSection, HeldNoteIsSungAndReadOut) {
    ChainEngine e = chain_engine_new(RATE, 0, 0);
    const Out out = run(e, arp_settings(), 48 * BLOCK);
    // The error is in cents, 1200 x log2 of the frequency ratio. The 220 Hz input lies seven
    // semitones below E4, so a voice passed on unshifted would read about -700, far outside the 30
    // allowed. Only the second half is measured, past the latency and the onset.
    EXPECT_NEAR(1200.0 * std::log2(test::measured_hz(std::span(out.left).subspan(out.left.size() / 2), RATE) /
                                   329.63),
                0.0, 30.0);
    const ArpReadout r = arp_readout(e);
    EXPECT_EQ(r.count, 1u);
    EXPECT_FLOAT_EQ(r.notes[0], 64.0f);
    EXPECT_GT(r.gate, 0.5f);

    // A single block with the section off has to empty the readout, although the same engine was
    // just sounding a note.
    Settings off = arp_settings();
    off.arp.on = false;
    run(e, off, BLOCK);
    EXPECT_EQ(arp_readout(e).count, 0u);
}

// Pan acts on what the section adds: at mix 0.5 (both gains 1) that is the arpeggio alone, so a
// hard left pan leaves the right channel as the dry voice of a run at mix 0.
TEST(ArpSection, PanMovesTheArpeggio) {
    // Each variant runs in an engine of its own, so that no tail or smoothed value of one run
    // reaches the next.
    Settings s = arp_settings();
    s.arp.mix = 0.0f;
    ChainEngine dry = chain_engine_new(RATE, 0, 0);
    const Out d = run(dry, s, 32 * BLOCK);
    s.arp.mix = 0.5f;
    ChainEngine centre = chain_engine_new(RATE, 0, 0);
    const Out c = run(centre, s, 32 * BLOCK);
    s.sec_pan[section::ARP] = -1.0f;
    ChainEngine left = chain_engine_new(RATE, 0, 0);
    const Out l = run(left, s, 32 * BLOCK);
    const std::size_t from = c.left.size() / 2;
    EXPECT_NEAR(energy(c.left, from) / energy(c.right, from), 1.0, 0.01);
    // The centred arpeggio must add clear energy on the right; without this check the last one
    // would also pass with no arpeggio at all.
    EXPECT_GT(energy(c.right, from), 1.1 * energy(d.right, from));
    EXPECT_NEAR(energy(l.right, from) / energy(d.right, from), 1.0, 0.01);
}

// At mix 1 the main output is the arpeggio alone, so its stem must match the output sample for
// sample, wherever the arp stands and whatever latency follows it.
TEST(ArpSection, StemLinesUpWithTheMainOutput) {
    constexpr ChainOrder EQ_AFTER_ARP{0, 1, 2, 3, 4, 12, 13, 5, 6, 7, 8, 9, 10};
    for (const bool eq_after : {false, true}) {
        SCOPED_TRACE(eq_after);
        Settings s = arp_settings();
        // In the second round the EQ follows the arp, so the stem has to be held back by whatever
        // delay the later sections add.
        if (eq_after) {
            s.order = EQ_AFTER_ARP;
            s.eq_on = s.eq_linear = true;
            s.eq_mix = 1.0f;
        }
        ChainEngine e = chain_engine_new(RATE, 0, 0);
        e.stem_outputs_on = true;
        Out out, stem;
        for (std::size_t at = 0; at < 48 * BLOCK; at += BLOCK) {
            const Out block = run_at(e, s, at);
            out.left.insert(out.left.end(), block.left.begin(), block.left.end());
            // arp_stem gives the lane of the latest block, so it is gathered before chain_process
            // runs again.
            for (std::size_t c = 0; c < 2; ++c) {
                const auto lane = arp_stem(e, c, BLOCK);
                ASSERT_EQ(lane.size(), BLOCK);
                auto& dst = c == 0 ? stem.left : stem.right;
                dst.insert(dst.end(), lane.begin(), lane.end());
            }
        }
        double peak = 0.0, worst = 0.0;
        for (std::size_t i = out.left.size() / 2; i < out.left.size(); ++i) {
            peak = std::max(peak, std::fabs(static_cast<double>(out.left[i])));
            worst = std::max(worst, std::fabs(static_cast<double>(out.left[i] - stem.left[i])));
        }
        // The peak check keeps two silent signals from passing as equal. The error limit is tight
        // enough to catch a shift of one sample: at 48 kHz a 329.63 Hz sine moves by up to 2 pi x
        // 329.63 / 48000 = 0.043 of its peak per sample, over forty times the limit.
        EXPECT_GT(peak, 0.05);
        EXPECT_LT(worst, 1e-3 * peak);
    }

    // Eight blocks with the arp on put sound into the stem, and eight with it off let release and
    // delay run out. The check wants exact zeros, not just a low level.
    Settings off = arp_settings();
    off.arp.on = false;
    ChainEngine e = chain_engine_new(RATE, 0, 0);
    e.stem_outputs_on = true;
    run(e, arp_settings(), 8 * BLOCK);
    run(e, off, 8 * BLOCK);
    for (const float x : arp_stem(e, 0, BLOCK)) ASSERT_EQ(x, 0.0f) << "silent once off and drained";
    EXPECT_TRUE(arp_stem(chain_engine_new(RATE, 0, 1), 0, BLOCK).empty()) << "copies have none";
}

TEST(ArpSection, SteadyBlocksAndResetAllocateNothing) {
    ChainEngine e = chain_engine_new(RATE, 0, 0);
    Settings s = arp_settings();
    s.arp.voices = 4;
    s.arp.held |= NoteSet{1} << 60;
    std::vector<float> l(BLOCK, 0.1f), r(BLOCK, 0.1f);
    // This block runs before the counter exists, so anything set up on the first block is not
    // counted.
    chain_process(e, l, r, std::nullopt, s, 120.0, 0.0);
    const test::AllocationCounter count;
    // The vectors are reused, so the output of one block is the input of the next; the test looks
    // at allocations, not at the sound.
    for (int b = 0; b < 8; ++b) chain_process(e, l, r, std::nullopt, s, 120.0, b * 512.0 / RATE * 2.0);
    chain_engine_reset(e);
    chain_process(e, l, r, std::nullopt, s, 120.0, 0.0);
    EXPECT_EQ(count.count(), 0u);
}

}  // namespace
}  // namespace keld
