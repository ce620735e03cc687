// The shared block at construction, the MIDI map reset and the take recorder's initial buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "keld/plugin/shared_state.h"

namespace keld {
namespace {

// Each call builds a separate block with its own take recorder and pitch histories, so what one
// test stores can't show up in another.
std::shared_ptr<SharedState> fresh_state() {
    return shared_state_new(take_recorder_new(), build_pitch_histories());
}

TEST(SharedState, FreshInstanceHasEveryMidiSlotUnmapped) {
    const auto shared = fresh_state();
    for (std::size_t c = 0; c < MIDI_SLOT_COUNT; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(shared->midi_links.target[c].load(), NO_TARGET);
        EXPECT_EQ(shared->midi_links.min[c].load(), 0.0f);
        EXPECT_EQ(shared->midi_links.max[c].load(), 1.0f);
        EXPECT_EQ(shared->midi_links.mode[c].load(), 0);
        EXPECT_EQ(shared->midi_links.fired[c].load(), 0u);
    }
    // No slot is waiting to be learned at the start: the learn target uses the same NO_TARGET
    // marker as an unmapped slot.
    EXPECT_EQ(shared->midi_links.learn_target.load(), NO_TARGET);
}

// The edits go to different arrays and to distant slots (7, 200 and 255), so a reset that stopped
// early or left out target, min, max or mode would be noticed. The learn target is a single value
// beside those arrays and has to be cleared as well.
TEST(SharedState, ResetMidiMapUndoesEditsAndCancelsALearn) {
    const auto shared = fresh_state();
    shared->midi_links.target[7] = 42;
    shared->midi_links.min[7] = 0.25f;
    shared->midi_links.max[200] = 0.5f;
    shared->midi_links.mode[255] = 3;
    shared->midi_links.learn_target = 12;
    midi_links_reset(shared->midi_links);
    EXPECT_EQ(shared->midi_links.target[7].load(), NO_TARGET);
    EXPECT_EQ(shared->midi_links.min[7].load(), 0.0f);
    EXPECT_EQ(shared->midi_links.max[200].load(), 1.0f);
    EXPECT_EQ(shared->midi_links.mode[255].load(), 0);
    EXPECT_EQ(shared->midi_links.learn_target.load(), NO_TARGET);
}

TEST(SharedState, InitialValuesThatAreNotZero) {
    const auto shared = fresh_state();
    EXPECT_EQ(shared->imager_correlation.load(), 1.0f);
    EXPECT_EQ(shared->arp_step.load(), 0);
    EXPECT_EQ(shared->solo_mask.load(), 0u);
    for (const auto& b : shared->chain_order) EXPECT_EQ(b.load(), 0);
    EXPECT_EQ(shared->pending_recall.held(), 0u);
    EXPECT_EQ(shared->take_holder.take, nullptr);
    ASSERT_NE(shared->take, nullptr);
    for (const auto& h : shared->pitch_histories) {
        ASSERT_NE(h, nullptr);
        // NaN marks a frame value that was never written. It compares unequal to itself, so the
        // check needs isnan rather than EXPECT_EQ.
        EXPECT_TRUE(std::isnan(h->frames.front()));
    }
    // Each copy has its own history.
    EXPECT_NE(shared->pitch_histories[0], shared->pitch_histories[3]);
}

TEST(SharedState, CopyHistoryReadsTheCopysFramesAndNothingElse) {
    auto shared = shared_state_new(take_recorder_new(), build_pitch_histories());
    PitchHistory& third = *shared->pitch_histories[2];
    // Frames lie one after another with 54 values each, so frame 5, value 7 is at index 5 * 54 + 7
    // = 277.
    third.frames[5 * 54 + 7] = 0.75f;  // frame 5, value 7
    // Six writes mean that frames 0 to 5 exist and frame 5 is the newest. The last argument below
    // counts back from it: 0 reads frame 5, while 6 would be one before frame 0 and gives NaN.
    third.frame_writes = 6;
    EXPECT_EQ(copy_history_value(*shared, 2, 7, 0), 0.75f);
    EXPECT_TRUE(std::isnan(copy_history_value(*shared, 2, 7, 6))) << "older than the first frame";
    EXPECT_TRUE(std::isnan(copy_history_value(*shared, 2, 54, 0))) << "no value 54";
    EXPECT_TRUE(std::isnan(copy_history_value(*shared, 1, 7, 0))) << "another copy wrote nothing";
    // With one write the newest frame is frame 0, so its value 3 is at index 3. Copy number 9 is
    // limited to 3, the last history.
    shared->pitch_histories[3]->frame_writes = 1;
    shared->pitch_histories[3]->frames[3] = 0.5f;
    EXPECT_EQ(copy_history_value(*shared, 9, 3, 0), 0.5f) << "copies past the last read the last";
}

TEST(TakeRecorder, StartsEmptyWithEditsAndGainsUnset) {
    const auto take = take_recorder_new();
    // The first, middle and last steps stand for the whole buffer, so an initialisation that ends
    // early is caught.
    for (const std::size_t step : {std::size_t{0}, PITCH_EDIT_STEPS / 2, PITCH_EDIT_STEPS - 1}) {
        SCOPED_TRACE(step);
        // Unset edits and gains are NaN, while cuts, word effects and captured amounts start at a
        // plain zero.
        EXPECT_TRUE(std::isnan(take->cells.edit[step].load()));
        EXPECT_TRUE(std::isnan(take->cells.gain[step].load()));
        EXPECT_EQ(take->cells.cut[step].load(), 0);
        EXPECT_EQ(take->cells.word_fx[step].load(), 0);
        EXPECT_EQ(take->cells.captured[step].load(), 0.0f);
    }
    // No take while start >= end; no page exists, and every page is stale for generation 1.
    EXPECT_GE(take->store.start.load(), take->store.end.load());
    EXPECT_EQ(take->store.generation.load(), 1u);
    // The page table is full length from the start but holds null pointers. A page's generation
    // has to equal the store's for the page to be current.
    for (std::size_t p = 0; p < TAKE_PAGE_COUNT; ++p) {
        EXPECT_EQ(take->store.pages[p].get(), nullptr);
        EXPECT_NE(take->store.page_generations[p].load(), take->store.generation.load());
    }
    EXPECT_EQ(take->store.capture_point.load(), 0xff);
    EXPECT_EQ(take->visual_selector.load(), -1);
    EXPECT_EQ(take->editor_open.load(), 1);
    EXPECT_EQ(take->history_wanted.load(), 1);
    for (const auto& v : take->pocket_cover) EXPECT_EQ(v.load(), POCKET_COVER_FLOOR_DB);
    EXPECT_EQ(take->analysis_values.size(), LIVE_ANALYSIS_VALUES);
}

TEST(TakeRecorder, APageIsMadeOnceAndZeroed) {
    const auto take = take_recorder_new();
    TakePageCell& cell = take->store.pages[3];
    // Two threads race to make the same page, and each adds 1 if its own call made it. The total
    // must be 1 whichever thread wins, and the counter is atomic because both add to it.
    std::atomic<int> made{0};
    std::thread other([&] { made += take_page_make(cell) ? 1 : 0; });
    made += take_page_make(cell) ? 1 : 0;
    // The join has to come before the count is read, or the other thread's call might still be
    // running.
    other.join();
    EXPECT_EQ(made.load(), 1);
    // A later call finds the page in place and returns false.
    EXPECT_FALSE(take_page_make(cell));
    const std::atomic<float>* page = cell.get();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page[0].load(), 0.0f);
    EXPECT_EQ(page[TAKE_PAGE_FLOATS - 1].load(), 0.0f);
}

}  // namespace
}  // namespace keld
