#include "keld/editor/frame/keld_editor.h"

#include <imgui.h>

#include "framework/editor_shell.h"
#include "keld/editor/core/editor_fonts.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_ref.h"
#include "keld/editor/frame/editor_frame.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/editor/panels/dynamics_rules.h"
#include "keld/editor/perform/morph_drag.h"
#include "keld/records/editor_window_state.h"

namespace keld {

namespace {

// What ZT KELD's window shows, at the stored size and user scale of its window record.
class KeldDrawing final : public fw::EditorContent {
  public:
    KeldDrawing(fw::EditorHost& host, std::unique_ptr<EditorState> state,
                std::shared_ptr<EditorWindowState> window)
        : state_(std::move(state)), setter_(host, state_->edit_log), window_(std::move(window)) {}

    WindowSize logical_size() const noexcept override { return window_state_size(*window_); }
    float user_scale() const noexcept override { return window_state_scale(*window_); }

    void window_opened(float pixels_per_point) override {
        ImGuiIO& io = ImGui::GetIO();
        fonts_ = editor_fonts_build(*io.Fonts, state_->font_scale, pixels_per_point);
        state_->applied_font_scale = state_->font_scale;
        editor_build(setter_, *state_);
        // Opening the window is activity: the fresh window draws at the full rate at first.
        state_->last_activity = EditorState::Clock::now();
    }

    void open_changed(bool open) noexcept override {
        window_state_set_open(*window_, open);
        // A gesture left open by a closed window would never end for the host.
        if (!open) {
            end_rider_writing(setter_, *state_);
            end_perform_gestures(*state_, setter_);
        }
    }

    bool refresh_fonts() override { return editor_fonts_refresh(*state_, *ImGui::GetIO().Fonts, fonts_); }

    std::chrono::milliseconds frame(bool input) override {
        const Ui ui{fonts_};
        return guarded_editor_update(ui, setter_, *state_, input);
    }

  private:
    std::unique_ptr<EditorState> state_;
    HostSetter setter_;
    std::shared_ptr<EditorWindowState> window_;
    EditorFonts fonts_;
};

}  // namespace

std::unique_ptr<fw::Editor> keld_editor_new(fw::EditorHost& host, std::shared_ptr<KeldParams> params,
                                            std::shared_ptr<SharedState> shared) {
    std::shared_ptr<EditorWindowState> window = params->fields.editor_state.state();
    return std::make_unique<fw::EditorShell>(
        host, "ZT KELD",
        std::make_unique<KeldDrawing>(host, new_editor_state(std::move(params), std::move(shared)),
                                      std::move(window)));
}

}  // namespace keld
