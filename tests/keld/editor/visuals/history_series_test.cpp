#include "keld/editor/visuals/history_series.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "editor_fixture.h"
#include "keld/plugin/shared_state.h"
#include "keld/stages/take/take_recorder.h"
#include "support/test_constants.h"

namespace keld {
namespace {

constexpr std::size_t COLUMN = 29;
using test::NaN;

// A history in which column 29 of frame number f holds f.
struct CountingHistory {
    std::vector<std::atomic<float>> frames;
    std::uint64_t written = 0;
    explicit CountingHistory(std::uint64_t count)
        : frames(HISTORY_FRAMES * HISTORY_FRAME_VALUES), written(count) {
        for (auto& v : frames) v.store(NaN);
        for (std::uint64_t f = count > HISTORY_FRAMES ? count - HISTORY_FRAMES : 0; f < count; ++f)
            frames[(f % HISTORY_FRAMES) * HISTORY_FRAME_VALUES + COLUMN].store(static_cast<float>(f));
    }
    [[nodiscard]] HistorySource source() const { return {frames, written}; }
};

std::vector<float> series(const CountingHistory& h, SeriesMode mode, std::size_t n) {
    std::vector<float> out(n);
    history_series(h.source(), COLUMN, mode, out);
    return out;
}

void expect_value(float got, float want) {
    if (std::isnan(want))
        EXPECT_TRUE(std::isnan(got)) << got;
    else
        EXPECT_EQ(got, want);
}

TEST(HistorySeries, ModesFillLevelsAndPointCounts) {
    struct Case {
        std::uint64_t written;
        std::size_t n, point;
        float max, min, newest;
    };
    const std::array cases{
        // Nothing written: every point is NaN.
        Case{0, 300, 299, NaN, NaN, NaN},
        // 1024 points over a full history: one frame each.
        Case{2000, 1024, 1023, 1999, 1999, 1999},
        Case{2000, 1024, 0, 976, 976, 976},
        // One point covers all 1024 frames.
        Case{2000, 1, 0, 1999, 976, 1999},
        // Four points, 100 frames written: the newest slice holds ages 0..255, of which 0..99
        // exist; the slice before lies wholly before the first frame.
        Case{100, 4, 3, 99, 0, 99},
        Case{100, 4, 2, NaN, NaN, NaN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} frames, N = {}, point {}", c.written, c.n, c.point));
        const CountingHistory h(c.written);
        expect_value(series(h, SeriesMode::Max, c.n)[c.point], c.max);
        expect_value(series(h, SeriesMode::Min, c.n)[c.point], c.min);
        expect_value(series(h, SeriesMode::Newest, c.n)[c.point], c.newest);
    }
}

TEST(HistorySeries, MoreThan1024PointsShareFramesAndNaNIsSkipped) {
    CountingHistory h(3000);
    const std::vector<float> wide = series(h, SeriesMode::Newest, 2048);
    EXPECT_EQ(wide[2047], 2999.0f);
    EXPECT_EQ(wide[2046], 2999.0f);
    EXPECT_EQ(wide[2045], 2998.0f);
    // A gap in the newest frame: the maximum of one point over everything skips it, the newest
    // of that point is the gap.
    h.frames[(2999 % HISTORY_FRAMES) * HISTORY_FRAME_VALUES + COLUMN].store(NaN);
    EXPECT_EQ(series(h, SeriesMode::Max, 1)[0], 2998.0f);
    EXPECT_TRUE(std::isnan(series(h, SeriesMode::Newest, 1)[0]));
}

class HistorySourceTest : public test_editor::EditorFixture, public ::testing::Test {};

TEST_F(HistorySourceTest, ReadsTheShownCopyClampedToTheLastSlot) {
    SharedState& shared = *state_->shared;
    shared.take->history[COLUMN].store(1.0f);
    shared.take->history_frames.store(1);
    PitchHistory& last = *shared.pitch_histories[3];
    last.frames[COLUMN].store(4.0f);
    last.frame_writes.store(1);
    EXPECT_EQ(history_source(*state_).value(COLUMN, 0), 1.0f);
    state_->copy_view = CopyView{2, 7};
    EXPECT_EQ(history_source(*state_).value(COLUMN, 0), 4.0f);
    EXPECT_TRUE(std::isnan(history_source(*state_).value(COLUMN, 1)));
    EXPECT_TRUE(std::isnan(history_source(*state_).value(HISTORY_FRAME_VALUES, 0)));
}

}  // namespace
}  // namespace keld
