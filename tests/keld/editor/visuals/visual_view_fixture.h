#pragma once
// The visual panel on a headless editor state: frames of one tab's panel with pointer input,
// plain parameter values and the shared state's rings and history.

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <utility>

#include "controls_fixture.h"
#include "keld/editor/visuals/visual_panel.h"

namespace keld::test_editor {

class VisualViewFixture : public ControlsFixture, public ::testing::Test {
  protected:
    static constexpr ControlRect PANEL{20, 300, 1180, 444};  // 144 points tall, as the section frame gives

    explicit VisualViewFixture(std::uint8_t tab) { state_->selected_tab = tab; }
    void panel(const ControlRect& rect = PANEL, const Input& in = {}) {
        frame(in, [&] { visual_panel(ui_, *setter_, *state_, rect); });
    }
    void plain(std::string_view id, float v) { param(id).param->set_plain(v); }
    TakeRecorder& take() { return *state_->shared->take; }
    // One more frame of history with the given (column, value) pairs, the other columns NaN.
    void push_frame(std::initializer_list<std::pair<std::size_t, float>> values) {
        const std::uint64_t f = take().history_frames.load();
        for (std::size_t c = 0; c < HISTORY_FRAME_VALUES; ++c)
            take().history[(f % HISTORY_FRAMES) * HISTORY_FRAME_VALUES + c].store(
                std::numeric_limits<float>::quiet_NaN());
        for (const auto& [c, v] : values)
            take().history[(f % HISTORY_FRAMES) * HISTORY_FRAME_VALUES + c].store(v);
        take().history_frames.store(f + 1);
    }
};

}  // namespace keld::test_editor
