#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "keld/editor/visuals/harmony_notes_model.h"
#include "keld/editor/visuals/harmony_notes_view.h"
#include "visual_view_fixture.h"

namespace keld {
namespace {

TEST(HarmonyNotes, GridStrideColumnsAndReadings) {
    struct Stride {
        float row;
        int want;
    };
    constexpr std::array strides{Stride{9, 1},     Stride{8.9f, 2}, Stride{4.5f, 2},   Stride{3, 3},
                                 Stride{2.25f, 4}, Stride{1.5f, 6}, Stride{0.75f, 12}, Stride{0.5f, 12}};
    for (const Stride& s : strides) EXPECT_EQ(note_label_stride(s.row), s.want) << s.row;
    EXPECT_EQ(scale_band_alpha(3.0f), 0);
    EXPECT_EQ(scale_band_alpha(4.5f), 7);
    EXPECT_EQ(scale_band_alpha(20.0f), 14);
    EXPECT_EQ(harmony_voice_column(0), 16u);
    EXPECT_EQ(harmony_voice_column(3), 19u);
    EXPECT_EQ(harmony_voice_column(4), 50u);
    EXPECT_EQ(harmony_voice_column(6), 52u);
    EXPECT_EQ(pitch_correction_text(0.0f, 60.0f), "\u2014");
    EXPECT_EQ(pitch_correction_text(std::numeric_limits<float>::quiet_NaN(), 60.0f), "\u2014");
    EXPECT_EQ(pitch_correction_text(60.0f, 60.12f), "+12 cents");
    EXPECT_EQ(pitch_correction_text(61.3f, 61.0f), "-30 cents");
}

TEST(HarmonyNotes, ListRowsFitThePanel) {
    std::array<float, HARMONY_VOICES> newest{};
    newest.fill(std::numeric_limits<float>::quiet_NaN());
    newest[0] = 64.0f;
    const std::vector<std::size_t> seven{0, 1, 2, 3, 4, 5, 6};
    // 26 + 4 x 17 points: four rows, so three voices and "+4 more".
    auto rows = harmony_rows(seven, newest, 94.0f);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].label, "Voice 1");
    EXPECT_EQ(rows[0].value, "E4 +0c");
    EXPECT_EQ(rows[1].value, "\u2014");
    EXPECT_EQ(rows[2].label, "Voice 3");
    EXPECT_EQ(rows[3].label, "+4 more");
    EXPECT_EQ(rows[3].value, "see lines");
    EXPECT_EQ(rows[3].voice, -1);
    rows = harmony_rows({2, 5}, newest, 94.0f);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].label, "Voice 6");
    EXPECT_EQ(rows[1].voice, 5);
    rows = harmony_rows({}, newest, 94.0f);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].label, "Voices");
    EXPECT_EQ(rows[0].value, "all off");
}

class PitchView : public test_editor::VisualViewFixture {
  protected:
    PitchView() : VisualViewFixture(3) {}
    [[nodiscard]] int sung_line() const { return vertices_of(with_alpha(current_palette()[TEXT], 130)); }
    PitchRangeState window(bool harmony) {
        return harmony ? state_->harmony_view_window : state_->pitch_view_window;
    }
};

TEST_F(PitchView, NoPitchYetShowsNotes54To68AndNoLine) {
    take().visual_selector.store(5);
    panel();
    EXPECT_EQ(take().visual_selector.load(), -1);
    EXPECT_FLOAT_EQ(window(false).centre, 61.0f);
    EXPECT_FLOAT_EQ(window(false).half, 7.0f);
    EXPECT_EQ(sung_line(), 0);
    for (int i = 0; i < 40; ++i) push_frame({{SUNG_COLUMN, 60.0f}, {TUNED_COLUMN, 60.0f}});
    panel();
    EXPECT_GT(sung_line(), 0);
    // HARMONY keeps its own window and draws no sung line.
    state_->selected_tab = 4;
    panel();
    EXPECT_EQ(sung_line(), 0);
    EXPECT_GT(window(true).half, 0.0f);
}

TEST_F(PitchView, VoicesListedOnlyWhileHarmonyIsOn) {
    for (std::size_t k = 1; k <= HARMONY_VOICES; ++k) plain(fmt::format("hon_{}", k), k % 2 ? 1.0f : 0.0f);
    plain("h_on", 1.0f);
    EXPECT_EQ(active_harmony_voices(*state_), (std::vector<std::size_t>{0, 2, 4, 6}));
    plain("h_on", 0.0f);
    EXPECT_TRUE(active_harmony_voices(*state_).empty());
}

}  // namespace
}  // namespace keld
