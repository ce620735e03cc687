#pragma once
// An instance's editor state on a headless ImGui context: fonts built, frames run without a
// window or painter. The host accepts gestures and does nothing else.

#include <imgui.h>

#include <memory>

#include "framework/plugin.h"
#include "keld/editor/frame/editor_fonts.h"
#include "keld/editor/frame/editor_state.h"
#include "keld/editor/toolkit/control_response.h"
#include "keld/editor/toolkit/param_ref.h"

namespace keld::test_frame {

class NullHost final : public fw::EditorHost {
  public:
    bool is_main_thread() const noexcept override { return true; }
    bool is_audio_thread() const noexcept override { return false; }
    void log(fw::LogSeverity, std::string_view) const noexcept override {}
    void begin_gesture(std::uint32_t) noexcept override {}
    void set_parameter(std::uint32_t, float) noexcept override {}
    void end_gesture(std::uint32_t) noexcept override {}
    bool request_resize(std::uint32_t, std::uint32_t) noexcept override { return false; }
    fw::TaskExecutor& tasks() noexcept override { std::abort(); }
};

class FrameFixture {
  protected:
    FrameFixture();
    ~FrameFixture();
    FrameFixture(const FrameFixture&) = delete;
    FrameFixture& operator=(const FrameFixture&) = delete;

    // ImGui::NewFrame, `body`, ImGui::Render.
    template <typename Body>
    void frame(Body&& body) {
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        body();
        ImGui::Render();
    }

    std::unique_ptr<EditorState> state_;
    EditorFonts fonts_;  // empty: captions fall back to Dear ImGui's own font
    Ui ui_{fonts_};
    NullHost host_;
    std::unique_ptr<HostSetter> setter_;
    ImGuiContext* context_ = nullptr;
};

}  // namespace keld::test_frame
