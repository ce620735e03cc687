/*
 * Tests how tempo-synced divisions and stored plug-in fields end up in the Settings that a block
 * plays. The fixture supplies a parameter set and a snapshot source; a test changes parameters or
 * persisted fields, then calls settings_with_sync_times with an order, a slot table and a tempo,
 * and reads the result. Slot divisions replace millisecond parameters and are clamped to each
 * parameter's range, while rates follow the tempo through their own switch. The capture position
 * is checked against the chain order, and also while its field is held for writing.
 */
#include "keld/plugin/synced_times.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "keld/plugin/block_settings.h"
#include "snapshot_fixture.h"

namespace keld {
namespace {

using SyncedTimes = test_snapshot::SnapshotFixture;
using test_snapshot::SLOT_REL;

// Slots that aren't named stay at their ALL_MS value, so a case changes just the time it is about.
MsSyncSlots slots_with(std::initializer_list<std::pair<std::size_t, std::int32_t>> set) {
    MsSyncSlots slots = ALL_MS;
    for (const auto& [slot, division] : set) slots[slot] = division;
    return slots;
}

constexpr std::size_t SLOT_RPRE = 0, SLOT_RBP = 1, SLOT_HDEL_1 = 3, SLOT_VDEL_4 = 10, SLOT_MBREL = 16,
                      SLOT_LREL = 17, SLOT_VIBDL = 19, SLOT_TRANS = 20;

TEST_F(SyncedTimes, SlotsBecomeMillisecondsClampedToTheirParameterRange) {
    struct Case {
        const char* name;
        double bpm;
        std::int32_t division;
        std::size_t slot;
        // A plain function pointer is enough to pick the field, because the lambdas in the table
        // capture nothing.
        float (*field)(const Settings&);
        float want;
    };
    // A quarter note lasts 60000 / bpm ms, so 1/4 at 120 is 500 ms, and the pre-delay's range cuts
    // that to 200. At 300 BPM a quarter is 200 ms and 1/128 is a 32nd of it, 6.25 ms: the limiter
    // release accepts that, but the compressor release rises to 10 and the multiband release to
    // 20. Tempo 0 counts as 30, where a quarter is 2000 ms and 1/128 is 62.5 ms.
    const std::array cases{
        Case{"1/4 at 120 is 500 ms, pre-delay stops at 200", 120, 14, SLOT_RPRE,
             [](const Settings& s) { return s.rev_pre; }, 200},
        Case{"1/4 at 120 release", 120, 14, SLOT_REL, [](const Settings& s) { return s.comp_release; }, 500},
        Case{"1/128 at 300 release lower bound", 300, 0, SLOT_REL,
             [](const Settings& s) { return s.comp_release; }, 10},
        Case{"1/128 at 300 MB release lower bound", 300, 0, SLOT_MBREL,
             [](const Settings& s) { return s.mb_release; }, 20},
        Case{"1/128 at 300 limiter release in range", 300, 0, SLOT_LREL,
             [](const Settings& s) { return s.lim_release; }, 6.25f},
        Case{"2 bars at 30 vibrato delay", 30, 20, SLOT_VIBDL,
             [](const Settings& s) { return s.tune.vib_delay; }, 1500},
        Case{"2 bars at 30 transition", 30, 20, SLOT_TRANS,
             [](const Settings& s) { return s.tune.transition; }, 500},
        Case{"tempo 0 works as 30", 0, 0, SLOT_HDEL_1, [](const Settings& s) { return s.harm_delay_ms[0]; },
             62.5f},
        Case{"tempo 1000 works as 300", 1000, 14, SLOT_VDEL_4,
             [](const Settings& s) { return s.dbl_voices[3].delay_ms; }, 100},
        Case{"a NaN tempo works as 30", std::numeric_limits<double>::quiet_NaN(), 0, SLOT_HDEL_1,
             [](const Settings& s) { return s.harm_delay_ms[0]; }, 62.5f},
        Case{"slot value 25 works as 20", 300, 25, SLOT_RBP,
             [](const Settings& s) { return s.rev_layers[0].pre_ms; }, 200},
        Case{"1/16 at 300 layer pre-delay", 300, 8, SLOT_RBP,
             [](const Settings& s) { return s.rev_layers[0].pre_ms; }, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Settings s =
            settings_with_sync_times(src(), DEFAULT_ORDER, slots_with({{c.slot, c.division}}), c.bpm);
        EXPECT_FLOAT_EQ(c.field(s), c.want);
    }
}

TEST_F(SyncedTimes, NegativeSlotsKeepTheParameterMilliseconds) {
    set("rel", 321);
    // A negative division means the slot is not synced, so the tempo of 120 has no effect on the
    // release.
    const Settings s = settings_with_sync_times(src(), DEFAULT_ORDER, slots_with({{SLOT_REL, -1}}), 120);
    // The tolerance leaves room for the value being snapped and passed through the normalised form
    // when it is set.
    EXPECT_NEAR(s.comp_release, 321.0f, 0.5f);
}

TEST_F(SyncedTimes, RatesFollowTheTempoOnlyWithTheirSwitchOn) {
    set("apr", 5);
    set("apdiv", 7);  // "1/4"
    // The division is already chosen here, but with the switch off the rate is still the
    // parameter's own 5.
    EXPECT_NEAR(settings_with_sync_times(src(), DEFAULT_ORDER, ALL_MS, 120).autopan_rate, 5.0f, 0.01f);
    set("apsync", 1);
    // A quarter note at 120 BPM lasts half a second, which is 2 cycles per second.
    EXPECT_FLOAT_EQ(settings_with_sync_times(src(), DEFAULT_ORDER, ALL_MS, 120).autopan_rate, 2.0f);
    set("apdiv", 0);  // "4 Bars"
    // Four bars are 16 beats, or 8 seconds at 120 BPM, so the rate is 1 / 8 = 0.125.
    EXPECT_FLOAT_EQ(settings_with_sync_times(src(), DEFAULT_ORDER, ALL_MS, 120).autopan_rate, 0.125f);

    EXPECT_FLOAT_EQ(synced_rate(7, 120), 2.0f);
    EXPECT_FLOAT_EQ(synced_rate(15, 120), 16.0f) << "1/32";
    // Index -3 acts as 0 (4 bars) and 99 as 15 (1/32), so both ends match the rates already seen.
    EXPECT_FLOAT_EQ(synced_rate(-3, 120), 0.125f) << "indices are clamped into the list";
    EXPECT_FLOAT_EQ(synced_rate(99, 120), 16.0f);
}

TEST(CaptureAt, OnlySectionsBeforeTheTunerCount) {
    // Section 3 is the tuner. With it in front nothing can be captured ahead of it, and 255 is the
    // answer for no capture section.
    const ChainOrder tune_first{3, 0, 1, 2, 12, 4, 13, 5, 6, 7, 8, 9, 10};
    const ChainOrder tune_fourth{0, 1, 2, 3, 12, 4, 13, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(capture_at(tune_first, 0), 255);
    EXPECT_EQ(capture_at(tune_first, 3), 255);
    EXPECT_EQ(capture_at(tune_fourth, 1), 1);
    EXPECT_EQ(capture_at(tune_fourth, 0), 0);
    EXPECT_EQ(capture_at(tune_fourth, 9), 255) << "reverb runs after the tuner";
    EXPECT_EQ(capture_at(tune_fourth, 3), 255) << "the tuner itself is not before itself";
    // A request of 255 passes through as no capture section.
    EXPECT_EQ(capture_at(tune_fourth, 255), 255);
}

TEST_F(SyncedTimes, SnapshotTakesTheNormalisedOrderAndTheStoredCapturePosition) {
    *fields().pe_capture_at.write() = 1;
    const std::array<std::uint8_t, ORDER_LENGTH> stored{0, 1, 2, 3, 12, 4, 13, 5, 6, 7, 8, 9, 10};
    Settings s = settings_with_sync_times(src(), stored, ALL_MS, 120);
    EXPECT_EQ(s.capture_at, 1);

    const std::array<std::uint8_t, ORDER_LENGTH> tune_first{3, 0, 1, 2, 12, 4, 13, 5, 6, 7, 8, 9, 10};
    // The stored position is still 1, but section 1 now runs after the tuner, so the snapshot gets
    // 255.
    EXPECT_EQ(settings_with_sync_times(src(), tune_first, ALL_MS, 120).capture_at, 255);

    const std::array<std::uint8_t, ORDER_LENGTH> broken{};  // all zero: the default order
    s = settings_with_sync_times(src(), broken, ALL_MS, 120);
    EXPECT_EQ(s.order, DEFAULT_ORDER);
}

// The capture position is read without waiting: while the editor writes it, the last value read
// counts, as if the read had come just before the write.
TEST_F(SyncedTimes, CapturePositionBeingWrittenKeepsTheLastValueRead) {
    // Sections 0 and 2 both come before the tuner in this order, so neither stored value is turned
    // into 255 and the results show which one was read.
    const std::array<std::uint8_t, ORDER_LENGTH> stored{0, 1, 2, 3, 12, 4, 13, 5, 6, 7, 8, 9, 10};
    *fields().pe_capture_at.write() = 2;
    // This read also supplies the value that the next one falls back on.
    EXPECT_EQ(settings_with_sync_times(src(), stored, ALL_MS, 120).capture_at, 2);
    {
        // The write handle lives until the closing brace. The snapshot taken inside the block
        // can't get at the new 0 and must return 2 without waiting; once the handle is gone, the
        // next snapshot sees 0.
        auto w = fields().pe_capture_at.write();
        *w = 0;
        EXPECT_EQ(settings_with_sync_times(src(), stored, ALL_MS, 120).capture_at, 2);
    }
    EXPECT_EQ(settings_with_sync_times(src(), stored, ALL_MS, 120).capture_at, 0);
}

}  // namespace
}  // namespace keld
