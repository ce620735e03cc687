#include "tarn/editor/tarn_editor.h"

#include <imgui.h>

#include "framework/editor_shell.h"
#include "tarn/descriptor.h"
#include "tarn/editor/tarn_editor_state.h"
#include "tarn/editor/tarn_fonts.h"
#include "tarn/editor/tarn_page.h"
#include "update/update_check.h"

namespace tarn {

namespace {

// What ZT TARN's window shows, at the stored size; ZT TARN has no scale control of its own, so
// the user scale is 1.
class TarnDrawing final : public fw::EditorContent {
  public:
    TarnDrawing(fw::EditorHost& host, TarnEditorState state) : state_(std::move(state)), setter_(host) {}

    platform::WindowSize logical_size() const noexcept override { return state_.params->editor_state.size(); }

    void window_opened(float pixels_per_point) override {
        fonts_ = tarn_fonts_build(*ImGui::GetIO().Fonts, pixels_per_point);
    }

    // A frame on every tick of the host's timer.
    std::chrono::milliseconds frame(bool) override {
        tarn_editor_update(fonts_, setter_, state_);
        return std::chrono::milliseconds(fw::EDITOR_TIMER_MS);
    }

  private:
    TarnEditorState state_;
    TarnSetter setter_;
    TarnFonts fonts_;
};

}  // namespace

std::unique_ptr<fw::Editor> tarn_editor_new(fw::EditorHost& host, std::shared_ptr<TarnParams> params,
                                            std::shared_ptr<const std::atomic<float>> preamp,
                                            std::shared_ptr<const std::atomic<bool>> playing) {
    TarnEditorState state;
    state.notice = update::pending_update(tarn_product());
    state.params = std::move(params);
    state.preamp_cell = std::move(preamp);
    state.playing_cell = std::move(playing);
    return std::make_unique<fw::EditorShell>(host, "ZT TARN",
                                             std::make_unique<TarnDrawing>(host, std::move(state)));
}

}  // namespace tarn
