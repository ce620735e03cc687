// The whole main frame on a headless context: what it publishes at the start of a frame, the
// rectangles it stores, the header's buttons acting through the host, and what runs after the
// pages.
#include "keld/editor/frame/main_frame.h"

#include <gtest/gtest.h>

#include <array>

#include "keld/editor/core/page_key.h"
#include "keld/editor/presets/preset_base.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

class MainFrame : public UiFixture, public ::testing::Test {
  protected:
    void draw(float x, float y, bool down) {
        frame(x, y, down, [&] { main_frame(ui_, *setter_, *state_); });
    }
    void click_at(float x, float y) {
        draw(x, y, true);
        draw(x, y, false);
    }
    [[nodiscard]] float byp() const { return param("byp").param->unmodulated_plain(); }

    // Header controls of the 1240 x 954 window.
    static constexpr float ROW_Y = 44;
    static constexpr float BYPASS_X = 1172, UNDO_X = 1020, REDO_X = 1090, GEAR_X = 959, MIDI_MAP_X = 893;
    static constexpr float PRESET_X = 520;
};

TEST_F(MainFrame, StartsEachFrameAndStoresTheLayout) {
    state_->copy_view = CopyView{.section = 2, .slot = 1};
    state_->hover_help = HoverHelp{.title = "Drive", .value = "40 %", .help = "Saturation.", .usage = "Drag"};
    state_->live_analysis = 1;
    state_->pending_graph_request.emplace();
    request_preset_base(*state_, std::nullopt);  // as a whole-preset load leaves it
    const std::uint64_t frames = state_->shared->editor_frame_count.load();
    draw(-1, -1, false);
    EXPECT_FALSE(state_->preset_base_request);
    EXPECT_EQ(state_->params->fields.preset_base.read()->size(), state_->param_list.size());

    EXPECT_EQ(state_->shared->editor_frame_count.load(), frames + 1);
    const std::array<std::uint8_t, 4> want_flags{0, 1, 0, 0};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(state_->shared->copy_view[k].load(), want_flags[k]) << k;
    EXPECT_FALSE(state_->hover_help);
    ASSERT_TRUE(state_->hover_help_prev);
    EXPECT_EQ(state_->hover_help_prev->title, "Drive");
    EXPECT_EQ(state_->shared->cpu_probe.load(), 1);
    EXPECT_EQ(current_page_key(), 0u);
    EXPECT_EQ(state_->live_analysis, 0) << "no MATCH page and no diagnosis: the analysis stops";
    // The request left for the end of the frame opens MODULATION, drawn from the next frame.
    EXPECT_TRUE(state_->modulation_open);
    EXPECT_FALSE(state_->pending_graph_request);

    EXPECT_EQ(state_->header_rect, (ControlRect{14, 14, 1226, 74}));
    EXPECT_EQ(state_->input_rect, (ControlRect{14, 86, 132, 920}));
    EXPECT_EQ(state_->output_rect, (ControlRect{1044, 86, 1226, 920}));

    // The full view's rows, stored only while it is drawn.
    state_->modulation_open = false;
    draw(-1, -1, false);
    EXPECT_EQ(state_->pitch_rect, (ControlRect{144, 86, 1032, 242}));
    EXPECT_EQ(state_->scene_bar_rect, (ControlRect{144, 247, 1032, 275}));
    EXPECT_EQ(state_->tab_bar_rect, (ControlRect{144, 280, 1032, 316}));
    EXPECT_EQ(state_->tab_strip_rect, (ControlRect{150, 318, 1026, 323}));
    EXPECT_EQ(state_->section_rect, (ControlRect{144, 326, 1032, 920}));
}

TEST_F(MainFrame, BypassIsOneGestureAndUndoBringsItBack) {
    ASSERT_EQ(byp(), 0.0f);
    click_at(UNDO_X, ROW_Y);
    click_at(REDO_X, ROW_Y);
    EXPECT_TRUE(host_->gestures.empty()) << "UNDO at the oldest step and REDO at the live state do nothing";

    click_at(BYPASS_X, ROW_Y);
    EXPECT_EQ(byp(), 1.0f);
    const std::uint32_t index = param("byp").index;
    EXPECT_EQ(host_->gestures,
              (std::vector<Gesture>{
                  {Gesture::Begin, index, 0.0f}, {Gesture::Set, index, 1.0f}, {Gesture::End, index, 0.0f}}));
    click_at(UNDO_X, ROW_Y);
    EXPECT_EQ(byp(), 0.0f);
    click_at(REDO_X, ROW_Y);
    EXPECT_EQ(byp(), 1.0f);
    host_->gestures.clear();
    click_at(REDO_X, ROW_Y);
    EXPECT_TRUE(host_->gestures.empty()) << "back at the live state";
    click_at(BYPASS_X, ROW_Y);
    EXPECT_EQ(byp(), 0.0f);
}

TEST_F(MainFrame, GearAndPresetBoxSwapTheirPagesInOneFrame) {
    click_at(PRESET_X, ROW_Y);
    EXPECT_TRUE(state_->presets_open);
    click_at(GEAR_X, ROW_Y);
    EXPECT_TRUE(state_->settings_open);
    EXPECT_FALSE(state_->presets_open);
    click_at(PRESET_X, ROW_Y);
    EXPECT_TRUE(state_->presets_open);
    EXPECT_FALSE(state_->settings_open);
    draw(PRESET_X, ROW_Y, false);
    EXPECT_EQ(state_->hint, "Click to browse presets");
    click_at(PRESET_X, ROW_Y);
    EXPECT_FALSE(state_->presets_open);
}

TEST_F(MainFrame, PickingATabLeavesPerformAndTheQuickView) {
    // PERFORM keeps the tab bar on top of its page; a tab picked there opens the full view from
    // the next frame with a way back.
    state_->perform_open = true;
    click_at(250, 86 + 18);
    EXPECT_FALSE(state_->perform_open);
    EXPECT_TRUE(state_->back_to_perform);
    EXPECT_NE(state_->selected_tab, TUNE_TAB);

    state_->quick_view = true;
    state_->selected_tab = TUNE_TAB;
    click_at(250, 86 + 194 + 18);
    EXPECT_FALSE(state_->quick_view);
    EXPECT_NE(state_->selected_tab, TUNE_TAB);
}

TEST_F(MainFrame, LeavingMidiMapCancelsAPendingLearn) {
    click_at(MIDI_MAP_X, ROW_Y);
    EXPECT_TRUE(state_->midi_map_on);
    EXPECT_TRUE(state_->hint.starts_with("MIDI MAP is on")) << state_->hint;
    state_->shared->midi_links.learn_target.store(17);
    click_at(MIDI_MAP_X, ROW_Y);
    EXPECT_FALSE(state_->midi_map_on);
    EXPECT_EQ(state_->shared->midi_links.learn_target.load(), NO_TARGET);
}

}  // namespace
}  // namespace keld::test_editor
