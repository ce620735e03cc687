#include "keld/stages/take/analysis_publication.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "keld/records/voice_profile.h"

namespace keld {
namespace {

// A writer publishes sets whose values all equal the set's number; every copy a reader accepts
// must be one whole set. The writer goes on until the reader has tried often: on a busy two-core
// machine a fixed number of sets can pass before the reader runs at all.
TEST(AnalysisPublication, AReaderNeverSeesAMixOfTwoSets) {
    auto take = std::make_unique<TakeRecorder>();
    constexpr int SETS = 20000, READS = 1000;
    std::atomic<int> reads{0};
    std::atomic<bool> done{false};
    int last = 0;
    std::thread writer([&] {
        std::array<float, LIVE_ANALYSIS_VALUES> values{};
        for (int n = 1; n <= SETS || reads.load(std::memory_order_relaxed) < READS; ++n) {
            values.fill(static_cast<float>(n));
            publish_analysis_values(*take, values);
            last = n;
        }
        done.store(true, std::memory_order_release);
    });
    std::array<float, LIVE_ANALYSIS_VALUES> copy{};
    int whole = 0;
    while (!done.load(std::memory_order_acquire)) {
        reads.fetch_add(1, std::memory_order_relaxed);
        if (read_analysis_values(*take, copy)) {
            ++whole;
            ASSERT_TRUE(std::ranges::all_of(copy, [&](float v) { return v == copy[0]; })) << copy[0];
        }
    }
    writer.join();
    ASSERT_TRUE(read_analysis_values(*take, copy));
    EXPECT_TRUE(std::ranges::all_of(copy, [&](float v) { return v == static_cast<float>(last); }));
    EXPECT_GT(whole, 0);
}

TEST(AnalysisPublication, NonFiniteValuesReadAsTheProfileDefaults) {
    std::array<float, LIVE_ANALYSIS_VALUES> values{};
    values.fill(std::numeric_limits<float>::quiet_NaN());
    values[live::LEVEL] = -20.0f;
    values[live::PITCH] = std::numeric_limits<float>::infinity();
    const std::optional<Profile> p = profile_from_values(values);
    ASSERT_TRUE(p);
    const Profile defaults;
    EXPECT_EQ(p->level_db, -20.0f);
    EXPECT_EQ(p->pitch_hz, defaults.pitch_hz);
    EXPECT_EQ(p->noise_db, defaults.noise_db);
    EXPECT_EQ(p->bands, defaults.bands);
    EXPECT_EQ(p->chroma, defaults.chroma);
}

}  // namespace
}  // namespace keld
