#include "keld/editor/toolkit/time_sync.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string_view>

#include "editor_fixture.h"
#include "keld/plugin/editor_setup.h"
#include "keld/plugin/shared_state.h"

namespace keld {
namespace {

TEST(SyncDivisions, ShortestFirstAndTimedAtTheClampedTempo) {
    for (std::size_t i = 1; i < SYNC_DIVISIONS.size(); ++i)
        EXPECT_GE(SYNC_DIVISIONS[i].beats, SYNC_DIVISIONS[i - 1].beats) << SYNC_DIVISIONS[i].name;
    EXPECT_EQ(SYNC_DIVISIONS[14].name, "1/4");
    EXPECT_EQ(SYNC_DIVISIONS[15].beats, 4.0f / 3.0f);  // thirds as the nearest f32
    struct Case {
        std::int32_t division;
        float bpm, ms;
    };
    constexpr std::array cases{
        Case{14, 120, 500},    Case{14, 60, 1000},  Case{14, 20, 2000},   // 20 BPM counts as 30
        Case{14, 400, 200},    Case{20, 120, 4000}, Case{25, 120, 4000},  // above 20 is "2 Bars"
        Case{0, 120, 15.625f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} at {} BPM", c.division, c.bpm));
        EXPECT_FLOAT_EQ(synced_ms(c.division, c.bpm), c.ms);
    }
}

TEST(SyncDivisions, NearestTakesTheShorterOnATie) {
    struct Case {
        float ms, bpm;
        std::int32_t division;
    };
    constexpr std::array cases{
        Case{100, 120, 7},    // "1/32D", 93.75 ms
        Case{1250, 120, 17},  // halfway between "1/2" and "1/2D"
        Case{3000, 120, 19},  // halfway between "1 Bar" and "2 Bars"
        Case{0, 120, 0},     Case{1e9f, 120, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} ms", c.ms));
        EXPECT_EQ(nearest_sync_division(c.ms, c.bpm), c.division);
    }
}

class TimeSync : public test_editor::EditorFixture, public ::testing::Test {
  protected:
    // The rows as the editor finds them when it opens: read from the stored lists.
    TimeSync() { publish_time_sync(*state_->instance_params, *state_->shared); }
    std::optional<std::size_t> index(std::string_view id) const {
        return time_sync_index(*state_, param(id));
    }
    // As the frame does while copy `slot` + 2's panel draws.
    void draw_copy(std::uint8_t slot) {
        state_->drawing_copy = slot;
        state_->copy_prefix = fmt::format("x{}_", slot + 2);
        state_->params = state_->instance_params->section_copies.copies[slot];
    }
    const std::vector<MsSyncEntry> list(const KeldParams& set) const { return *set.fields.ms_sync.read(); }
};

TEST_F(TimeSync, RowsMatchTheParameters) {
    for (std::size_t row = 0; row < TIME_SYNC_PARAMS.size(); ++row) {
        const auto& r = TIME_SYNC_PARAMS[row];
        SCOPED_TRACE(r.id);
        EXPECT_EQ(index(r.id), row);
        const fw::Param& p = *param(r.id).param;
        EXPECT_FLOAT_EQ(p.normalized_to_plain(0.0), r.min_ms);
        EXPECT_FLOAT_EQ(p.normalized_to_plain(1.0), r.max_ms);
    }
    EXPECT_EQ(index("hdel_5"), std::nullopt);
    EXPECT_EQ(index("x2_atk"), std::nullopt) << "a copy's id while no copy is drawn";
    EXPECT_EQ(index("in"), std::nullopt);

    draw_copy(0);
    EXPECT_EQ(index("x2_atk"), 11u);
    EXPECT_EQ(index("x3_atk"), std::nullopt);
}

TEST_F(TimeSync, TempoFallsBackTo120) {
    for (const auto& [published, used] :
         std::array<std::pair<float, float>, 4>{{{0, 120}, {1, 120}, {90, 90}, {-5, 120}}}) {
        state_->shared->tempo_sync.display_tempo.store(published);
        EXPECT_EQ(sync_tempo(state_->shared->tempo_sync), used) << published;
    }
}

TEST_F(TimeSync, StoresTheChoiceInTheRowAndListOfTheDrawnSet) {
    KeldParams& main = *state_->instance_params;
    set_time_sync(*state_, 12, 7);
    EXPECT_EQ(time_sync_division(*state_, 12), 7);
    EXPECT_EQ(list(main), (std::vector<MsSyncEntry>{{"rel", 7}}));
    set_time_sync(*state_, 12, 9);
    set_time_sync(*state_, 0, 3);
    EXPECT_EQ(list(main), (std::vector<MsSyncEntry>{{"rel", 9}, {"rpre", 3}}));

    draw_copy(1);  // copy 3
    EXPECT_EQ(time_sync_division(*state_, 12), -1);
    set_time_sync(*state_, 12, 14);
    EXPECT_EQ(state_->shared->tempo_sync.copy_rows[1][12].load(), 14);
    EXPECT_EQ(list(*main.section_copies.copies[1]), (std::vector<MsSyncEntry>{{"rel", 14}}));
    EXPECT_EQ(state_->shared->tempo_sync.rows[12].load(), 9) << "the main row is left alone";
    EXPECT_EQ(list(main).size(), 2u);
    EXPECT_EQ(state_->shared->tempo_sync.copy_rows[0][12].load(), -1);

    set_time_sync(*state_, 12, -5);
    EXPECT_EQ(state_->shared->tempo_sync.copy_rows[1][12].load(), -1);
    EXPECT_TRUE(list(*main.section_copies.copies[1]).empty());

    set_time_sync(*state_, 21, 3);  // no such row: nothing changes
    EXPECT_TRUE(list(*main.section_copies.copies[1]).empty());
}

}  // namespace
}  // namespace keld
