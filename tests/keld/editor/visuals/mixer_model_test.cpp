/*
 * Checks the mixer's layout, level meters and readout texts against numbers worked out by hand.
 * Layout goes from a page rectangle to strips and on to the rows inside one strip, while the card
 * comes straight from the page. The meter checks go from a small history to a peak in dB, from
 * there to a count of lit segments, and finally to the colour of a single segment.
 */
#include "keld/editor/visuals/mixer_model.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "keld/editor/visuals/history_series.h"
#include "keld/stages/tuner/pitch_history.h"

namespace keld {
namespace {

TEST(MixerGeometry, SixteenStripsShareTheBandWithGapsOf4) {
    const ControlRect page{100, 50, 1300, 900};
    const float w = mixer_strip_width(page, 16);
    // The page is 1200 wide. Margins of 14 on both sides take 28 and the 15 gaps of 4 take 60,
    // which leaves 1112 / 16 = 69.5 per strip.
    EXPECT_FLOAT_EQ(w, (1200 - 28 - 60) / 16.0f);
    EXPECT_FLOAT_EQ(mixer_strip_rect(page, 0, 16).x0, 114);
    EXPECT_FLOAT_EQ(mixer_strip_rect(page, 15, 16).x1, 1286);
    EXPECT_FLOAT_EQ(mixer_strip_rect(page, 1, 16).x0 - mixer_strip_rect(page, 0, 16).x1, 4);
    const ControlRect s = mixer_strip_rect(page, 3, 16);
    EXPECT_FLOAT_EQ(s.y0, 98);
    EXPECT_FLOAT_EQ(s.y1, 422);
    const StripRows rows = strip_rows(s);
    EXPECT_FLOAT_EQ(rows.meter.y1, 316);
    EXPECT_FLOAT_EQ(rows.solo.y1, 418);
    EXPECT_EQ(mixer_card_rect(page), (ControlRect{118, 438, 1282, 882}));
}

// A history whose column 29 holds `value` in its newest `frames` frames.
struct LevelHistory {
    // A source refers to this vector, since atomics cannot be copied, so the history has to
    // outlive any source taken from it.
    std::vector<std::atomic<float>> frames;
    LevelHistory(std::uint64_t count, float value) : frames(HISTORY_FRAMES * HISTORY_FRAME_VALUES) {
        for (auto& v : frames) v.store(std::numeric_limits<float>::quiet_NaN());
        // The frame index is not wrapped here, so count must not exceed HISTORY_FRAMES.
        for (std::uint64_t f = 0; f < count; ++f) frames[f * HISTORY_FRAME_VALUES + 29].store(value);
        written = count;
    }
    std::uint64_t written = 0;
    [[nodiscard]] HistorySource source() const { return {frames, written}; }
};

TEST(LevelMeter, PeakOfTheNewest12FramesLightsSegmentsByLevel) {
    // The strips' meters are 158 points tall: 39 segments of 4 points.
    constexpr float H = 158.0f;
    EXPECT_NEAR(meter_level_db(LevelHistory(0, 1.0f).source(), 29), -120.0f, 1e-3f);
    EXPECT_NEAR(meter_level_db(LevelHistory(3, 0.5f).source(), 29), -6.02f, 0.01f);
    EXPECT_NEAR(meter_level_db(LevelHistory(3, std::numeric_limits<float>::quiet_NaN()).source(), 29),
                -120.0f, 1e-3f);
    EXPECT_EQ(meter_segment_count(-120.0f, H), 0u);
    // 158 / 4 is 39.5; the half segment is not drawn.
    EXPECT_EQ(meter_segment_count(0.0f, H), 39u);
    EXPECT_EQ(meter_segment_count(-30.0f, H), 19u);
    // -2 dB lights 38 segments, the top one red; -4 dB none red.
    const std::size_t lit = meter_segment_count(-2.0f, H);
    EXPECT_EQ(lit, 38u);
    EXPECT_EQ(meter_segment_color(lit - 1, H), SegmentColor::Red);
    EXPECT_EQ(meter_segment_color(lit - 2, H), SegmentColor::Highlight);
    EXPECT_EQ(meter_segment_color(meter_segment_count(-4.0f, H) - 1, H), SegmentColor::Highlight);
    EXPECT_EQ(meter_segment_color(10, H), SegmentColor::Accent);
}

TEST(MixerTexts, ReadoutsAndPanMeter) {
    EXPECT_EQ(readout_level_text(-90.0f), "-inf");
    EXPECT_EQ(readout_level_text(-std::numeric_limits<float>::infinity()), "-inf");
    EXPECT_EQ(readout_level_text(-89.94f), "-89.9");
    EXPECT_EQ(readout_level_text(-2.0f), "-2.0");
    EXPECT_EQ(signed_db_text(0.0f), "+0.0");
    EXPECT_EQ(signed_db_text(-6.54f), "-6.5");
    struct Case {
        float l, r, want;
    };
    // The position is (r - l) / (r + l): 0.3 and 0.1 give -0.2 / 0.4 = -0.5. By that ratio 0.0001
    // against 0 would be hard left, but so low a level has to read as centre.
    for (const Case c : {Case{0, 0, 0}, Case{0.0001f, 0.0f, 0}, Case{0.5f, 0.5f, 0}, Case{0.0f, 0.3f, 1},
                         Case{0.3f, 0.1f, -0.5f}}) {
        SCOPED_TRACE(fmt::format("{} {}", c.l, c.r));
        EXPECT_FLOAT_EQ(pan_meter_position(c.l, c.r), c.want);
    }
}

}  // namespace
}  // namespace keld
