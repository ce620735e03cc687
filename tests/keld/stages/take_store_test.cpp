// The captured take: what is recorded and where, stale pages, the one allocation per page, the
// onset search, the note finder and moving words in the cells and in the audio.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "keld/pitchedit/take_timing.h"
#include "keld/stages/take/take_store.h"
#include "support/alloc_counter.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;
constexpr std::uint64_t PAGE = TAKE_PAGE_FRAMES;

TEST(TakeStore, RecordsUpToTheLastPositionAndWidensItsRange) {
    const auto take = take_recorder_new();
    TakeStore& store = take->store;
    EXPECT_FALSE(take_has_audio(store));
    take_write(store, TAKE_LAST_POSITION, 0.5f, -0.5f);
    take_write(store, TAKE_LAST_POSITION + 1, 0.25f, 0.25f);
    take_write(store, 70000, 0.1f, 0.2f);
    EXPECT_EQ(take_pair_at(store, TAKE_LAST_POSITION).left, 0.5f);
    EXPECT_EQ(take_pair_at(store, TAKE_LAST_POSITION).right, -0.5f);
    EXPECT_EQ(take_pair_at(store, TAKE_LAST_POSITION + 1).left, 0.0f);
    EXPECT_EQ(take_pair_at(store, 70000).right, 0.2f);
    EXPECT_EQ(take_pair_at(store, 69999).left, 0.0f);
    EXPECT_EQ(take_pair_at(store, 5).left, 0.0f);  // a page never made
    EXPECT_EQ(take_pair_at(store, std::numeric_limits<std::uint64_t>::max()).left, 0.0f);
    EXPECT_EQ(store.start.load(), 70000u);
    EXPECT_EQ(store.end.load(), TAKE_LAST_POSITION + 1);
    EXPECT_TRUE(take_has_audio(store));
}

TEST(TakeStore, AStalePageReadsAsSilenceUntilItsFirstWriteClearsIt) {
    const auto take = take_recorder_new();
    TakeStore& store = take->store;
    take_write(store, 3 * PAGE + 10, 0.5f, 0.5f);
    take_write(store, 3 * PAGE + 20, 0.7f, 0.7f);
    take_begin_new(store);
    EXPECT_FALSE(take_has_audio(store));
    EXPECT_EQ(take_pair_at(store, 3 * PAGE + 10).left, 0.0f);
    take_write(store, 3 * PAGE + 20, 0.3f, 0.3f);
    EXPECT_EQ(take_pair_at(store, 3 * PAGE + 20).left, 0.3f);
    EXPECT_EQ(take_pair_at(store, 3 * PAGE + 10).left, 0.0f)
        << "the first write of the new take clears the page";
    EXPECT_EQ(store.start.load(), 3 * PAGE + 20);
    EXPECT_EQ(store.end.load(), 3 * PAGE + 21);
}

TEST(TakeStore, OnlyTheFirstWriteIntoAPageAllocates) {
    const auto take = take_recorder_new();
    TakeStore& store = take->store;
    const auto allocations = [&](std::uint64_t from, std::uint64_t n) {
        const test::AllocationCounter count;
        for (std::uint64_t p = from; p < from + n; ++p) take_write(store, p, 0.1f, 0.1f);
        return count.count();
    };
    EXPECT_EQ(allocations(PAGE - 100, 200), 2u) << "one for each of two new pages";
    EXPECT_EQ(allocations(PAGE, 4096), 0u) << "the page exists";
    take_begin_new(store);
    EXPECT_EQ(allocations(PAGE, 4096), 0u) << "a stale page is reused in place";
}

// A take of silence with a burst of level 0.5 at [burst, burst + 480).
std::unique_ptr<TakeRecorder> burst_take(std::uint64_t burst) {
    auto take = take_recorder_new();
    for (std::uint64_t p = 0; p < burst + 4800; ++p) {
        const float x = p >= burst && p < burst + 480 ? 0.5f : 0.0f;
        take_write(take->store, p, x, x);
    }
    return take;
}

TEST(TakeOnset, FindsTheBurstNearTheSearchStartAndIgnoresSilence) {
    const auto b = static_cast<std::uint64_t>(0.05 * RATE);
    const auto silent = take_recorder_new();
    EXPECT_EQ(find_take_onset(silent->store, 10000, b, RATE), 10000u);

    // A word that starts 30 ms after the step's position: found within a millisecond.
    const auto take = burst_take(20000 + 1440);
    const std::uint64_t onset = find_take_onset(take->store, 20000, b, RATE);
    EXPECT_GE(onset + 48, 21440u);
    EXPECT_LE(onset, 21440u + 48);
}

TEST(NoteSegments, GroupsVoicedRunsAndSplitsAtCutsAndJumps) {
    struct Case {
        const char* name;
        std::vector<float> pitch;
        std::vector<std::uint8_t> cut;
        std::vector<NoteSegment> want;
    };
    const std::array cases{
        Case{"one step then silence is no note", {0, 60, 0, 0}, {0, 0, 0, 0}, {}},
        Case{"one step then a cut step is a note",
             {0, 60, 62, 62},
             {0, 0, 1, 0},
             {{1, 1, 60.0f}, {2, 3, 62.0f}}},
        Case{"a rise of 0.8 starts a new note",
             {60, 60, 60, 60.8f, 60.8f},
             {0, 0, 0, 0, 0},
             {{0, 2, 60.0f}, {3, 4, 60.8f}}},
        Case{"a rise of 0.5 stays in the note", {60, 60, 60.5f}, {0, 0, 0}, {{0, 2, 60.5f / 3 + 40.0f}}},
        Case{"a run to the last step ends there", {0, 0, 64, 64}, {0, 0, 0, 0}, {{2, 3, 64.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::atomic<float>> pitch(c.pitch.size());
        std::vector<std::atomic<std::uint8_t>> cut(c.cut.size());
        for (std::size_t i = 0; i < pitch.size(); ++i) {
            pitch[i] = c.pitch[i];
            cut[i] = c.cut[i];
        }
        const auto notes = find_note_segments(pitch, cut, 0, pitch.size() - 1);
        ASSERT_EQ(notes.size(), c.want.size());
        for (std::size_t k = 0; k < notes.size(); ++k) {
            EXPECT_EQ(notes[k].first, c.want[k].first);
            EXPECT_EQ(notes[k].last, c.want[k].last);
            EXPECT_NEAR(notes[k].mean, c.want[k].mean, 1e-4f);
        }
    }
}

TEST(TimingShifts, MovesAWordsStepsAndFillsTheGap) {
    const std::vector<float> cells{0, 1, 2, 3, 4, 5, 6, 7};
    const std::array later{TimingSegment{.start = 2, .end = 3, .shift = 3}};
    EXPECT_EQ(apply_timing_shifts<float>(cells, -1.0f, later),
              (std::vector<float>{0, 1, -1, -1, 4, 2, 3, 7}));
    // Moved past the end: the part outside the cells is dropped.
    const std::array out{TimingSegment{.start = 6, .end = 7, .shift = 1}};
    EXPECT_EQ(apply_timing_shifts<float>(cells, -1.0f, out), (std::vector<float>{0, 1, 2, 3, 4, 5, -1, 6}));
    const std::array earlier{TimingSegment{.start = 1, .end = 1, .shift = -2}};
    const std::vector<std::uint16_t> fx{0, 9, 0};
    EXPECT_EQ(apply_timing_shifts<std::uint16_t>(fx, 0, earlier), (std::vector<std::uint16_t>{0, 0, 0}));
}

TEST(TimingShifts, AWordMovedLaterLeavesAFadedGapAndSoundsAtItsNewPlace) {
    // A steady take; the word [10000, 14800) moves 100 ms later.
    const auto take = take_recorder_new();
    for (std::uint64_t p = 0; p < 30000; ++p) take_write(take->store, p, 0.5f, -0.25f);
    const auto shift = static_cast<std::int64_t>(0.1 * RATE);
    const std::array words{TimingSegment{.start = 10000, .end = 14800, .shift = shift}};
    const auto fade = static_cast<std::uint64_t>(0.005 * RATE);
    const auto region = render_take_region(take->store, 0, 30000, words, fade);
    ASSERT_EQ(region.size(), 60000u);
    const auto left = [&](std::uint64_t p) { return region[2 * p]; };
    EXPECT_FLOAT_EQ(left(9000), 0.5f);
    EXPECT_NEAR(left(12000), 0.0f, 1e-6f) << "the word's old place is empty";
    EXPECT_GT(left(10000 + fade / 2), 0.1f) << "and faded out, not cut";
    EXPECT_LT(left(10000 + fade / 2), 0.4f);
    EXPECT_FLOAT_EQ(left(17000), 1.0f) << "the moved word adds to the take at its new place";
    EXPECT_FLOAT_EQ(region[2 * 17000 + 1], -0.5f);
    EXPECT_FLOAT_EQ(left(25000), 0.5f);

    // Moved beyond the region's end, the word's part outside is dropped; the rest still sounds.
    const auto short_region = render_take_region(take->store, 0, 16000, words, fade);
    ASSERT_EQ(short_region.size(), 32000u);
    EXPECT_FLOAT_EQ(short_region[2 * 15500], 1.0f);
}

}  // namespace
}  // namespace keld
