// Doubler, delay and reverb as the chain runs them: the space group's shared input and the
// delay's send to the reverb, real time with every unit at work, reset, and the tail that rings
// on after the input.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "keld/engine/chain_engine.h"
#include "keld/engine/chain_frame.h"
#include "keld/engine/chain_process.h"
#include "keld/engine/section_dispatch.h"
#include "keld/engine/space_steps.h"
#include "support/alloc_counter.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;

// Steps a linear congruential generator whose state the caller holds, wrapping modulo 2^32, so one
// starting seed gives the same noise on each run. A call moves the seed on, so adding or skipping
// a call shifts every later sample.
float noise_at(std::uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits fit a float's significand, so the division is exact and the result lies in
    // [-0.5, 0.5). From seed 3 the state becomes 1018897798, the shifted value 3980069, and the
    // sample about -0.263.
    return static_cast<float>(seed >> 8) / (1 << 24) - 0.5f;
}

// Gives the tests a common start with delay and reverb on. Fields not named here, such as the
// doubler's, ducking and freeze, keep the defaults of Settings, and a test that needs them sets
// them on its own copy.
Settings space_settings() {
    Settings s{};
    s.space_on = true;
    s.mix = 1.0f;
    s.dly_on = true;
    s.dly_sec = 1.0f;
    s.delay_mix = 0.8f;
    s.delay_div = 8;
    s.delay_fb = 0.4f;
    s.delay_tone = 6000.0f;
    s.rev_on = true;
    s.rev_sec = 1.0f;
    s.rev_mix = 0.6f;
    s.rev_kind = 3;
    s.rev_size = 0.6f;
    s.rev_damp = 0.4f;
    s.rev_width = 1.0f;
    s.rev_lc = 100.0f;
    s.rev_hc = 12000.0f;
    return s;
}

// Runs the engine's positions and separately held units in step on the same input, and rebuilds
// the expected output from the units' wet signals at each sample.
TEST(SpaceSections, AdjacentSectionsShareTheirInputAndOnlyAnEarlierDelaySendsToTheReverb) {
    // The chain positions run with the real frame and dispatch, against the units run by hand.
    struct Case {
        std::string_view name;
        std::vector<SectionId> order;
    };
    const std::array cases{
        Case{"delay, reverb: one group, 0.3 x the delay's send", {section::DELAY, section::REVERB}},
        Case{"reverb, delay: one group, no send", {section::REVERB, section::DELAY}},
        Case{"delay, imager, reverb: the reverb hears the delay, no send",
             {section::DELAY, section::IMAGER, section::REVERB}},
        Case{"doubler, delay, reverb: one group", {section::DOUBLER, section::DELAY, section::REVERB}},
    };
    Settings s = space_settings();
    s.dbl_on = true;
    s.doubler = 0.7f;
    s.dbl_sec = 1.0f;
    s.dbl_lc_slope = s.dbl_hc_slope = 1;
    s.dbl_lc = 100.0f;
    s.dbl_hc = 9000.0f;
    s.dbl_voices[0] = {.on = true, .pan = -0.5f, .delay_ms = 25.0f, .detune_cents = 8.0f};
    s.dbl_voices[2] = {.on = true, .pan = 0.7f, .delay_ms = 40.0f, .octave = -1};
    auto run = dispatch_section;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The engine and units are made anew for each case, so no echo or tail from one order
        // leaks into the next.
        ChainEngine e = chain_engine_new(RATE, 4, 0);
        DelayState delay = delay_new(RATE);
        ReverbSection reverb = reverb_new(RATE);
        DoublerState doubler = doubler_new(RATE);
        // Called once before the first tick, which is enough because the settings do not change
        // during the run.
        delay_block(delay, s, 120.0);
        doubler_block(doubler, s, 0.0);
        // These flags read the first and second entries of the order, so a new case needs at least
        // two sections and must fit one of these shapes.
        const bool with_doubler = c.order.front() == section::DOUBLER;
        const bool reverb_first = c.order.front() == section::REVERB;
        const bool apart = c.order[1] == section::IMAGER;
        float held = 0.0f;
        std::uint32_t seed = 3;
        for (std::size_t i = 0; i < 24000; ++i) {
            // Noise for 4800 samples, then 19200 of silence, so the echoes and the reverb's tail
            // are compared as well as the direct response.
            const float x = i < 4800 ? noise_at(seed) : 0.0f;
            SampleRecord r{.left = x, .right = x, .stereo = true};
            // Only the first sample carries index 0, so work tied to the start of a block happens
            // once here, like the single block calls on the units above.
            const SectionContext ctx{.settings = s, .index = i == 0 ? 0u : 1u};
            frame::SectionPeaks peaks{};
            // The positions share one record and change it in place, so the order of this loop is
            // the order of the chain.
            for (SectionId id : c.order)
                frame::run_position(e, id, r, ctx, run, {}, 0.0f, peaks,
                                    {e.activity_in[id], e.activity_change[id]}, nullptr);

            const StereoSample b = with_doubler ? doubler_tick(doubler, s, x, held) : StereoSample{};
            // The delay is ticked before the reverb even when the chain runs the reverb first.
            // That is sound because in that case the send is 0 and the reverb hears plain x, so it
            // takes nothing from the delay.
            const StereoSample d = delay_tick(delay, s, x, 0.0f, held, held);
            // The raw sum of both sides is handed over; the factor 0.3 in the case name is not
            // applied here. Delay outputs of 0.2 and 0.1 give a send of 0.3 before any scaling.
            const float send = reverb_first || apart ? 0.0f : d.left + d.right;
            // With the imager between them the reverb hears the mean of the two sides after the
            // delay: x = 0.2 with delay outputs 0.1 and 0.3 gives 0.2 + 0.2 = 0.4.
            const float heard = apart ? x + (d.left + d.right) * 0.5f : x;
            const StereoSample w = reverb_tick(reverb, s, {.x = heard, .delay_send = send}, held, held);
            // Each unit's wet signal is added to the same dry x. The imager has no term here, so
            // the case that uses it also relies on it leaving the pair unchanged at these
            // settings.
            const float want_l = x + b.left + d.left + w.left, want_r = x + b.right + d.right + w.right;
            // An absolute part for values near zero plus a relative part for larger ones: at 0.5
            // the allowance is 1.5e-5. Float sums taken in another order may round differently, so
            // equality would be too strict.
            ASSERT_NEAR(r.left, want_l, 1e-5f + 1e-5f * std::fabs(want_l)) << "at " << i;
            ASSERT_NEAR(r.right, want_r, 1e-5f + 1e-5f * std::fabs(want_r)) << "at " << i;
        }
    }
}

// Doubler, delay and reverb are all switched on with their amounts up, so only the group's own
// switch can keep them out of the signal.
TEST(SpaceSections, SpaceSwitchedOffPassesTheSignalAndComputesNothing) {
    ChainEngine e = chain_engine_new(RATE, 4, 0);
    Settings s = space_settings();
    s.space_on = false;
    s.dbl_on = true;
    s.doubler = 1.0f;
    s.dbl_sec = 1.0f;
    s.dbl_voices[0] = {.on = true, .delay_ms = 5.0f};
    auto run = dispatch_section;
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < 4800; ++i) {
        const float x = noise_at(seed);
        // The sides differ, so a swap or a fold to mono would fail the exact comparisons below.
        SampleRecord r{.left = x, .right = 0.5f * x, .stereo = true};
        const SectionContext ctx{.settings = s, .index = i};
        frame::SectionPeaks peaks{};
        for (SectionId id : {section::DOUBLER, section::DELAY, section::REVERB})
            frame::run_position(e, id, r, ctx, run, {}, 0.0f, peaks,
                                {e.activity_in[id], e.activity_change[id]}, nullptr);
        ASSERT_EQ(r.left, x);
        ASSERT_EQ(r.right, 0.5f * x);
        // The record is built without a duck level, so -1 here is its untouched starting value.
        ASSERT_EQ(r.duck_level, -1.0f) << "the duck level was computed";
    }
    // The engine's own envelope must also still be at rest after 4800 samples of noise, not just
    // the fields of each record.
    EXPECT_EQ(e.space.duck_env, 0.0f);
}

TEST(SpaceSections, EveryUnitAtWorkAllocatesNothingAndStaysFinite) {
    ChainEngine e = chain_engine_new(RATE, 0, 0);
    Settings s = space_settings();
    s.taps_mix = 0.7f;
    s.tap_mod_rate = 0.5f;
    s.tap_mod_depth = 0.5f;
    // Each tap gets its own time and place: tap 0 sits at 1.5 sixteenths with pan -0.8, tap 1 at 3
    // sixteenths with pan -0.5.
    for (std::size_t k = 0; k < s.taps.size(); ++k)
        s.taps[k] = {.on = true,
                     .sixteenths = 1.5f * static_cast<float>(k + 1),
                     .level = 0.5f,
                     .pan = 0.3f * static_cast<float>(k) - 0.8f,
                     .high_cut = 5000.0f};
    s.pingpong = true;
    s.echo_drive = 0.5f;
    s.echo_pitch = 12.0f;
    s.sweep_depth = 0.5f;
    s.sweep_rate = 1.0f;
    s.dly_duck = s.rev_duck = 0.5f;
    s.shimmer = 0.5f;
    s.rev_reverse = 0.5f;
    // The step of 7 gives each layer a different kind, 6 for the first and 13 for the second, and
    // neither layer is tied to the main reverb's changing kind.
    for (std::size_t k = 0; k < s.rev_layers.size(); ++k)
        s.rev_layers[k] = {.on = true,
                           .kind = 6 + 7 * k,
                           .level = 0.5f,
                           .size = 0.8f,
                           .pre_ms = 20.0f,
                           .damp = 0.3f,
                           .width = 1.5f,
                           .lc = 150.0f,
                           .hc = 9000.0f,
                           .duck = 0.5f,
                           .shimmer = 0.3f,
                           .reverse = 0.3f};
    s.sec_width[section::REVERB] = 2.0f;
    s.sec_pan[section::DELAY] = -0.4f;
    std::vector<float> l(512), r(512), scl(512), scr(512);
    std::uint32_t seed = 9;
    for (std::size_t b = 0; b < 60; ++b) {
        // The character, freeze and its sources change as the blocks go.
        s.rev_kind = b % 16;
        // The periods are chosen to overlap: blocks 6 to 9 freeze with the vocal source off and 16
        // to 19 with it on, and in both stretches the beat source is on for some blocks and off
        // for others.
        s.freeze = b % 10 >= 6;
        s.freeze_vocal = b % 20 >= 10;
        s.freeze_beat = b % 3 == 0;
        s.duck_from_sc = b % 4 == 0;
        // Every multiple of 8 is also a multiple of 4, so this is set only in blocks that duck
        // from the sidechain too.
        s.duck_both = b % 8 == 0;
        for (std::size_t i = 0; i < 512; ++i) {
            // The second half of the run is silent, so decaying tails are checked for finite
            // values as well.
            l[i] = r[i] = b < 30 ? noise_at(seed) : 0.0f;
            // Bursts of 8 samples, four to a block, go on through the silent half so the ducking
            // still has a key to follow.
            scl[i] = scr[i] = i % 128 < 8 ? 0.8f : 0.0f;
        }
        // Counting starts after the test has filled its buffers, which were sized before the loop,
        // and is read before the checks on the samples.
        const test::AllocationCounter count;
        chain_process(e, l, r, Sidechain{scl, scr}, s, 120.0, std::nullopt);
        ASSERT_EQ(count.count(), 0u) << "block " << b;
        for (std::size_t i = 0; i < 512; ++i) ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i]));
    }
    // Without this the test would also pass if the delay and reverb produced nothing at all.
    EXPECT_GT(e.peak_frame[frame_at::DELAY_WET] + e.peak_frame[frame_at::REVERB_WET], 0.0f);
}

// Both engines keep their state across all 24 blocks, so a difference left in a delay line or
// filter can still surface in a later block.
TEST(SpaceSections, RunsOfRecordsGiveWhatOneSampleAtATimeGives) {
    // Every section over runs of records of uneven lengths against the same sections one sample at
    // a time, bit for bit, while freeze, ducking, layers and the reverb's width change between
    // blocks (a width back at 1 leaves the spreader, a width off 1 needs it again); the runs'
    // dry pairs are their records' inputs.
    Settings s = space_settings();
    s.dbl_on = true;
    s.doubler = 0.7f;
    s.dbl_sec = 1.0f;
    s.dbl_voices[1] = {.on = true, .pan = 0.4f, .delay_ms = 30.0f, .detune_cents = -6.0f};
    s.dly_duck = s.rev_duck = 0.4f;
    s.shimmer = 0.4f;
    s.rev_layers[0] = {.on = true,
                       .kind = 4,
                       .level = 0.6f,
                       .size = 0.5f,
                       .pre_ms = 12.0f,
                       .width = 1.3f,
                       .lc = 120.0f,
                       .hc = 8000.0f,
                       .duck = 0.3f};
    ChainEngine one = chain_engine_new(RATE, 0, 0), runs = chain_engine_new(RATE, 0, 0);
    constexpr std::size_t N = 512;
    // The cuts give runs of 1, 7, 192 and 312 records, which together cover the block without a
    // gap.
    constexpr std::array<std::size_t, 5> CUTS{0, 1, 8, 200, N};
    std::vector<SampleRecord> a(N), b(N);
    std::vector<StereoSample> dry(N);
    std::vector<float> side(N);
    std::uint32_t seed = 11;
    for (std::size_t block = 0; block < 24; ++block) {
        s.freeze = block % 8 >= 5;
        s.freeze_beat = true;
        s.duck_from_sc = block % 3 == 0;
        // The kind changes at block 12, just after four silent blocks, so the switch meets a
        // decaying tail and then fresh input.
        s.rev_kind = block < 12 ? 3 : 13;
        for (ChainEngine* e : {&one, &runs}) e->section_width[section::REVERB] = block % 6 < 3 ? 1.0f : 1.6f;
        for (std::size_t i = 0; i < N; ++i) {
            const float x = block % 12 < 8 ? noise_at(seed) : 0.0f;
            // One draw fills both records, so the two forms start from identical input.
            a[i] = b[i] = SampleRecord{.left = x, .right = 0.8f * x, .stereo = true};
            side[i] = i % 100 < 5 ? 0.9f : 0.0f;
        }
        // The single-sample form copies this and fills in its index and sidechain value. The runs
        // take it as it is and get their position and sidechain from the RecordRun.
        const SectionContext base{.settings = s, .has_sidechain = true};
        for (std::size_t i = 0; i < N; ++i) {
            SectionContext ctx = base;
            ctx.index = i;
            ctx.sidechain = side[i];
            for (SectionId id : {section::DOUBLER, section::DELAY, section::REVERB})
                run_space(one, id, a[i], ctx);
        }
        std::vector<StereoSample> reverb_in(N);
        // The loops are turned round: above, a sample passes all three sections before the next
        // one starts, while here a section finishes all 512 records first. What one section hands
        // to a later one for a given sample therefore has to travel in the records.
        for (SectionId id : {section::DOUBLER, section::DELAY, section::REVERB}) {
            // Taken before the runs because they write into b in place. It is refilled for each
            // section, so after the loop it holds the reverb's input.
            for (std::size_t i = 0; i < N; ++i) reverb_in[i] = {b[i].left, b[i].right};
            for (std::size_t c = 0; c + 1 < CUTS.size(); ++c) {
                const std::size_t from = CUTS[c], n = CUTS[c + 1] - from;
                // Records and dry are cut to the run, but the sidechain is passed whole and first
                // locates the run within it: the third run has first = 8 and 192 records.
                const RecordRun run{.records = std::span(b).subspan(from, n),
                                    .dry = std::span(dry).subspan(from, n),
                                    .first = from,
                                    .sidechain = side};
                run_space_records(runs, id, run, base);
            }
        }
        for (std::size_t i = 0; i < N; ++i) {
            ASSERT_EQ(a[i].left, b[i].left) << "block " << block << " sample " << i;
            ASSERT_EQ(a[i].right, b[i].right) << "block " << block << " sample " << i;
            // The runs keep each record's input pair, the last section's, as their dry signal.
            ASSERT_EQ(dry[i].left, reverb_in[i].left) << "block " << block << " sample " << i;
            ASSERT_EQ(dry[i].right, reverb_in[i].right) << "block " << block << " sample " << i;
        }
    }
}

TEST(SpaceSections, WetAtRestGivesWhatARecordAtATimeGives) {
    // Four records side by side against the plain form, to the bit: every length around the group
    // of four, with and without the send, widths and pans that round, and pairs that are -0, NaN,
    // infinite, subnormal or already alike (a NaN pair differs, so it marks its record stereo).
    constexpr float INF = std::numeric_limits<float>::infinity(),
                    NaN = std::numeric_limits<float>::quiet_NaN();
    // 1e-40 is below the smallest normal float, and 3e38 is close enough to the largest that
    // doubling it overflows to infinity.
    constexpr std::array<float, 12> ODD{-0.0f, NaN,   INF,  -INF, 1e-40f, 3e38f,
                                        0.3f,  -0.7f, 0.0f, 1.0f, -1e-3f, 5.0f};
    struct Case {
        float side_gain, pan;
    };
    constexpr std::array cases{Case{1.0f, 0.0f}, Case{0.37f, -0.3f}, Case{0.0f, 1.0f}, Case{0.9f, -1.0f}};
    // Comparing floats directly would fail on two identical NaNs and would accept -0 for 0;
    // comparing bit patterns settles both.
    const auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
    std::uint32_t seed = 5;
    for (const auto& c : cases) {
        for (const bool send : {false, true}) {
            // Length 0 checks empty input, 1 to 3 never fill a group, 4, 8 and 12 fill groups
            // exactly, and 13 leaves one record over after three groups.
            for (std::size_t n = 0; n <= 13; ++n) {
                SCOPED_TRACE(::testing::Message() << "side gain " << c.side_gain << ", pan " << c.pan
                                                  << (send ? ", send" : "") << ", " << n << " records");
                std::vector<SampleRecord> fast(n), plain(n);
                std::vector<StereoSample> wet(n);
                for (std::size_t k = 0; k < n; ++k) {
                    const float x = noise_at(seed), y = k % 3 == 0 ? x : noise_at(seed);
                    // Adding n moves the odd values along with the length. Record 1 alone meets
                    // all twelve, since k + n runs from 3 to 14 as n goes from 2 to 13.
                    wet[k] = k % 4 == 1   ? StereoSample{ODD[(k + n) % ODD.size()], y}
                             : k % 5 == 2 ? StereoSample{x, ODD[(k * 7 + n) % ODD.size()]}
                                          : StereoSample{x, y};
                    // The space fields start with values already in them, NaN at records 3 and 10,
                    // so the comparison also covers how both forms treat what was there before.
                    fast[k] = plain[k] = SampleRecord{.left = k % 6 == 0 ? -0.0f : noise_at(seed),
                                                      .right = noise_at(seed),
                                                      .stereo = k % 2 == 0,
                                                      .space_l = k % 7 == 3 ? NaN : noise_at(seed),
                                                      .space_r = noise_at(seed),
                                                      .space_send = 0.25f};
                }
                // Both forms get the same gains, so a mismatch can only come from the mixing
                // itself.
                const BalanceGains g = balance_gains(c.pan);
                space_wet_at_rest(fast, wet, send, c.side_gain, g);
                space_wet_at_rest_reference(plain, wet, send, c.side_gain, g);
                for (std::size_t k = 0; k < n; ++k) {
                    SCOPED_TRACE(::testing::Message() << "record " << k);
                    EXPECT_EQ(bits(fast[k].left), bits(plain[k].left));
                    EXPECT_EQ(bits(fast[k].right), bits(plain[k].right));
                    EXPECT_EQ(bits(fast[k].space_l), bits(plain[k].space_l));
                    EXPECT_EQ(bits(fast[k].space_r), bits(plain[k].space_r));
                    EXPECT_EQ(bits(fast[k].space_send), bits(plain[k].space_send));
                    EXPECT_EQ(fast[k].stereo, plain[k].stereo);
                    // Checked against true rather than against the plain form, so both forms
                    // forgetting the flag would not go unnoticed.
                    EXPECT_TRUE(fast[k].space_active);
                }
            }
        }
    }
}

TEST(SpaceSections, TheTailRingsOnAfterTheInputAndResetSilencesIt) {
    ChainEngine e = chain_engine_new(RATE, 4, 0);
    Settings s = space_settings();
    // With the delay off and the doubler never switched on, what still sounds after the input
    // comes from the reverb; full size and no damping keep it long.
    s.dly_on = false;
    s.rev_size = 1.0f;
    s.rev_damp = 0.0f;
    std::vector<float> l(512), r(512);
    std::uint32_t seed = 5;
    // Runs one block through the engine in place and returns the peak of the left side only. It
    // draws noise only when there is input, and the engine's state carries over between calls.
    const auto block = [&](bool input) {
        for (std::size_t i = 0; i < 512; ++i) l[i] = r[i] = input ? noise_at(seed) : 0.0f;
        chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
        float peak = 0.0f;
        for (float v : l) peak = std::max(peak, std::fabs(v));
        return peak;
    };
    for (int b = 0; b < 20; ++b) block(true);
    float tail = 0.0f;
    // 94 blocks of 512 are 48128 samples. The value is overwritten each time, so only the last
    // block's peak is judged, not the loud start of the tail.
    for (int b = 0; b < 94; ++b) tail = block(false);  // one second later
    EXPECT_GT(tail, 1e-3f) << "the reverb stopped with its input";
    chain_engine_reset(e);
    // The reverb is still switched on, so exact zero means the reset emptied its memory. Four
    // blocks are checked because leftovers in a delay line could come out later than the first.
    for (int b = 0; b < 4; ++b) EXPECT_EQ(block(false), 0.0f) << "block " << b << " after reset";
}

}  // namespace
}  // namespace keld
